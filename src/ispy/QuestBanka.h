#pragma once
// The hint jar with its butterfly. It stands in the corner of the quest and
// hidden-object screens; when it is charged a click asks the screen where a
// hint points ("GetHintPosition"): the lid flies off on its cord, the
// butterfly flutters out to the point, hovers while the screen makes the
// hinted things glow, and flies off; the jar then recharges for 30 s.

#include "fauna/BaseButterfly.h"

#include "core/Message.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ParticleEffect;
namespace GUI {
class Widget;
}
namespace Render {
class Texture;
}

// The lid hanging on its cord with the hint tag, whose bar shows the charge.
class QuestBankaCover
{
public:
    enum { Charging = 0, Flash = 1, Charged = 2, FlyingOff = 3, Settling = 5, Dangling = 6, ComingBack = 7, Fading = 8 };

    QuestBankaCover();
    // At rest, charging from empty over 29.8 s.
    void Reset();
    // The lid flies off to (-110, -39) and dangles there.
    void Open();
    void Update(float dt);
    // In the jar's frame.
    void Draw();

    Render::Texture* hint = nullptr;
    Render::Texture* hintColor = nullptr;
    Render::Texture* hintColorAdd = nullptr;
    Render::Texture* cord = nullptr;
    Render::Texture* cord2 = nullptr;
    Render::Texture* cover = nullptr;
    int state = Charging;
    FPoint restPoint;
    FPoint cordPoint;
    FPoint offset;
    FPoint startPoint;
    FPoint endPoint;
    float timer = 0.0f;
    float duration = 29.8f;
    float cordClock = 0.0f;
    float cordRate = 1.0f;
    float angle1 = 0.0f;
    float angle2 = 0.0f;
    float cordAngle = 0.0f;
    float savedCordAngle = 0.0f;
    EffectsContainer effects;
    ParticleEffect* startEffect = nullptr;
    float charge = 0.0f;
};

// The jar's butterfly: hovers and hops inside the jar, then flies a fixed
// route of segments out to the hint point and away. Its coordinates are
// screen coordinates minus (942, 25).
class QuestButterfly : public BaseButterfly
{
public:
    enum {
        Hidden = 0,
        Hover = 1,
        Hop = 2,
        Leave = 3,
        ToHint = 4,
        Rise = 5,
        AtHint = 6,
        Away = 7
    };

    QuestButterfly();

    // In the jar's frame, with the screen's own projection.
    void Draw() override;
    void Update(float dt) override;
    void Respawn() override;
    void SetHintPosition(float hintX, float hintY) { hintPoint = Vector3(hintX, hintY, 0.0f); }
    // Enters the state and starts its segment from the end of the last one.
    void StartSegment(int newState);
    // The trail goes; nothing follows the butterfly any more.
    void RemoveTrail();

    float rate = 0.0f;
    float arcHeight = 0.0f;
    Vector3 segmentStart;
    Vector3 segmentEnd;
    float roll = 2.0f;
    EffectsContainer trailEffects;
    EffectsContainer lidEffects;
    ParticleEffect* trail = nullptr;
    ParticleEffect* lidEffect = nullptr;
    Vector3 hintPoint;
    bool landingCuePlayed = false;
    int state = Hidden;
};

class QuestBanka
{
public:
    enum { Ispy = 0, Quest = 1, RanchIspy = 2 };
    enum { Recharging = 0, Refilled = 1, Ready = 2, Launching = 3, Flying = 4 };

    static constexpr int kJarX = 937;
    static constexpr int kJarY = 57;
    // The pointer closer than this to the jar is over it.
    static constexpr float kReach = 40.0f;
    // The jar's frame on the screen, and the butterfly's within it.
    static constexpr float kFrameX = 799.0f;
    static constexpr float kButterflyX = 143.0f;
    static constexpr float kButterflyY = 25.0f;

    // The question to the screen; when empty, the widget of the mode is
    // asked ("ISpyField" of the layer "ISpyField" in the hidden-object mode,
    // "Shop" of the layer "Shop" in the others).
    typedef std::function<Message(const Message&)> ScreenQuery;

    QuestBanka();
    virtual ~QuestBanka();
    QuestBanka(const QuestBanka&) = delete;
    QuestBanka& operator=(const QuestBanka&) = delete;

    // "ispy", "quest" or "ranch_ispy" (other texts keep the mode); the jar
    // is reset, or for the first quest made ready at once as it is.
    void SetMode(const std::string& modeName, const std::string& historyName);
    // Ready, the butterfly hovering in it, no messages kept.
    void Reset();
    void Draw();
    void Update(float dt);
    // Sets the hover flag and the cursor's look.
    void MouseMove(const IPoint& point);
    // A click on the ready jar asks for a hint; true when the butterfly
    // was sent.
    bool MouseDown(const IPoint& point);
    bool IsMouseOver() const { return mouseOver; }
    // "Clear Messages"; "ClickOnQuestButterfly" presses the jar wherever the
    // mouse is.
    void OnClick(const Message& message);
    // "Add After Fly Message": the glow message sent when the butterfly
    // reaches the hint (quest mode).
    void AcceptMessage(const Message& message);
    // The butterfly is out of the jar on its hint flight.
    bool IsMarking() const { return jarState == Launching || jarState == Flying; }

    ScreenQuery askScreen;
    int mode = Ispy;
    int jarState = Ready;
    Render::Texture* back = nullptr;
    Render::Texture* front = nullptr;
    Render::Texture* shadow = nullptr;
    Render::Texture* lightOver = nullptr;
    Render::Texture* blick = nullptr;
    float timer = 0.0f;
    float duration = 1.0f;
    QuestBankaCover lid;
    QuestButterfly butterfly;
    bool mouseOver = false;
    EffectsContainer effects;
    ParticleEffect* refillEffect = nullptr;
    std::vector<std::pair<std::string, std::string>> afterFlight;
    // The hint point the screen gave last, in screen coordinates.
    FPoint point;

private:
    // The widget of the mode, when its layer is loaded.
    GUI::Widget* ModeWidget() const;
    void EndFlight();
};
