// A story's letter. A small envelope flies onto the screen and waits in the
// upper right, shaking now and then and ringing until the player clicks it;
// the click opens a 3D envelope (a vertex-animated mesh) whose paper shows
// a page drawn at run time from the letter's content; the page's close
// button folds the letter back and sends it away.
//
// "LetterSettings.xml" (read whole each time it is needed):
//   <root>
//     <AppearPos x y/>                      where the icon starts its flight
//     <Button name="LetterClose">           the page's close button (the first)
//       <state normal active pressed/>  <position x y/>  <offsetForMouse x y/>
//     </Button>
//     <Contents>
//       <Content name texPaper texFoto>     one letter; the border picture is
//         <Text text x y scale_x scale_y/>  texPaper + "Border"
//         <MessageOnClose messageType to message/>   (optional)
//       </Content>...
//     </Contents>
//   </root>
// The envelope is the mesh file "Letter_Animation.xml" played at 24 frames a
// second.
#pragma once

#include "controls/HandButton.h"
#include "render/MeshShape.h"
#include "render/Text.h"

#include "core/Message.h"
#include "core/Types.h"
#include "hub/StoryDisplay.h"

#include <memory>
#include <string>
#include <vector>

class RenderTargetHolder;
class TiXmlElement;

namespace Render {
class Texture;
}

// The small envelope of a letter before it is opened.
class LetterIcon
{
public:
    // Takes the picture "SmallLetter" and its size.
    void LoadTexture();
    void Draw();
    // The rectangle the mouse hovers while the icon stands (whole pixels).
    IRect RestRect() const;

    Render::Texture* texture = nullptr;
    float width = 0.0f, height = 0.0f;
    FPoint start, rest, current;
    float scale = 1.0f;
    float angle = 0.0f;
    float alpha = 1.0f;
    static constexpr float kFlightTime = 1.0f;
    static constexpr float kShakeFrom = 4.0f;
    static constexpr float kShakeTo = 5.0f;
};

class Letter
{
public:
    enum State { Off = 0, Waiting = 1, FlyingIn = 2, Standing = 3, Opening = 4, Reading = 5, Closing = 6 };

    static const char* const kSettingsFile;   // "LetterSettings.xml"
    static const char* const kMeshFile;       // "Letter_Animation.xml"
    static constexpr int kStopFrame = 31;
    static constexpr int kOpenFrame = 55;
    static constexpr float kFramesPerSecond = 24.0f;

    Letter();
    ~Letter();
    Letter(const Letter&) = delete;
    Letter& operator=(const Letter&) = delete;

    // The hub's settings pass: the close button.
    void LoadSettings() { LoadButtons(); }
    // (Re)builds the close button from the first "Button" element.
    void LoadButtons();

    // Brings the named letter after the delay; a new start restarts from
    // waiting in any state.
    void Start(const std::string& letterName, float delay);
    // The content after the current one in the file (the first after the
    // last, or when the current one is not there).
    void StartNext(float delay);
    // Folds the open letter and sends it away.
    void Close();
    // 0 switches the letter off at once, without the closing messages.
    void SetState(int value);

    void Update(float dt);
    // The icon is drawn shifted by the offset.
    void Draw(const FPoint& offset);
    void MouseMove(const IPoint& point);
    // True when the click opened the letter.
    bool StartFromPoint(const IPoint& point);
    void MouseUp(const IPoint& point);
    void AcceptMessage(const Message& message);

    bool IsOpen() const { return state >= Opening && state <= Closing; }
    bool IsWaitingForClick() const { return state == Standing; }
    const std::string& GetName() const { return name; }

    // The frame the letter opens to and the closing's start, kept within the
    // mesh's frames.
    int OpenFrame() const;

    int state = Off;
    std::string name;

    // ---- content -------------------------------------------------------------
    Render::Texture* border = nullptr;
    Render::Texture* page = nullptr;
    Render::Texture* photo = nullptr;
    struct Line {
        TText text;
        IPoint position;
        float scaleY = 1.0f;
        float scaleX = 1.0f;
    };
    std::vector<Line> lines;
    IPoint closeButtonPosition;
    IPoint buttonOffset;
    bool hasMessageOnClose = false;
    Message messageOnClose;

    // ---- the envelope ----------------------------------------------------------
    ShapeCamera camera;
    MeshShapeSet mesh;
    bool meshLoaded = false;
    Vector3 cameraBase;
    LetterIcon icon;
    std::unique_ptr<RenderTargetHolder> pageTarget;
    HandButtonList buttons;
    float timer = 0.0f;
    float closeProgress = 0.0f;
    int ringId = -1;
    bool hovered = false;
    RanchFreeze freeze;

private:
    // Reads the named content; false (reported) when the file has none of
    // that name.
    bool LoadContent(const std::string& content);
    void LoadMesh();
    // The textures and the page target on their shapes.
    void DressShapes();
    void DrawPage(bool withButton);
    void DrawEnvelope();
    void StopRing(float fadeTime);
    void SetShapesVisible(bool closedEnvelope);
    void UpdateIcon(float dt);
    void UpdateClosing(float dt);
    std::vector<std::string> reportedShapes;
};
