#pragma once
// The speech bubble of one speaker in a conversation (widget type
// "DialogWindow"): a framed bubble with a drop shadow and the phrase's text,
// optionally a talking portrait in a round frame beside it, and optionally
// a continue button ("Train-OK") and further buttons. Each layer that is a
// speaker's place holds one widget named "DialogWindow"; the dialogue
// controller finds it by the layer's name and drives it with "SetParam",
// "SetNoActive" and "Hide". It pops in and out, lifts and brightens while
// its speaker talks, and sinks and dims while another one does.
//
//   <DialogWindow name="DialogWindow" continue="false" continueWithoutButton="false" textId="">
//     <pos x="300" y="420"/>
//     <Avatar Left="true" name="Fermer" Phone="false" use_speak="true" speechPause="0.3"/>
//     <posOk x="0" y="10"/>
//     <Button name="Skip"><state normal="a" active="b" pressed="c"/><position x="60" y="10"/></Button>
//   </DialogWindow>
//
// Points given to the window are in layer coordinates; its buttons see them
// relative to (centreX, position y). The continue button is drawn in the
// bubble's button row ("posOk" from its middle) as the sign that a click
// goes on, and shows only while its bubble does.

#include "controls/HandButton.h"
#include "core/Spline.h"
#include "gui/Widget.h"

#include <memory>
#include <string>

class AvatarFace;
class TText;
class TiXmlElement;
namespace Render {
class Texture;
}

class DialogWindow : public GUI::Widget
{
public:
    enum State { Activating = 0, Deactivating = 1, Active = 2, Inactive = 3, Hiding = 4, Showing = 5, Hidden = 6 };

    DialogWindow(const std::string& name, TiXmlElement* element);
    ~DialogWindow() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    void Layout();
    void SetPos(const IPoint& point);
    void SetText(const std::string& textId);
    // Pops in (from hidden or hiding) or becomes the speaker; the face
    // talks for `speakingTime` seconds.
    void Show(float speakingTime);
    // The nine-slice frame over (x, y, w, h) with the texture.
    void DrawFrame(Render::Texture* texture, float x, float y, float w, float h);

    int state = Hidden;
    IPoint position{-1, -1};
    int width = 0, height = -1;
    int centreX = 0;
    int sliceSide = 83, sliceOpposite = 35, sliceFirst = 90, sliceLast = 35;
    int marginSide = 76, marginOpposite = 25, marginFirst = 25, marginLast = 25;
    int buttonRowHeight = 0;
    bool hasContinueButton = false;
    bool continueWithoutButton = false;
    std::string continueName = "Train-OK";
    float clickDelay = 0.5f;
    TText* text = nullptr;
    bool hasAvatar = false;
    bool left = true;
    std::unique_ptr<AvatarFace> face;
    bool useSpeak = true;
    float speechPause = 0.0f;
    float timeSpeak = 0.0f;
    Render::Texture* ring = nullptr;
    Render::Texture* frame = nullptr;
    Render::Texture* frameShadow = nullptr;
    float stateTime = 0.0f;
    float activity = 1.0f;
    float ringScale = 1.0f, bubbleScale = 1.0f, faceScale = 1.0f, alpha = 0.0f;
    SplinePath<float> appearCurve, sinkCurve, popCurve, bubbleCurve;
    float popTime = 0.3f, fadeTime = 0.3f, bubbleTime = 0.4f, bubbleDelay = 0.25f;
    HandButtonList buttons;

private:
    void Build(TiXmlElement* element);
    void PressContinue();
    // Set by Update, cleared by "SetNoActive".
    bool updatedSinceNoActive = true;
};

// The creator of the game's widget type "DialogWindow".
GUI::Widget* CreateDialogWindow(TiXmlElement* element);
