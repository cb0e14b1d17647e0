/*
 * Shows an animated bird on a GUI panel and drives it as a small state machine. The
 * "FirstStartLayer" message loads the animations, and until then Update and Draw leave the bird
 * out. Reset starts a drop; Update first runs the drop timer, then lets the current animation play
 * out, and only then takes the next one, from the scripted queue or at random. Clicks and messages
 * cut in through StartAnimation, while drawing and hit tests share the same sum of panel position,
 * offset and base.
 */
#include "statistics/StatChickenPanel.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/WidgetFactory.h"
#include "render/StreamingAnimation.h"

#include <cmath>

namespace {

const char* const kAnimationNames[] = {"Fall",    "Scratch", "Go",   "GoLeft", "GoRight",
                                       "See",     "SeeRightStart",   "SeeRightVersus1",
                                       "SeeRightVersus2", "Up", "Tousle", "Stroke",
                                       "Stand",   "Jump",    "Look"};

// Joined to a short name for the resource lookup only; the map is keyed by the short name alone.
const char* const kPrefix = "ChickenPanelLong_";

// The idle pick: a draw in [0, 23) chooses by these runs; "walk" is decided
// by the side of the base the bird stands on.
std::string IdleChoice(int r, int offsetX)
{
    // Seven of the 23 values, 0 to 6, give Stand, so it comes up in about 30 percent of the draws.
    if (r <= 6)
        return "Stand";
    if (r <= 9)
        return "Look";
    if (r <= 11)
        return "Go";
    switch (r) {
    case 12: return "Jump";
    case 13: return "See";
    case 14: return "Scratch";
    // Walks alternate around the base: from offset 0 the pick is GoRight, which Update turns into
    // -5, and from -5 it is GoLeft, which brings the offset back to 0.
    case 15: return offsetX < 0 ? "GoLeft" : "GoRight";
    case 16:
    case 17: return "SeeRightStart";
    case 18: return "SeeRightVersus1";
    case 19: return "SeeRightVersus2";
    case 20: return "Up";
    case 21: return "Tousle";
    default: return "Stroke";
    }
}

} // namespace

GUI::Widget* CreateStatChickenPanel(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<StatChickenPanel>(element);
}

// The base given here is provisional; Reset replaces it with BasePoint().
StatChickenPanel::StatChickenPanel(const std::string& name, TiXmlElement* element)
    : GUI::Panel(name, element), chickenBase(getPosition())
{
}

StatChickenPanel::~StatChickenPanel() = default;

// Relative to the panel, whose position is added when drawing. The y is smaller on bonus levels,
// 377 against 460.
IPoint StatChickenPanel::BasePoint()
{
    return gameInfo.IsBonusLevel() ? IPoint(130, 377) : IPoint(150, 460);
}

Render::StreamingAnimation* StatChickenPanel::Animation(const std::string& shortName) const
{
    // find and not operator[], which would insert a null entry for an unknown name and so defeat
    // the empty() test in Update.
    auto found = chickenAnimations.find(shortName);
    return found == chickenAnimations.end() ? nullptr : found->second.get();
}

void StatChickenPanel::LoadAnimations()
{
    chickenAnimations.clear();
    for (const char* shortName : kAnimationNames) {
        const std::string id = std::string(kPrefix) + shortName;
        std::shared_ptr<Render::StreamingAnimation> shared = Core::resourceManager.GetStreamingAnimation(id);
        if (!shared) {
            // Logged here once; the bird never plays a name it lacks.
            appLog.WriteError("StatChickenPanel", "No animation \"" + id + "\"");
            continue;
        }
        // A copy of its own: the mirroring and the frame are the bird's.
        std::shared_ptr<Render::StreamingAnimation> own(shared->Clone());
        own->SetMirrored(true);
        chickenAnimations[shortName] = own;
    }
    // Cleared first, so that a second load does not append the four keys again.
    dropCurve.Clear();
    for (float key : {0.0f, 300.0f, 400.0f, 450.0f})
        dropCurve.addKey(key);
    dropCurve.CalculateGradient(false);
    chickenBase = BasePoint();
    // Comes last because it starts "Fall", which has to be in the map by then.
    Reset();
}

void StatChickenPanel::StartAnimation(const std::string& name)
{
    // The name becomes current even when its animation is missing. Draw then shows no bird, and
    // the next Update after the drop goes straight on to another pick.
    currentAnimation = name;
    if (Render::StreamingAnimation* animation = Animation(name)) {
        animation->SetFrame(animation->GetFirstFrame());
        animation->Play(true);
    }
}

void StatChickenPanel::Reset()
{
    chickenBase = BasePoint();
    StartAnimation("Fall");
    chickenOffset = IPoint(0, 500);
    fallTimer = 0.5f;
    animationSpeed = 1.0f;
    // Together with introSteps at 10 this is the start of the script in Update; the two have to be
    // set as a pair.
    queuedAnimation = "Stand";
    introSteps = 10;
}

