/*
 * Runs two animated chickens over a panel, each with a behaviour made of one or two animation
 * steps. Reset starts the drop, during which Update moves both chickens along a curve. Once the
 * drop time reaches 0, Update hands each chicken to Advance, which plays its steps in turn and
 * asks NextBehaviour for another when they run out. Clicks and messages cut in by calling Start
 * directly. Drawing and hit testing add the same panel position, chicken offset and base, so they
 * must change together.
 */
#include "controls/ChickenPanel.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The order is fixed by BehaviourSteps, whose numbers index this table and the next alike; moving
// a name in one table makes that chicken play the wrong animation.
const char* const kFatNames[ChickenPanel::kAnimations] = {
    "ChickenPanelFat_Fall",           "ChickenPanelFat_Scratch",        "ChickenPanelFat_Go",
    "ChickenPanelFat_GoLeft",         "ChickenPanelFat_GoRight",        "ChickenPanelFat_See",
    "ChickenPanelFat_SeeLeftStart",   "ChickenPanelFat_SeeLeftVersus1", "ChickenPanelFat_SeeLeftVersus2",
    "ChickenPanelFat_Up",             "ChickenPanelFat_Tousle",         "ChickenPanelFat_Stroke",
    "ChickenPanelFat_Stand"};
const char* const kLongNames[ChickenPanel::kAnimations] = {
    "ChickenPanelLong_Fall",            "ChickenPanelLong_Scratch",         "ChickenPanelLong_Go",
    "ChickenPanelLong_GoLeft",          "ChickenPanelLong_GoRight",         "ChickenPanelLong_See",
    "ChickenPanelLong_SeeRightStart",   "ChickenPanelLong_SeeRightVersus1", "ChickenPanelLong_SeeRightVersus2",
    "ChickenPanelLong_Up",              "ChickenPanelLong_Tousle",          "ChickenPanelLong_Stroke",
    "ChickenPanelLong_Stand"};

const char* const kClickSounds[2] = {"ChickenOnPanelFat", "ChickenOnPanelLong"};

// The default applies only when the whole child is missing. A child with x="50" and no y gives
// (50, 0), not the default's y.
IPoint PointChild(TiXmlElement* element, const char* name, const IPoint& def)
{
    TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    if (!child)
        return def;
    int x = 0, y = 0;
    if (const char* t = child->Attribute("x"))
        std::sscanf(t, "%d", &x);
    if (const char* t = child->Attribute("y"))
        std::sscanf(t, "%d", &y);
    return IPoint(x, y);
}

// A curve value as an offset: truncated, and held within int's range.
int OffsetOf(float v)
{
    // Converting NaN, infinity or a value beyond int's range to int is undefined in C++, so these
    // are dealt with before the cast.
    if (!std::isfinite(v))
        return 0;
    return int(std::max(-1.0e6f, std::min(1.0e6f, v)));
}

} // namespace

Render::StreamingAnimation* ChickenPanel::Chicken::Current() const
{
    // Null also covers a step outside the behaviour's list, so callers test the result before
    // using it.
    const std::vector<int>& steps = BehaviourSteps(behaviour);
    if (step < 0 || step >= int(steps.size()))
        return nullptr;
    return animations[steps[std::size_t(step)]].get();
}

const char* ChickenPanel::AnimationName(int chicken, int index)
{
    if (index < 0 || index >= kAnimations)
        return "";
    return chicken == Fat ? kFatNames[index] : kLongNames[index];
}

const std::vector<int>& ChickenPanel::BehaviourSteps(int behaviour)
{
    // Behaviours and animations share numbers only up to 5. Both looks open with animation 6 and
    // then part into 7 or 8, so from there the numbers shift: behaviour 9 plays animation 10, and
    // 11 plays 12.
    static const std::vector<int> steps[kBehaviours] = {{0}, {1}, {2}, {3}, {4}, {5}, {6, 7}, {6, 8},
                                                        {9}, {10}, {11}, {12}};
    static const std::vector<int> none;
    return behaviour >= 0 && behaviour < kBehaviours ? steps[behaviour] : none;
}

