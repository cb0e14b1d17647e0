/*
 * Drives two animated characters from one class, with `kind` choosing the data, the idle table and
 * the reactions. A loader fills the animation map; Update then plays the front of the action queue
 * and refills it from the idle table when it is empty. Presses and messages usually cut the queue
 * short through Interrupt and append their own actions, so Interrupt has to come before the
 * appending. `current` links the parts: playback sets it, Draw shows it, and Interrupt reads it to
 * learn which pose the farmer must leave. `timer` limits some reactions, and a negative value
 * prolongs the wait.
 */
#include "match3/InterfaceCharacter.h"

#include "base/ContentXml.h"
#include "base/GameSounds.h"

#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

namespace {

const char* const kFarmerFile = "Match3FermerSettings.xml";
const int kDevReloadKey = 114;

// Accepts a null element, so callers can pass the result of a child lookup directly; an absent
// element or attribute gives 0.
int IntAttribute(const TiXmlElement* element, const char* name)
{
    int value = 0;
    if (element && element->Attribute(name))
        Core::ScanInt(element->Attribute(name), value);
    return value;
}

float FloatAttribute(const TiXmlElement* element, const char* name)
{
    float value = 0.0f;
    if (element && element->Attribute(name))
        Core::ScanFloat(element->Attribute(name), value);
    return value;
}

IPoint PointOf(const TiXmlElement* element)
{
    return IPoint(IntAttribute(element, "x"), IntAttribute(element, "y"));
}

// False as long as no game info exists.
bool DevMode()
{
    return gameInfoInstance && gameInfoInstance->getGlobalBool("DevMode", false);
}

bool IsDevReload(const Message& message)
{
    if (!message.is("KeyPress") || !DevMode())
        return false;
    int key = 0;
    // The whole condition fails when the message data does not scan as a number, so `key` is
    // compared only after a successful scan.
    return Core::ScanInt(message.getData().c_str(), key) && key == kDevReloadKey;
}

// a up to b − 1.
int RandRange(int a, int b)
{
    return RandomInt(a, b);
}

} // namespace

InterfaceCharacter::InterfaceCharacter(Kind kind) : kind(kind) {}

InterfaceCharacter::~InterfaceCharacter() = default;

void InterfaceCharacter::AddAnimation(const std::string& name, bool mirrored)
{
    // The first entry of a name wins. A name that is refused here or has no animation stays out of
    // the map, and UpdateActions later drops the actions that use it.
    if (name.empty() || animations.count(name))
        return;
    std::shared_ptr<Render::StreamingAnimation> animation = Core::resourceManager.GetStreamingAnimation(name);
    if (!animation)
        return;
    animation->SetMirrored(mirrored);
    animations[name] = animation;
}

void InterfaceCharacter::LoadChicken(const TiXmlElement* element)
{
    animations.clear();
    queue.clear();
    // Gives Draw a name to look up before the first action has started. With a null element the
    // map stays empty, while position and time scale keep their values.
    current = "Match3Chicken_Neytral";
    if (!element)
        return;
    // An absent attribute gives 0 here, not the member's default of 1.
    timeScale = FloatAttribute(element, "timeScale");
    position = PointOf(element->FirstChildElement("Pos"));
    for (const TiXmlElement* a = element->FirstChildElement("Animations"); a;
         a = a->NextSiblingElement("Animations"))
        AddAnimation(a->Attribute("name") ? a->Attribute("name") : "", false);
}

// Also serves as the reload in developer mode, so it empties the map and queue first. The timer
// and the last idle choice survive a reload.
void InterfaceCharacter::LoadFarmer()
{
    animations.clear();
    queue.clear();
    current = "Fermer_Neytral";
    TiXmlDocument document;
    if (LoadContentXml(kFarmerFile, document)) {
        const TiXmlElement* root = document.RootElement();
        // The settings may be the document's root or a child of another root element.
        if (root && std::string(root->Value()) != "Match3Fermer")
            root = root->FirstChildElement("Match3Fermer");
        if (root) {
            position = PointOf(root->FirstChildElement("position"));
            const TiXmlElement* list = root->FirstChildElement("Animations");
            for (const TiXmlElement* a = list ? list->FirstChildElement("anim") : nullptr; a;
                 a = a->NextSiblingElement("anim"))
                AddAnimation(a->Attribute("name") ? a->Attribute("name") : "", true);
        } else {
            appLog.WriteError("Match3", std::string(kFarmerFile) + " has no \"Match3Fermer\" element");
        }
    }
    // Fetched whether or not the settings could be read, so this picture does not depend on the
    // file.
    underCount = Core::resourceManager.GetTexture("Match3UnderCount");
}