void StatChickenPanel::Update(float dt)
{
    GUI::Panel::Update(dt);
    if (chickenAnimations.empty())
        return;
    Render::StreamingAnimation* current = Animation(currentAnimation);
    // The timer is set to exactly 0 when it runs out, so comparing with 0 is enough. It counts
    // down, so the curve is read backwards, ending at 0.
    if (fallTimer != 0.0f) {
        fallTimer -= dt;
        if (fallTimer < 0.5f && current)
            current->Update(animationSpeed * dt);
        if (fallTimer <= 0.0f)
            fallTimer = 0.0f;
        chickenOffset.y = int(dropCurve.getGlobalFrame(fallTimer));
        return;
    }
    if (current && current->IsPlaying()) {
        current->Update(animationSpeed * dt);
        return;
    }
    // Applied once the walk has ended and before StartAnimation overwrites the name. A walk cut
    // short by a click or a message leaves the offset as it was.
    if (currentAnimation == "GoLeft")
        chickenOffset.x += 5;
    else if (currentAnimation == "GoRight")
        chickenOffset.x -= 5;
    std::string next;
    if (!queuedAnimation.empty()) {
        next = queuedAnimation;
        // Each case queues the step after the one about to play. From 10 the picks are Stand,
        // Look, Look, Stand (at 1.7) and Jump, which leaves introSteps at 5 and the queue empty,
        // so idling follows.
        switch (introSteps) {
        case 10:
        case 9: animationSpeed = 1.5f; queuedAnimation = "Look"; break;
        case 8: animationSpeed = 1.5f; queuedAnimation = "Stand"; break;
        case 7: animationSpeed = 1.7f; queuedAnimation = "Jump"; break;
        case 6: animationSpeed = 1.5f; queuedAnimation.clear(); break;
        default: animationSpeed = 1.0f; queuedAnimation.clear(); break;
        }
        --introSteps;
    } else {
        next = IdleChoice(RandomInt(0, 23), chickenOffset.x);
    }
    StartAnimation(next);
}

void StatChickenPanel::Draw()
{
    GUI::Panel::Draw();
    if (Render::StreamingAnimation* current = Animation(currentAnimation)) {
        const IPoint& p = getPosition();
        current->DrawAt(IPoint(p.x + chickenOffset.x + chickenBase.x, p.y + chickenOffset.y + chickenBase.y));
    }
}

bool StatChickenPanel::OnChicken(const IPoint& point) const
{
    const IPoint& p = getPosition();
    // The middle lies (65, 40) from the drawing corner. With the panel at (0, 0), no offset and
    // base (150, 460) it is (215, 500): a point at y 529 hits, one at 530 is exactly 30 away and
    // misses.
    const float dx = float(point.x - (p.x + chickenOffset.x + chickenBase.x + 65));
    const float dy = float(point.y - (p.y + chickenOffset.y + chickenBase.y + 40));
    return std::sqrt(dx * dx + dy * dy) < 30.0f;
}

void StatChickenPanel::MouseMove(const IPoint& point)
{
    GUI::Panel::MouseMove(point);
    if (OnChicken(point))
        if (Core::Cursor* cursor = Core::GetCurrentCursor())
            cursor->ShowActive();
}

bool StatChickenPanel::MouseDown(const IPoint& point)
{
    if (!OnChicken(point))
        return false;
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowPressed();
    // introSteps drops below 6 when the scripted Jump starts, so earlier clicks cannot break the
    // script. A ruffle already playing is not restarted; the sound below plays for such clicks
    // too.
    if (introSteps < 6 && currentAnimation != "Tousle" && currentAnimation != "Stroke") {
        const std::string name = RandomInt(0, 2) == 0 ? "Tousle" : "Stroke";
        animationSpeed = 1.4f;
        queuedAnimation.clear();
        StartAnimation(name);
    }
    gameSounds().PlaySample("ChickenOnPanelLong", false);
    return false;
}

void StatChickenPanel::AcceptMessage(const Message& message)
{
    if (message.is("Reset")) {
        Reset();
    } else if (message.is("FirstStartLayer")) {
        LoadAnimations();
    } else if (message.is("Out")) {
        animationSpeed = 2.0f;
        // Without this the next pick would resume the interrupted script.
        queuedAnimation.clear();
        StartAnimation("Jump");
    } else if (message.getData() == "down" || message.is("Music") || message.is("Sound") ||
               message.is("Environment")) {
        // Repeated switches let a running "See" play on. A drop in progress also continues, as
        // fallTimer is left alone.
        if (currentAnimation != "See") {
            animationSpeed = 1.0f;
            queuedAnimation.clear();
            StartAnimation("See");
        }
    }
}
