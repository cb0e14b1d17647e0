// The two people of the animated load screen: the farmer (`LSFermer`) and
// the boy with his picture (`LSBoy`), with the eyes they share (`LSEyes`).
//
// Both breathe (chest vertices of a grid over the body picture), blink,
// look at the mouse or at a point (the butterfly), smile and play short
// gestures at random; they react to the cursor on the head. Until loading
// has finished the load screen runs only their reduced update (breathing,
// blinking, looking); the gestures start after it.
//
// The head's pieces (eye whites, eyelids, smiles, faces, brows) are pictures
// the size of the head, drawn at the head's origin; the pupils sit at their
// eye's "x", "y" within the head.
#pragma once

#include "frontend/LSGridWithMoving.h"
#include "frontend/LSSprites.h"

#include "core/Math.h"

#include <memory>
#include <string>
#include <vector>

class GridMesh;
class SmoothStateVisual;

// The eyes of a person, read from its "Eyes" element: "texID" the whites,
// "LeftEye" and "RightEye" the pupils at their "x", "y", and every
// "Eyelids" child one frame of the lids, the last one open and the first
// closed.
class LSEyes
{
public:
    static constexpr float kFadeSpeed = 5.0f;
    // Blink states.
    static constexpr int kClosing = 0;
    static constexpr int kOpening = 2;
    static constexpr int kIdle = 3;

    LSEyes();
    ~LSEyes();
    LSEyes(const LSEyes&) = delete;
    LSEyes& operator=(const LSEyes&) = delete;

    void Load(const LSNode* node);
    // Inside the head's transform.
    void Draw();
    // Moves the pupils towards what is looked at, then the lids.
    void Update(float dt);
    void UpdateBlink(float dt);
    void StartBlink();
    // A blink and a new look from where the pupils are now.
    void LookChange(int mode);
    // A new look mode from where the pupils are now, without a blink.
    void SetLook(int mode);

    int Frames() const { return static_cast<int>(eyelidFrames.size()); }

    float time = 0.0f;
    float lookProgress = 0.0f;
    IPoint leftEye;
    IPoint rightEye;
    IPoint eyesPos;
    IPoint eyelidsPos;
    IPoint centre;
    IPoint lookPoint;
    Vector3 pupilOffset{0.0f, 0.0f, 500.0f};
    Vector3 lookFrom{0.0f, 0.0f, 500.0f};
    Vector3 lookTo{0.0f, 0.0f, 500.0f};
    Render::Texture* eyesTexture = nullptr;
    Render::Texture* leftPupil = nullptr;
    Render::Texture* rightPupil = nullptr;
    std::vector<Render::Texture*> eyelidFrames;
    std::unique_ptr<SmoothStateVisual> eyelids;
    float blinkTime = 0.0f;
    // The lid frame shown.
    int eyelidIndex = 0;
    int blinkState = kIdle;
    // 0 the mouse, 1 lookPoint; others keep the pupils still.
    int lookMode = 0;
    float blinkSpeed = 8.0f;
};

// A set of pictures shown one at a time, fading from one to the next.
struct LSFrames
{
    void Load(const LSNode* node, const char* child);
    void Show(int frame);
    void Update(float dt);
    void Draw(const IPoint& at);
    int Count() const { return static_cast<int>(frames.size()); }

    std::vector<Render::Texture*> frames;
    std::unique_ptr<SmoothStateVisual> visual;
};

// The farmer: "texID" his body at "x", "y" moved by "Shift"; "Face" (two
// frames at least) and "Smile" (three) pictures over his "Head", his
// "Finger" and "LeftHand", and his "Eyes".
class LSFermer : public LSSprite
{
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 20;
    // Gesture states.
    enum { kNod = 0, kWave = 1, kNodAndWave = 2, kWatch = 3, kShoo = 4, kWag = 6, kTouched = 7, kIdle = 8 };

    // The farmer of the element, or null (noted, naming what is missing)
    // when it lacks a part he shows.
    static std::unique_ptr<LSFermer> Create(const LSNode* node);
    ~LSFermer() override;

    // The full update with gestures.
    void Update(float dt) override;
    void Draw() override;
    void MouseMove(const IPoint& mouse) override;

    // Breathing, blinking and looking only.
    void UpdateWhileLoading(float dt);
    void LookAt(const IPoint& point);
    void SetSmile(bool smile);
    void StartBlink();
    // The butterfly landed on his hand; true sends it off at once.
    bool ButterflyOnHand(bool onHand);