// The map keeps ownership; the pointer must not be held across a load, which clears the map.
Render::StreamingAnimation* InterfaceCharacter::Find(const std::string& name) const
{
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : it->second.get();
}

void InterfaceCharacter::AddAction(const std::string& name, int count, float speed)
{
    CharacterAction action;
    action.name = name;
    action.count = count;
    action.speed = speed;
    queue.push_back(action);
}

void InterfaceCharacter::AddActionReversed(const std::string& name, int count, float speed)
{
    AddAction(name, count, speed);
    // Changes the action that AddAction has just appended, so the queue cannot be empty here.
    queue.back().reversed = true;
}

// For the farmer this also queues the way out of the current pose. From "Fermer_VoPole" that takes
// two reversed actions, back to the pole and then away from it; with `keepAtPole` only the first
// is queued. A caller that gets true must itself queue the reversed "Fermer_ToPole" that ends the
// visit.
bool InterfaceCharacter::Interrupt(bool keepAtPole)
{
    if (!queue.empty()) {
        // The front action keeps its `started` flag, so a running animation goes on from its
        // present frame and does not jump back to the start.
        queue.resize(1);
        queue.front().count = 1;
        queue.front().speed = kind == Chicken ? 3.0f : 2.0f;
    }
    if (kind == Chicken)
        return false;
    // `current` is the animation started last, so the pose is judged by what is on screen and not
    // by what was queued.
    if (current == "Fermer_ShopPole" || current == "Fermer_WatchPole") {
        if (keepAtPole)
            return true;
        AddActionReversed("Fermer_ToPole");
        return false;
    }
    if (current == "Fermer_VoPole") {
        AddActionReversed("Fermer_ToVoPole");
        if (keepAtPole)
            return true;
        AddActionReversed("Fermer_ToPole");
        return false;
    }
    if (current == "Fermer_Podborodok")
        AddActionReversed("Fermer_ToPodborodok");
    else if (current == "Fermer_Handle")
        AddActionReversed("Fermer_ToHandle");
    return false;
}

void InterfaceCharacter::UpdateActions(float x)
{
    // Actions whose animation is missing are dropped; the queue is refilled
    // at most once per call, so a character without animations cannot spin.
    bool refilled = false;
    for (;;) {
        if (queue.empty()) {
            if (refilled)
                return;
            QueueIdle();
            refilled = true;
            if (queue.empty())
                return;
        }
        // Taken after the refill, because appending to the vector may move its elements. For the
        // same reason it must not be used after the erase below.
        CharacterAction& action = queue.front();
        Render::StreamingAnimation* animation = Find(action.name);
        if (!animation) {
            queue.erase(queue.begin());
            continue;
        }
        // Runs once per action and not once per cycle: an action with count 3 plays on through its
        // cycles without being set back to frame 0.
        if (!action.started) {
            action.started = true;
            reversed = action.reversed;
            current = action.name;
            if (!animation->IsPlaying())
                animation->Play(true);
            animation->SetFrame(0);
            animation->SetPlayback(action.reversed ? 5 : 4);
        }
        animation->Update(action.speed * x);
        if (animation->IsPlaying() && !animation->HasCycled())
            return;
        // Takes off at most one cycle per call, however long the step. A count of 0 or less still
        // plays one cycle, because the test comes after the decrement.
        if (--action.count > 0)
            return;
        queue.erase(queue.begin());
        // The next action starts in this same call but with a step of 0, so its first frame is
        // shown and the rest of the time step is not carried over.
        x = 0.0f;
    }
}

void InterfaceCharacter::Update(float dt)
{
    // The timer uses the scaled step as well: at a time scale of 0.5 the chicken's one-second wait
    // lasts two real seconds.
    const float step = kind == Chicken ? dt * timeScale : dt;
    UpdateActions(step);
    timer += step;
}

void InterfaceCharacter::Draw()
{
    // Looks up `current` and not the front of the queue, so the last started animation stays
    // visible when the queue is empty.
    Render::StreamingAnimation* animation = Find(current);
    renderDevice.PushMatrix();
    // The move comes before the scale, so `position` stays in unscaled coordinates and only the
    // drawing shrinks.
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    if (kind == Farmer)
        renderDevice.ScaleUniform(0.75f);
    if (animation)
        animation->Draw();
    renderDevice.PopMatrix();
    if (kind != Farmer || !underCount)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x + 151), float(position.y + 100), 0.0f));
    renderDevice.ScaleUniform(0.9f);
    // The offset is scaled too: -33 becomes -29.7, which puts the picture's origin at position.x +
    // 121.3.
    underCount->Draw(IPoint(-33, 0));
    renderDevice.PopMatrix();
}