ChickenPanel::ChickenPanel(const std::string& name, TiXmlElement* element) : GUI::Panel(name, element)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kAnimations; ++i) {
            chickens[c].animations[i] = Core::resourceManager.GetStreamingAnimation(AnimationName(c, i));
            if (!chickens[c].animations[i])
                appLog.WriteError("ChickenPanel", "\"" + name + "\": no animation " + AnimationName(c, i) +
                                                      "; that chicken shows nothing there");
        }
    chickens[Fat].base = PointChild(element, "ChikenFatPos", IPoint(170, 400));
    chickens[Long].base = PointChild(element, "ChikenLongPos", IPoint(60, 400));
    // The drop time counts down from 1 to 0, so the keys are read backwards: the height offset
    // starts at 450 and ends at 0.
    for (float k : {0.0f, 300.0f, 400.0f, 450.0f})
        dropCurve.addKey(k);
    dropCurve.CalculateGradient(false);
    for (float k : {0.0f, -15.0f, 0.0f})
        bounceCurve.addKey(k);
    bounceCurve.CalculateGradient(false);
    ChickenPanel::Reset();
}

ChickenPanel::~ChickenPanel() = default;

void ChickenPanel::Start(int c, int behaviour)
{
    // The speed and the queued behaviour are left as they were, so callers set those themselves.
    Chicken& chicken = chickens[c];
    chicken.behaviour = behaviour;
    chicken.step = 0;
    if (Render::StreamingAnimation* a = chicken.Current())
        a->Play(true);
}

void ChickenPanel::Reset()
{
    for (int c = 0; c < 2; ++c) {
        Start(c, BehaviourFall);
        chickens[c].queued = 0;
        chickens[c].speed = 1.0f;
        chickens[c].offset = IPoint(0, 500);
    }
    dropTime = 1.0f;
    // The bounce is measured from this position, so it has to be taken while the panel is at rest.
    home = _position;
}

void ChickenPanel::NextBehaviour(int c)
{
    Chicken& chicken = chickens[c];
    const int finished = chicken.behaviour;
    // A sideways walk shifts the chicken for good, by 6 for the fat one and 5 for the long one.
    // The fat one's shift comes after a walk right but before a walk left; the long one's comes
    // the other way round, which is why the shifts are split around the choice below.
    if (c == Fat && finished == BehaviourGoRight)
        chicken.offset.x += 6;
    if (c == Long && finished == BehaviourGoLeft)
        chicken.offset.x -= 5;
    int next = 0;
    // 0 can stand for "nothing queued" because the fall is never queued.
    if (chicken.queued != 0) {
        next = chicken.queued;
        chicken.queued = 0;
    } else {
        do {
            // For draws below 32768, n runs from 0 to 39. The values 0 to 9 give behaviours 1 to
            // 10 and the other thirty are capped to standing, so about three choices in four are a
            // stand. A draw of 4096 gives n = 5 and behaviour 6.
            const int n = int(40.0f * (float(RandomDraw()) / 32768.0f));
            // A walk that would lead further out is drawn again. The fat chicken may still go left
            // at -12, reaching -18, but not from there.
            next = std::min(n + 1, int(BehaviourStand));
        } while ((next == BehaviourGoLeft && chicken.offset.x < -14) ||
                 (next == BehaviourGoRight && chicken.offset.x > 14));
    }
    chicken.speed = 1.0f;
    if (c == Fat && next == BehaviourGoLeft)
        chicken.offset.x -= 6;
    if (c == Long && next == BehaviourGoRight)
        chicken.offset.x += 5;
    Chicken& other = chickens[1 - c];
    // A standing chicken answers a look with a random look of its own. Its stand is played at
    // double speed so that the answer comes soon, and NextBehaviour sets the speed back to 1 when
    // it takes the queued look.
    if ((next == BehaviourLookA || next == BehaviourLookB) && other.behaviour == BehaviourStand &&
        other.queued == 0) {
        other.queued = float(RandomDraw()) / 32768.0f < 0.5f ? BehaviourLookA : BehaviourLookB;
        other.speed = 2.0f;
    }
    Start(c, next);
}

void ChickenPanel::Advance(int c, float dt)
{
    Chicken& chicken = chickens[c];
    Render::StreamingAnimation* a = chicken.Current();
    if (a && a->IsPlaying()) {
        a->Update(dt * chicken.speed);
        return;
    }
    // A missing animation also gets here, so its step is passed over at once instead of holding
    // the chicken forever.
    if (chicken.step + 1 < int(BehaviourSteps(chicken.behaviour).size())) {
        ++chicken.step;
        if (Render::StreamingAnimation* n = chicken.Current())
            n->Play(true);
        return;
    }
    NextBehaviour(c);
}