    FPoint shift;
    IPoint facePos, leftHandPos, smilePos, headPos, fingerPos;
    LSFrames smile;
    LSFrames face;
    Render::Texture* leftHand = nullptr;
    Render::Texture* head = nullptr;
    Render::Texture* finger = nullptr;
    std::unique_ptr<GridMesh> bodyMesh;
    LSEyes eyes;
    int state = kNodAndWave;
    int smileMode = 0;
    float smileTimer = 5.0f;
    float lookTimer = 0.0f;
    float idleTimer = 0.0f;
    float fingerTimer = 0.0f;
    float watchTimer = 4.0f;
    float tiltPhase = 0.0f;
    float shooPhase = 0.0f;
    float shooSpeed = 5.0f;
    float touchTimer = 1.0f;
    float touchRate = 2.0f;
    bool headTouched = false;
    bool faceChanged = false;
    float hand = 0.0f;
    // Degrees.
    float headAngle = 0.0f;
    Vector3 headOffset;
    float fingerAngle = 0.0f;
    float bodyPhase = 0.0f;
    float bobPhase = 0.0f;
    float meshPhase = 0.0f;
    float handPhase = 0.0f;
    float gesturePhase = 0.0f;
    float rate = 3.33f;
    // A message found no load screen to take it (logged once).
    bool noScreenNoted = false;

private:
    explicit LSFermer(const LSNode* node);
    void Breathe(float dt);
    void Gesture(float dt);
};

// The boy: "texID" his body at "x", "y"; his "Picture" (a lattice on the
// screen's wind) in his "RightHand"; "Head" with "Face", "Smile" (four
// frames at least), "Brow" (two) and "Eyes"; "Foot" and "Short"; the
// "Shade" under him and the "ShadeAndGrass" behind.
class LSBoy : public LSSprite
{
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 20;
    static constexpr int kShadeColumns = 4;
    static constexpr int kShadeRows = 4;
    enum { kNod = 0, kTap = 3, kIdle = 4 };

    // The boy of the element, or null (noted) when it lacks a part he shows.
    // The wind is the screen's and outlives him.
    static std::unique_ptr<LSBoy> Create(const LSNode* node, LSWind* wind);
    ~LSBoy() override;

    void Update(float dt) override;
    void Draw() override;
    // Frowns once the cursor has rested on his head for 0.3 s.
    void MouseMove(const IPoint& mouse) override;

    void UpdateWhileLoading(float dt);
    void LookAt(const IPoint& point);
    void WatchButterfly(bool watch);
    // Looks at the butterfly (or the mouse) when the mouse is on his head.
    void LookIfHeadClicked(bool look);

    LSGridWithMoving picture;
    IPoint headPos, rightHandPos, footPos, facePos, smilePos, browPos, shadeAndGrassPos;
    LSFrames smile;
    LSFrames brow;
    Render::Texture* face = nullptr;
    Render::Texture* foot = nullptr;
    Render::Texture* head = nullptr;
    Render::Texture* rightHand = nullptr;
    Render::Texture* shorts = nullptr;
    Render::Texture* shade = nullptr;
    Render::Texture* shadeAndGrass = nullptr;
    std::unique_ptr<GridMesh> shadeMesh;
    std::unique_ptr<GridMesh> bodyMesh;
    LSEyes eyes;
    int state = kIdle;
    int smileMode = 0;
    float smileTimer = 5.0f;
    float lookTimer = 0.0f;
    float idleTimer = 0.0f;
    float phase = 0.0f;
    float bobPhase = 0.0f;
    float meshPhase = 0.0f;
    // Degrees.
    float handAngle = 0.0f;
    float footAngle = 0.0f;
    float headAngle = 0.0f;
    Vector3 headOffset;
    float nodPhase = 0.0f;
    float footPhase = 0.0f;
    float rate = 3.33f;
    float frownTimer = 0.3f;
    bool frown = false;
    int browMode = 0;

private:
    LSBoy(const LSNode* node, LSWind* wind);
    void Breathe(float dt);
    void SmileCycle(float dt);
    void Brows(float dt);
};

// Hands a message of the scene to the widget "LoadScreen" of the layer
// "LoadScreen" at once. Without it the message is dropped; `noted` keeps
// the sender to one log line.
void HandToLoadScreen(const std::string& message, bool& noted);