// ---- idle choices -----------------------------------------------------------------------------

void InterfaceCharacter::QueueIdle()
{
    if (kind == Chicken) {
        // Rows 6 to 9 fall to the neutral default, so four idle choices in ten are neutral.
        QueueChickenRow(RandomIntBelow(10));
        return;
    }
    int n = RandomIntBelow(25);
    // Draws again until the row differs from the last one. As `lastChoice` begins at 0, the first
    // idle choice is never row 0. Rows 13 to 24 share the neutral default, so neutral can still
    // follow neutral, for example 13 and then 14.
    while (n == lastChoice)
        n = RandomIntBelow(25);
    lastChoice = n;
    QueueFarmerRow(n);
}

void InterfaceCharacter::QueueChickenRow(int row)
{
    switch (row) {
    case 0:
        AddAction("Match3Chicken_Mashet");
        break;
    case 1:
        AddAction("Match3Chicken_UnderWing");
        break;
    case 2:
        AddAction("Match3Chicken_Walk", RandRange(2, 5));
        break;
    case 3:
        AddAction("Match3Chicken_Watch");
        break;
    case 4:
        AddAction("Match3Chicken_WatchDown");
        break;
    case 5:
        // Falling asleep and waking use one animation, played forward and then reversed, around 3
        // to 10 cycles of sleep.
        AddAction("Match3Chicken_ToSleep");
        AddAction("Match3Chicken_Sleep", RandRange(3, 11));
        AddActionReversed("Match3Chicken_ToSleep");
        break;
    default:
        AddAction("Match3Chicken_Neytral", RandRange(2, 5));
        break;
    }
}

void InterfaceCharacter::QueueFarmerRow(int row)
{
    switch (row) {
    case 0:
        AddAction("Fermer_Hlopaet", RandomIntBelow(2) + 1);
        break;
    case 1:
        AddAction("Fermer_Typing");
        break;
    case 2:
        // Pole rows must be closed: each "Fermer_ToPole" is matched by its reverse at the end, or
        // the next idle action would start from the wrong pose. Here the two watch actions add up
        // to 3 to 5 cycles.
        AddAction("Fermer_ToPole");
        AddAction("Fermer_WatchPole");
        AddAction("Fermer_WatchPole", RandRange(2, 5));
        AddActionReversed("Fermer_ToPole");
        break;
    case 3:
        AddAction("Fermer_ToPole");
        AddAction("Fermer_WatchPole");
        AddAction("Fermer_ShopPole");
        AddActionReversed("Fermer_ToPole");
        break;
    case 4:
        AddAction("Fermer_ToPole");
        AddAction("Fermer_WatchPole");
        AddAction("Fermer_ToVoPole");
        AddAction("Fermer_VoPole");
        // The poses are left in the opposite order to the one in which they were entered.
        AddActionReversed("Fermer_ToVoPole");
        AddActionReversed("Fermer_ToPole");
        break;
    case 7:
        AddAction("Fermer_Vo");
        break;
    case 9:
        AddAction("Fermer_ToHandle");
        AddAction("Fermer_Handle", RandRange(1, 4));
        AddActionReversed("Fermer_ToHandle");
        break;
    case 10:
        AddAction("Fermer_ToPodborodok");
        AddAction("Fermer_Podborodok", RandRange(2, 5));
        AddActionReversed("Fermer_ToPodborodok");
        break;
    case 5:
    case 6:
    case 8:
    case 11:
    case 12:
        AddAction("Fermer_Head");
        break;
    default:
        AddAction("Fermer_Neytral", RandRange(2, 5));
        break;
    }
}

// ---- reactions ----------------------------------------------------------------------------------

bool InterfaceCharacter::MouseDown(const IPoint& p)
{
    if (kind == Chicken) {
        // A circle about the fixed point (85, 490), independent of `position`. The squared
        // distance must stay under 1500, a radius of about 38.7: a press 38 below the centre gives
        // 1444 and hits, one 39 below gives 1521 and misses.
        const int dx = 85 - p.x, dy = 490 - p.y;
        if (dx * dx + dy * dy >= 1500)
            return false;
        if (timer > 1.0f) {
            timer = 0.0f;
            Interrupt();
            // Only rows 0 to 5 are drawn, so a press never picks the neutral default.
            QueueChickenRow(RandomIntBelow(6));
            gameSounds().PlaySample("ChickenMatch3Int", false);
        }
        return true;
    }
    if (!(p.x > 40 && p.x < 125 && p.y > 125 && p.y < 300))
        return false;
    // A press that comes too early still returns true: it counts as lying on the farmer although
    // he does not react.
    if (timer >= 3.0f)
        FarmerPress();
    return true;
}

