#pragma once
// The talking portrait beside a dialogue bubble: a body, a swaying head,
// eyes that wander and follow the mouse, eyelids and brows that play short
// frame animations at random pauses, a mouth that moves while the character
// talks and smiles afterwards, an optional overlay and an optional telephone.
// Every character is described in "TrainPeople.xml" under its own name:
//
//   <TrainPeople>
//     <Tom tex="body" tex2="bodyNoPhone" texHead="head" texAdd="hat" texPhone="phone">
//       <Pos x="0" y="0"/> <PosEye x="10" y="60"/> <PosHead x="64" y="40"/> <PosPhone x="90" y="30"/>
//       <Eyes texEye="eyes" texLeft="pupil" texRight="pupil"> <PosLeft x="50" y="70"/> <PosRight x="78" y="70"/> </Eyes>
//       <Mouths> <Map tex="mouth0"/> <Map tex="mouth1"/> </Mouths>
//       <Action name="Veki" timeScale="4" minPause="2" maxPause="5" upPause="0.1" isAnim="true"> <Map tex="lid"/> </Action>
//     </Tom>
//   </TrainPeople>
//
// Texture names are resource ids. The window that owns a face draws it in
// its own transform, with points relative to the window's position.

#include "core/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class SmoothStateVisual;
class TiXmlElement;
namespace Render {
class Texture;
}

// One frame animation of a face: a pause, the frames rising to the last, a
// hold, the frames falling back to the first.
class FaceAction
{
public:
    enum State { Pause = 0, Rising = 1, Held = 2, Falling = 3 };

    FaceAction();
    ~FaceAction();
    FaceAction(FaceAction&&) noexcept;
    FaceAction& operator=(FaceAction&&) noexcept;

    // From an "Action" element: its attributes and its "Map" frames. Starts
    // in the pause with a random wait up to maxPause.
    void Load(const TiXmlElement* element);
    void Update(float dt);
    // The visual at (0, 0); nothing without frames.
    void Draw();
    // Shows frame `index` (cross-fading to it).
    void Show(int index);
    bool HasFrames() const { return !frames.empty(); }

    std::vector<Render::Texture*> frames;
    std::unique_ptr<SmoothStateVisual> visual;
    float timeScale = 1.0f, minPause = 0.0f, maxPause = 0.0f, upPause = 0.0f;
    bool isAnim = false;
    std::string name;
    int state = Pause;
    float timer = 0.0f;
    int frame = 0;
};

// The eye whites and two pupils that glance about or look at a point.
class AvatarEyes
{
public:
    struct Vec
    {
        float x = 0.0f, y = 0.0f, z = 500.0f;
    };

    void Load(const TiXmlElement* element);
    void Update(float dt);
    // Looks toward d at once.
    void LookAt(const IPoint& d);
    void Draw();

    Render::Texture* eyeTexture = nullptr;
    Render::Texture* leftPupil = nullptr;
    Render::Texture* rightPupil = nullptr;
    IPoint leftPos, rightPos;
    Vec gaze, start, target;
    float duration = 2.0f;
    float elapsed = 0.0f;
};

class AvatarFace
{
public:
    enum TalkState { Waiting = 0, Talking = 1, Listening = 2 };

    static const char* const kFile; // "TrainPeople.xml"

    AvatarFace();
    ~AvatarFace();
    AvatarFace(const AvatarFace&) = delete;
    AvatarFace& operator=(const AvatarFace&) = delete;

    // Reads the character's entry; false (logged once per name) when the
    // file or the entry is missing, and the face is then not to be used.
    bool Load(const std::string& name, bool onLeft, bool withPhone);
    // Talks after `pause` seconds for `talkTime` seconds (when useSpeak).
    void Start(bool useSpeak, float pause, float talkTime);
    void StopTalk();
    void Update(float dt);
    void Draw();
    // Points relative to the owning window's position; only while listening.
    void MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point);

    // The action of that name, or null.
    FaceAction* Action(const std::string& actionName);
    // The mouth frame shown now (index into mouths).
    int GetMouthFrame() const { return mouthFrame; }
    void ShowMouth(int index);

    Render::Texture* body = nullptr;
    Render::Texture* head = nullptr;
    Render::Texture* overlay = nullptr;
    Render::Texture* phone = nullptr;
    IPoint position, eyePoint;
    FPoint headPivot, phonePivot;
    bool facesRight = false;
    std::vector<Render::Texture*> mouths;
    std::unique_ptr<SmoothStateVisual> mouth;
    int mouthFrame = 0;
    std::map<std::string, FaceAction> actions;
    AvatarEyes eyes;
    int talkState = Waiting;
    bool useSpeak = false;
    float talkTimer = 0.0f, talkTime = 0.0f, mouthTimer = 0.0f;
    float headAngle = 0.0f, headTimer = 0.0f, headDuration = 0.0f;
    float phoneAngle = 0.0f, phoneTimer = -2.0f, phoneDuration = 2.0f;

private:
    void UpdateActions(float dt);
    bool Pausing(const char* actionName);
};

// The mouth frame for an opening (0 for the closed mouth) among `count`
// frames: the integer part of opening × (count − 1), at most the last.
int MouthFrameFor(float opening, int count);