void ChickenPanel::Update(float dt)
{
    // Comparing with exactly 0 works because the time is set to 0 once it runs out. The animations
    // stay still for the first half of the drop, and no new behaviour is chosen until it ends.
    if (dropTime != 0.0f) {
        dropTime -= dt;
        if (dropTime < 0.5f)
            for (Chicken& chicken : chickens)
                if (Render::StreamingAnimation* a = chicken.Current())
                    a->Update(dt * chicken.speed);
        if (dropTime <= 0.0f) {
            dropTime = 0.0f;
            bounceTime = 1.0f;
            GUI::services().PlaySample("WindowMovingInChick");
        }
        const int y = OffsetOf(dropCurve.getGlobalFrame(dropTime));
        for (Chicken& chicken : chickens)
            chicken.offset.y = y;
    } else {
        Advance(Fat, dt);
        Advance(Long, dt);
    }
    if (bounceTime != 0.0f) {
        // The bounce time falls three times as fast as the drop time, so the dip to about -15 and
        // back takes a third as long.
        bounceTime = std::max(0.0f, bounceTime - 3.0f * dt);
        setPosition(IPoint(home.x, home.y + OffsetOf(bounceCurve.getGlobalFrame(bounceTime))));
    }
}

void ChickenPanel::Draw()
{
    GUI::Panel::Draw();
    for (const Chicken& chicken : chickens)
        if (Render::StreamingAnimation* a = chicken.Current())
            a->DrawAt(IPoint(_position.x + chicken.offset.x + chicken.base.x,
                             _position.y + chicken.offset.y + chicken.base.y));
}

bool ChickenPanel::IsOnChicken(int c, const IPoint& p) const
{
    const Chicken& chicken = chickens[c];
    // The target is a circle of radius 30 around a point (65, 40) from the chicken's origin. With
    // the default base (170, 400) and no offset, the fat one's centre is (235, 440) from the
    // panel; a point 18 and 24 away is at distance 30 and just misses.
    const float x = float(p.x - _position.x - chicken.offset.x - chicken.base.x - 65);
    const float y = float(p.y - _position.y - chicken.offset.y - chicken.base.y - 40);
    return std::sqrt(x * x + y * y) < 30.0f;
}

void ChickenPanel::MouseMove(const IPoint& p)
{
    GUI::Panel::MouseMove(p);
    for (int c = 0; c < 2; ++c)
        if (IsOnChicken(c, p))
            if (Core::Cursor* cursor = Core::GetCurrentCursor())
                cursor->ShowActive();
}

bool ChickenPanel::MouseDown(const IPoint& p)
{
    const bool taken = GUI::Panel::MouseDown(p);
    for (int c = 0; c < 2; ++c) {
        if (!IsOnChicken(c, p))
            continue;
        Core::Cursor* cursor = Core::GetCurrentCursor();
        if (cursor && !cursor->IsActiveOrPressed())
            cursor->ShowPressed();
        GUI::services().PlaySample(kClickSounds[c]);
        // Drops a waiting answer, which would otherwise follow the ruffle.
        chickens[c].queued = 0;
        Start(c, BehaviourTousle);
    }
    // A click on a chicken doesn't count as taken by itself; the result is the panel's alone.
    return taken;
}

void ChickenPanel::AcceptMessage(const Message& message)
{
    if (message.is("Reset")) {
        Reset();
    } else if (message.is("Out")) {
        for (int c = 0; c < 2; ++c) {
            chickens[c].queued = 0;
            chickens[c].speed = 2.0f;
            Start(c, BehaviourOut);
        }
    } else if (message.getData() == "down" || message.is("Music") || message.is("Sound") ||
               message.is("Environment")) {
        for (int c = 0; c < 2; ++c) {
            // A chicken already looking up is left alone, so a run of messages doesn't keep
            // restarting its animation.
            if (chickens[c].behaviour == BehaviourSee)
                continue;
            chickens[c].queued = 0;
            chickens[c].speed = 1.0f;
            Start(c, BehaviourSee);
        }
    }
}

GUI::Widget* CreateChickenPanel(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<ChickenPanel>(element);
}