void InterfaceCharacter::FarmerPress()
{
    timer = 0.0f;
    const int c = RandRange(0, 4);
    // Shortens the queue before anything is added. When he stands at the pole, choices 0 and 1 use
    // actions that begin there and then lead him away from it; the same choices in the switch
    // below are for when he is elsewhere.
    const bool atPole = Interrupt(true);
    if (atPole && c == 0) {
        AddAction("Fermer_ShopPole");
        AddAction("Fermer_WatchPole");
        AddActionReversed("Fermer_ToPole");
        return;
    }
    if (atPole && c == 1) {
        AddAction("Fermer_ToVoPole");
        AddAction("Fermer_VoPole");
        AddActionReversed("Fermer_ToVoPole");
        AddAction("Fermer_WatchPole");
        AddActionReversed("Fermer_ToPole");
        return;
    }
    switch (c) {
    case 0:
        AddAction("Fermer_Hlopaet", RandRange(1, 3));
        break;
    case 1:
        AddAction("Fermer_Typing");
        break;
    case 2:
        AddAction("Fermer_Vo");
        break;
    default:
        AddAction("Fermer_ToHandle");
        AddAction("Fermer_Handle", RandRange(1, 4));
        AddActionReversed("Fermer_ToHandle");
        break;
    }
}

void InterfaceCharacter::FarmerVeryGood()
{
    // The timer restarts even when r is 2 and no action is queued, so about one accepted message
    // in three passes without a reaction but still starts the wait.
    timer = 0.0f;
    const int r = RandomIntBelow(3);
    if (r == 0) {
        Interrupt(false);
        AddAction(RandRange(0, 2) == 0 ? "Fermer_Vo" : "Fermer_Hlopaet");
    } else if (r == 1) {
        // The walk to the pole is needed only when he is not kept there. Values 2 and 3 of k add
        // nothing, so half of these visits go straight to watching.
        if (!Interrupt(true))
            AddAction("Fermer_ToPole");
        const int k = RandRange(0, 4);
        if (k == 0) {
            AddAction("Fermer_ToVoPole");
            AddAction("Fermer_VoPole");
            AddActionReversed("Fermer_ToVoPole");
        } else if (k == 1) {
            AddAction("Fermer_ShopPole");
        }
        AddAction("Fermer_WatchPole", RandRange(1, 4));
        AddActionReversed("Fermer_ToPole");
    }
}

void InterfaceCharacter::AcceptMessage(const Message& message)
{
    if (kind == Chicken) {
        if (message.is("EndFarmerAnim")) {
            Interrupt();
            AddAction("Match3Chicken_Mashet");
            AddAction("Match3Chicken_Neytral");
            // A press needs the timer above 1, so the chicken ignores presses for about 8 seconds
            // of its own time and this sequence is not cut short by them.
            timer = -7.0f;
        } else if (message.is("Show statistic")) {
            Interrupt();
            AddAction("Match3Chicken_WatchDown", 1, 1.1f);
            AddAction("Match3Chicken_Watch");
            AddAction("Match3Chicken_Watch");
            AddAction("Match3Chicken_Mashet");
            AddAction("Match3Chicken_Walk");
            timer = -7.0f;
        }
        return;
    }
    if (message.is("VeryGood")) {
        if (timer > 3.0f)
            FarmerVeryGood();
    } else if (message.is("CustomerIn")) {
        Interrupt(false);
        AddAction("Fermer_Thank");
    } else if (message.is("EndFarmerAnim")) {
        // Cleared outright, unlike the other reactions: the running animation is dropped without
        // ending its cycle and no way out of the pose is queued.
        queue.clear();
        AddAction("Fermer_Head");
        AddAction("Fermer_Typing", 2);
        AddAction("Fermer_Hlopaet", 2);
        AddAction("Fermer_Vo");
        AddAction("Fermer_ToHandle");
        AddAction("Fermer_Handle", 3);
        AddActionReversed("Fermer_ToHandle");
        AddAction("Fermer_Neytral");
        // Presses react again from 3 and "VeryGood" above 3, so both are held off for about 11
        // seconds. The customer messages do not look at the timer and can still interrupt.
        timer = -8.0f;
    } else if (message.is("CustomerOut")) {
        Interrupt(false);
        if (RandRange(0, 2) == 0) {
            AddAction("Fermer_Typing");
        } else {
            AddAction("Fermer_ToHandle");
            AddAction("Fermer_Handle", RandRange(1, 4));
            AddActionReversed("Fermer_ToHandle");
        }
    } else if (IsDevReload(message)) {
        LoadFarmer();
    }
}
