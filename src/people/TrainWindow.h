#pragma once
// The tutorial hint (widget type "TrainWindow"): a speech bubble with a
// character's portrait that explains one step over the screen below its
// layer, optionally pointing with bouncing arrows, optionally with an OK
// button, a skip button on its own panel at the bottom of the screen and a
// check box, either letting clicks through to the screen below or blocking
// them. Each tutorial layer of "Tutorial_GUI.xml" holds one:
//
//   <TrainWindow name="TrainWindow" continue="true" skip="true" textId="Step"
//                mouse_block="true" delay_appear="0.5" minWidth="300">
//     <pos x="300" y="400"/>            (or <pos rel="1" arrow="0"/>: at arrow 0)
//     <Avatar name="Fermer" Left="true" use_speak="true" speechPause="0.3"/>
//     <arrow x="500" y="200" direction="up" size="1.0"/>
//     <posOk x="420" y="380"/>  <posSkip x="512" y="743"/>
//     <Button name="Yes"><state normal="a" active="b" pressed="c"/><position x="0" y="0"/></Button>
//     <Aura texture="aura" x="10" y="20" script="LuaFunction" name="Thing"/>
//     <CheckBoxQuillet ...>             (the check box "TrainCheckBox")
//   </TrainWindow>
//
// The buttons queue their (name, "press") messages, which the tutorial
// layer's script handles. When the window has closed it queues "KillMe",
// which the script hands back to the window (the screen below then hears
// "KillTrainWindow") before it pops the layer.
#include "controls/HandButton.h"
#include "core/Spline.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class AvatarFace;
class CheckBox;
class TText;
class TiXmlElement;

namespace Render {
class Texture;
}

class TrainWindow : public GUI::Widget
{
public:
    TrainWindow(const std::string& name, TiXmlElement* element);
    ~TrainWindow() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    void Layout();
    void SetText(const std::string& textId);
    // One arrow at the point, as large as the first arrow was.
    void SetArrow(const IPoint& point, const std::string& direction);
    // Starts the window from the beginning; the face talks `speakingTime`.
    void Init(float speakingTime);
    // Starts the closing (once): at once when not yet showing.
    void Close();
    void DrawArrows();
    // The bubble's frame over (x, y, w, h) in nine slices.
    void DrawFrame(Render::Texture* texture, float x, float y, float w, float h);

    // The rotation of an arrow direction in degrees.
    static float ArrowAngle(const std::string& direction);

    IPoint anchor, position;
    int width = 0, height = 0, minWidth = 0;
    int marginSide = 80, marginOpposite = 30, marginFirst = 25, marginLast = 25;
    int sliceSide = 83, sliceOpposite = 35, sliceFirst = 90, sliceLast = 35;
    int buttonRowHeight = 0;
    bool hasOk = false, continueWithoutButton = false, mouseBlock = false, hasSkip = false;
    std::string okName = "Train-OK", skipName = "Train-Skip";
    float keyDelay = 2.0f;
    bool left = true;
    std::unique_ptr<AvatarFace> face;
    bool useSpeak = false;
    float speechPause = 0.0f;
    float timeSpeak = 0.0f;
    TText* text = nullptr;
    std::vector<IPoint> arrowPoints;
    std::vector<std::string> arrowDirections;
    std::vector<float> arrowSizes;
    Render::Texture* aura = nullptr;
    IPoint auraPos;
    std::string auraScript, auraName;
    std::unique_ptr<CheckBox> checkBox;
    std::unique_ptr<HandButtonSimple> skipButton;
    IPoint skipPos{512, 743};
    IPoint okPos;
    HandButtonList buttons;
    // The screen under the tutorial layer, found at every "Init" (looked up
    // by name when used, so a layer deleted meanwhile is never touched).
    std::string screenLayer, screenName;
    GUI::Widget* ScreenWidget() const;
    float showTimer = 0.0f, showDelay = 0.0f, closeStart = -1.0f;
    bool closing = false, killed = false, showSoundPlayed = false;
    float ringScale = 0.0f, faceScale = 0.0f, bubbleScale = 0.0f, portraitAlpha = 0.0f, textAlpha = 0.0f;
    SplinePath<float> popCurve, bubbleCurve;
    float ringTime = 0.3f, faceTime = 0.3f, bubbleTime = 0.4f, bubbleDelay = 0.25f;

    Render::Texture* ring = nullptr;
    Render::Texture* frame = nullptr;
    Render::Texture* frameShadow = nullptr;
    Render::Texture* arrowTexture = nullptr;
    Render::Texture* skipPanel = nullptr;

private:
    void Build(TiXmlElement* element);
    void TellScreen(const Message& message);
    // The press goes to the layer just below the top; its answer.
    static bool PassDown(const IPoint& point);
    static void PassUpDown(const IPoint& point);
    static void PassMoveDown(const IPoint& point);
    bool Inside(const IPoint& point) const;
    IPoint CheckOrigin() const { return position; }
    int lastTextWidth = -1, lastTextHeight = -1;
};

// The creator of the game's widget type "TrainWindow".
GUI::Widget* CreateTrainWindow(TiXmlElement* element);

// Lets the developer test screen show tutorial windows.
void InstallTestLayerTrainWindows();
