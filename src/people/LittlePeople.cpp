/*
 * Runs a ranch character who idles, walks, carries tools, talks on the phone and works with
 * effects and sounds, on top of PeopleParent. Update advances his actions and timers and plays
 * sounds tied to animation frames; Draw shows him and, while he stands, moves the tool effects to
 * match the same frame. Both depend on currentAnim, which StartStandAnim derives from its previous
 * value, and compare full names including the direction digit, so renaming an animation touches
 * many places. heldObject selects which walking and standing pictures are used, with in-hand
 * pictures and offsets taken from usableObjects.
 */
#include "people/LittlePeople.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "base/LuaCalls.h"
#include "ranch/Garden.h"

#include "app/Application.h"
#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "mm/Manager.h"
#include "platform/ProcessMemory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

LittlePeople* littlePeopleInstance = nullptr;

namespace {

// While null, GetUsedMemory asks the platform instead.
WorkingSetSource workingSetSource = nullptr;

const float kPi = 3.14159f;
// The anchor of his figure, and of what he holds.
const FPoint kHandAnchor(-110.0f, -95.0f);
// The tools and goods he places on the ranch, in that order.
const char* const kLinkedObjects[] = {"Leyka", "Vedro", "Honey", "Box", "Shovel", "Grabli"};

// Reports on every call. Drawing code, which would repeat the same complaint each frame, uses
// ReportOnce instead. The caller passes its own line number.
void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "LittlePeople", line); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The watering can, the bucket and the honey jar: drawn in his hands by
// direction and walk frame.
bool IsCarriedInHands(const std::string& object)
{
    // Other tools have walk animations of their own, named "Walk" plus the object, with no
    // separate picture laid over the figure.
    return object == "Vedro" || object == "Leyka" || object == "Honey";
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

LittlePeople::LittlePeople() : PeopleParent("Vurir") { SetUp(); }

LittlePeople::LittlePeople(const GardenXmlNode* element, const std::string& objectName)
    : PeopleParent(element, objectName, 1)
{
    // Defaults first, settings second: in the other order SetUp would wipe what LoadSettings had
    // read.
    SetUp();
    LoadSettings();
}

void LittlePeople::SetUp()
{
    behaviourNumber = 0;
    hiveNumber = -1;
    shearsSoundId = -1;
    startActionTimer = 5.0f;
    // Zero means that no call is pending. Above zero it counts down in Update, and ChooseBehaviour
    // lets him do nothing but wait.
    phoneCallTimer = 0.0f;
    standAnimBase = "Neytral";
    dialogState = 0;
    currentAnim = "Neytral1";
    editorToggle = true;
    personName = "Vurir";
    newPurchases.clear();
    activeObject = true;
    littlePeopleInstance = this;
    watercanParticles.Init(70);
    cloudPuffs[0] = Core::resourceManager.GetTexture("#CloudSmall");
    cloudPuffs[1] = Core::resourceManager.GetTexture("#CloudMiddle");
    cloudPuffs[2] = Core::resourceManager.GetTexture("#CloudBig");
}

LittlePeople::~LittlePeople() { ForgetInstance(littlePeopleInstance, this); }

GardenObject* CreateLittlePeople(const GardenXmlNode* element, const std::string& name)
{
    return new LittlePeople(element, name);
}

// ---- state ------------------------------------------------------------------------------------

std::string LittlePeople::GetState()
{
    // What he holds outranks a dialogue, and a dialogue outranks the behaviour number. The can is
    // reported as "Watercan", while a held box or honey jar gives "Unknown".
    if (!heldObject.empty()) {
        if (heldObject == "Grabli" || heldObject == "Shovel" || heldObject == "Vedro")
            return heldObject;
        if (heldObject == "Leyka")
            return "Watercan";
        return "Unknown";
    }
    if (dialogSide != 0)
        return "Dialog";
    // Indexed by behaviourNumber, so the order is fixed: 13 gives "SelfPhone". Entry 0 only fills
    // its place, since number 0 is answered from the animation further down. A new entry needs the
    // array size and the range check changed together.
    static const char* const kStates[26] = {
        "",       "Watercan", "Shear",  "Sit",        "FeedHen",   "Darts",       "RandomWalking",
        "Stay",   "GoInHouse", "StayWithDog", "TalkWithDog", "FeedDog", "PhoneDialog", "SelfPhone",
        "Stay",   "Tea",      "Milk",   "Grabli",     "Shovel",    "Honey",       "Kreslo",
        "Unknown", "Quest",   "Dialog", "Butterfly",  "Unknown"};
    if (behaviourNumber < 0 || behaviourNumber > 25)
        return "Unknown";
    if (behaviourNumber != 0)
        return kStates[behaviourNumber];
    // With no behaviour number set, the animation whose offset was last used tells what he is
    // doing. Names must match in full, digit included; anything not listed counts as "Stay".
    static const std::pair<const char*, const char*> kByAnimation[] = {
        {"ReadNewspaperSit1", "ReadNewspaper"}, {"ReadNewspaperStay1", "ReadNewspaper"}, {"FeedHen7", "FeedHen"},
        {"Vurir_FeedDog5", "FeedDog"},          {"ShowButterfly1", "Butterly"},          {"Hammock5", "Gamak"},
        {"RockingChair7", "Kreslo"},            {"Dart5", "Darts"},                      {"Shears1", "Shear"},
        {"Shovel1", "Shovel"},                  {"Grabli1", "Grabli"},                   {"Watercan1", "Watercan"},
        {"Watercan7", "Watercan"}};
    for (const auto& entry : kByAnimation)
        if (lastOffsetAnim == entry.first)
            return entry.second;
    return "Stay";
}

bool LittlePeople::CanRunBehaviour(const std::string& behaviour)
{
    const Garden* garden = gardenInstance;
    // Without a ranch each purchase level is 0, so behaviours that need a purchase are refused.
    // "RandomWalking" and "TalkPhone" remain possible, and an unknown name is refused.
    auto level = [garden](int kind) { return garden ? garden->GetPurchaseLevel(kind) : 0; };
    if (behaviour == "Watercan")
        return level(5) >= 1 && garden && garden->GetRainTime() >= 15.0f;
    if (behaviour == "SittingOnObject")
        return level(9) >= 1;
    if (behaviour == "Shears")
        return level(2) >= 1;
    if (behaviour == "RandomWalking")
        return true;
    if (behaviour == "FeedDog")
        return level(4) >= 1;
    if (behaviour == "PlayButterfly")
        return level(5) >= 1 && !butterflyPoints.empty();
    if (behaviour == "TalkPhone")
        return !(garden && garden->IsDesignMode());
    return false;
}

Message LittlePeople::QueryState(const Message& query)
{
    // The ranch reads the names from the answer's text, the scripts from
    // its name: both carry them.
    if (query.is("GetYourObjects"))
        return Message("Leyka Vedro Box Shovel Ball", "Leyka Vedro Box Shovel Ball");
    return Message();
}

void LittlePeople::SaveToXml(TiXmlElement* element)
{
    // Puts the saved bound back before the base class saves, so a bound set for the moment is not
    // what it sees. Saving therefore changes the live object too.
    yBound = savedYBound;
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "littlePeople");
}

std::string LittlePeople::GetPhoneTalkAnim(int index)
{
    static const char* const kTalks[3] = {"PhoneTalkOne", "PhoneTalkTwo", "PhoneTalkTree"};
    if (index >= 0 && index < 3)
        return kTalks[index];
    // A number outside 0 to 2 is reported and gives an empty name, which the caller has to cope
    // with.
    Report("Vurir hasn't such phone talk anim: PhoneTalk" + std::to_string(index), __LINE__);
    return std::string();
}

// ---- behaviour choice ------------------------------------------------------------------------

void LittlePeople::ChooseBehaviour()
{
    // Wait has to queue an action, or this loop would not end while a phone call is pending.
    while (actions.empty()) {
        if (phoneCallTimer > 0.0f) {
            Wait(1.0f);
        } else {
            PeopleParent::ChooseBehaviour();
            // The base choice queues an action, unless he shelters from the
            // rain where he already stands.
            break;
        }
    }
}

// The next pose follows from the one just played, so the name in currentAnim is read throughout
// and replaced only near the end. Held objects are settled first, then poses that carry on by
// themselves, and only what remains is left to the script.
void LittlePeople::StartStandAnim(float time)
{
    stayAnimSpeed = 1.0f;
    std::string base = "Neytral";
    int d = direction;
    if (!heldObject.empty()) {
        if (heldObject == "Box") {
            d = MirrorDirection(direction);
            base = "StayWithBox";
        } else {
            // His held-object poses exist for all eight directions.
            mirrored = false;
            if (heldObject == "Grabli" || heldObject == "Shovel")
                base = heldObject;
            else if (heldObject == "Leyka")
                base = currentAnim == "Watercan1" || currentAnim == "Watercan7" ? "Watercan" : "StayWithObject";
            else if (heldObject == "Vedro" || heldObject == "Honey")
                base = "StayWithObject";
            else
                Report("Vurir can not idle with such object in hand:" + heldObject, __LINE__);
        }
    } else {
        d = MirrorDirection(direction);
        if (FindAnimation(currentAnim)) {
            // "Sit1" played forwards ends in sitting. Played backwards he is getting up, so it
            // falls through to the choices for a free pose below.
            if (currentAnim == "Sitting1" || (currentAnim == "Sit1" && !reversed)) {
                base = "Sitting";
            } else if (currentAnim == "SittingBesedka3") {
                base = "SittingBesedka";
            } else if (currentAnim == "RockingChair7") {
                base = "RockingChair";
                // The rocking chair and the hammock exist in one direction only, so the computed
                // direction and the mirroring are overruled.
                d = 7;
                mirrored = false;
            } else if (currentAnim == "Hammock5") {
                base = "Hammock";
                d = 5;
                mirrored = false;
            } else if (StartsWith(currentAnim, "PhoneTalk")) {
                int k = RandomDraw() * 3 / 32768;
                // Draws again when the talk repeats, except for talk 2, which may follow itself.
                while (k == lastPhoneTalk && k != 2)
                    k = RandomDraw() * 3 / 32768;
                lastPhoneTalk = k;
                base = GetPhoneTalkAnim(k);
            } else if (currentAnim == "Shears1") {
                base = "Shears";
            } else if (currentAnim == "ReadNewspaperSit1") {
                base = "ReadNewspaperSit";
            } else if (currentAnim == "ReadNewspaperStay1") {
                base = "ReadNewspaperStay";
            } else if (StartsWith(currentAnim, "ToNeytralHand")) {
                base = RandomInt(0, 4) < 3 ? "NeytralHand" : "Neytral";
            } else if (!talkQueue.empty() && talkQueue.front().kind == TalkItem::Text) {
                // A text at the head of the talk queue calls for a talking pose; any other kind of
                // item, or an empty queue, gets the ordinary idle pose.
                base = CallLuaStringFunctionWithFloat("VurirGetNameIdleAnimForTalk", time);
            } else {
                base = CallLuaStringFunctionWithFloat("VurirGetNameIdleAnim", time);
            }
        }
    }
    currentAnim = GetAnimName(base, d);
    // Cleared only now, because the "Sit1" test above still needed the old value.
    reversed = false;
    if (Render::StreamingAnimation* animation = FindAnimation(currentAnim)) {
        animation->SetMirrored(mirrored);
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
        animation->SetFrame(0);
        animation->Play(true);
    }
    moveKind = 0;
    // Started only once the former stream has finished, so that repeating the watering pose does
    // not restart the water each time.
    if ((currentAnim == "Watercan1" || currentAnim == "Watercan7") && watercanParticles.IsFinished())
        watercanParticles.Start();
}

// ---- walking ---------------------------------------------------------------------------------

float LittlePeople::WalkRate(int d)
{
    // Gives only values above 0, as SetMoveAnim divides by the result. A missing rate is reported
    // once for each direction and replaced by 1.0.
    if (d >= 0 && static_cast<std::size_t>(d) < walkAnimRates.size() && walkAnimRates[d] > 0.0f)
        return walkAnimRates[d];
    if (reportedRates.insert(d).second)
        Report("No walk rate above 0 for direction " + std::to_string(d) + " of Vurir", __LINE__);
    return 1.0f;
}

void LittlePeople::SetMoveAnim(int moveDirection, float advance)
{
    // Directions 5 to 7 use the rates of their mirror images: 7 takes that of 1, while 4 keeps its
    // own.
    const int d = moveDirection > 4 ? 8 - moveDirection : moveDirection;
    AdvanceWalkAnimations(advance / WalkRate(d));
}

void LittlePeople::AdvanceWalkAnimations(float amount)
{
    std::string base = "Vurir_Walk";
    int count = 5;
    // The in-hand walk is drawn for eight directions without mirroring, the other walks for five.
    // All directions of the set advance together, so that turning doesn't break his step. With
    // "Box" held, the names are "WalkBox0" to "WalkBox4".
    if (IsCarriedInHands(heldObject)) {
        base = "WalkWithObject";
        count = 8;
    } else if (!heldObject.empty()) {
        base = "Walk" + heldObject;
    }
    for (int i = 0; i < count; ++i)
        if (Render::StreamingAnimation* animation = FindAnimation(base + std::to_string(i)))
            animation->Update(amount);
}

void LittlePeople::DrawPlainWalk(int walkDirection)
{
    const int drawn = MirrorDirection(walkDirection);
    const std::string animName = "Vurir_Walk" + std::to_string(drawn);
    // Noted even if the animation turns out to be missing. GetState and the developer overlay read
    // it.
    lastOffsetAnim = animName;
    if (Render::StreamingAnimation* animation = FindAnimation(animName)) {
        if (animation->IsMirrored() != mirrored)
            animation->SetMirrored(mirrored);
        animation->DrawAt(GetAnimOffset(animName, mirrored));
    }
}

void LittlePeople::DrawWalkWithTool(int walkDirection)
{
    const int drawn = MirrorDirection(walkDirection);
    const std::string animName = "Walk" + heldObject + std::to_string(drawn);
    lastOffsetAnim = animName;
    if (Render::StreamingAnimation* animation = FindAnimation(animName)) {
        if (animation->IsMirrored() != mirrored)
            animation->SetMirrored(mirrored);
        animation->DrawAt(GetAnimOffset(animName, false));
    }
}

void LittlePeople::DrawWalkFrame(int walkDirection)
{
    if (!heldObject.empty() && usableObjects.count(heldObject))
        DrawWalkHolding(walkDirection);
    else
        DrawPlainWalk(walkDirection);
}

// ---- the tools in his hands -------------------------------------------------------------------

const UsableObject* LittlePeople::HeldDrawing(int d, int frame)
{
    auto found = usableObjects.find(heldObject);
    if (found == usableObjects.end())
        return nullptr;
    const UsableObject& entry = found->second;
    const std::size_t at = static_cast<std::size_t>(d);
    bool ok = d >= 0 && d <= 7 && at < entry.inHandTextures.size() && entry.inHandTextures[at];
    if (ok && frame < 0)
        ok = at < entry.standOffsets.size();
    else if (ok)
        ok = at < entry.walkOffsets.size() && static_cast<std::size_t>(frame) < entry.walkOffsets[at].size();
    if (!ok) {
        // The key holds only the object's name, so just the first failing direction or frame of
        // each object is reported.
        ReportOnce("hands:" + heldObject, "Vurir has no picture or offset of " + heldObject + " in hand for direction " +
                                              std::to_string(d) + (frame >= 0 ? ", walk frame " + std::to_string(frame)
                                                                              : std::string(", standing")));
        return nullptr;
    }
    return &entry;
}

void LittlePeople::DrawHeldTexture(const UsableObject& entry, int d, const FPoint& p)
{
    // Needs an entry and direction already accepted by HeldDrawing, as nothing is checked here.
    // With p = (10, 5) the picture lands at (-100, -90) from his position.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(p.x, p.y, 0.0f));
    entry.inHandTextures[static_cast<std::size_t>(d)]->Draw(
        IPoint(static_cast<int>(kHandAnchor.x), static_cast<int>(kHandAnchor.y)));
    renderDevice.PopMatrix();
}

void LittlePeople::DrawWalkHolding(int walkDirection)
{
    if (!IsCarriedInHands(heldObject)) {
        DrawWalkWithTool(walkDirection);
        return;
    }
    const std::string animName = "WalkWithObject" + std::to_string(walkDirection);
    lastOffsetAnim = animName;
    const IPoint offset = GetAnimOffset(animName, false);
    Render::StreamingAnimation* animation = FindAnimation(animName);
    // The object's offset must come from the frame being drawn, or the tool would drift out of his
    // hands. Without an animation frame 0 is used.
    const int frame = animation ? animation->GetCurrentFrame() : 0;
    const UsableObject* entry = HeldDrawing(walkDirection, frame);
    FPoint p;
    if (entry)
        p = entry->walkOffsets[static_cast<std::size_t>(walkDirection)][static_cast<std::size_t>(frame)];
    // In directions 5 to 7 the object is drawn before him and so lies behind his figure; in 0 to 4
    // it is drawn after him and lies in front.
    if (entry && walkDirection > 4)
        DrawHeldTexture(*entry, walkDirection, p);
    if (animation) {
        animation->SetMirrored(false);
        animation->DrawAt(offset);
    }
    if (entry && walkDirection <= 4)
        DrawHeldTexture(*entry, walkDirection, p);
}

void LittlePeople::DrawStandHolding()
{
    if (!IsCarriedInHands(heldObject)) {
        ReportOnce("stay:" + heldObject, "Vurir can't stay with object " + heldObject);
        return;
    }
    Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    lastOffsetAnim = currentAnim;
    const IPoint offset = GetAnimOffset(currentAnim, false);
    const int d = direction;
    const UsableObject* entry = HeldDrawing(d, -1);
    FPoint p;
    // The offset sways with the standing animation, so the object moves along with his hands.
    if (entry)
        p = StandHoldingOffset(d, entry->standOffsets[static_cast<std::size_t>(d)]);
    if (entry && d > 4)
        DrawHeldTexture(*entry, d, p);
    if (animation)
        animation->DrawAt(offset);
    if (entry && d <= 4)
        DrawHeldTexture(*entry, d, p);
}

// Adds a small sway to the standing offset. It follows half a sine wave over the animation:
// nothing at frame 0 and the full amount halfway. In direction 2, at frame 10 of 20, the sine is 1
// and the object moves by -0.5 in x; direction 6 moves it by +0.5. Directions 0 and 4 do not sway.
FPoint LittlePeople::StandHoldingOffset(int d, const FPoint& standOffset)
{
    float a = 0.0f, b = 0.0f;
    if (d == 2 || d == 6) {
        a = -0.5f;
    } else if (d % 2 == 1) {
        a = -0.25f;
        b = 0.25f;
    }
    if (d >= 4) {
        a = -a;
        b = -b;
    }
    Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    // A missing or empty animation gives 0 frames, which skips the division and leaves the object
    // still.
    const int frames = animation ? animation->GetFrameCount() : 0;
    const float s = frames > 0 ? std::sin(kPi * static_cast<float>(animation->GetCurrentFrame()) /
                                          static_cast<float>(frames))
                               : 0.0f;
    return FPoint(standOffset.x + s * a, standOffset.y + s * b);
}

void LittlePeople::PlaceUsableObject(GardenObject* object, const std::string& objectName)
{
    // Creates the entry if there is none yet, so the name is known even when no ranch object goes
    // with it.
    UsableObject& entry = usableObjects[objectName];
    entry.object = object;
    if (!object)
        return;
    // The ranch object is put at the place shifted by the figure's anchor: a place of (400, 300)
    // gives (290, 205). The numbers must stay equal to those of kHandAnchor.
    object->x = static_cast<float>(entry.place.x - 110);
    object->y = static_cast<float>(entry.place.y - 95);
}

// Keeps plain pointers to the ranch's objects and does not own them, so it has to run again
// whenever those objects are replaced.
void LittlePeople::LinkObjects(GardenObjectMap& objects, Garden* garden)
{
    for (const char* objectName : kLinkedObjects) {
        auto found = objects.find(objectName);
        if (found != objects.end() && found->second) {
            PlaceUsableObject(found->second, objectName);
        } else {
            // Nothing shows it on the ranch; what moves it checks for that.
            usableObjects[objectName].object = nullptr;
        }
    }
    phoneDialogs.LoadDialogs(garden, "PhoneDialog.xml");
}

// ---- the frame --------------------------------------------------------------------------------

// ---- effects that follow his tool animations ---------------------------------------------------

namespace {

// The current frame over the frame count, in [0, 1].
float Progress(const Render::StreamingAnimation* animation)
{
    if (!animation || animation->GetFrameCount() <= 0)
        return 0.0f;
    // Frame 5 of 20 gives 0.25. The last frame, 19, gives 0.95, so effects led by this value stop
    // a little short of their path's end.
    const float p = static_cast<float>(animation->GetCurrentFrame()) / static_cast<float>(animation->GetFrameCount());
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

} // namespace

bool LittlePeople::PathUsable(std::size_t keys, const char* what)
{
    // One point gives no stretch to move along. The caller skips its effect for this draw, and
    // each named path is reported once.
    if (keys >= 2)
        return true;
    ReportOnce(std::string("path:") + what, std::string("Vurir's ") + what + " needs two points at least");
    return false;
}

// Places the effect before restarting it. The effect belongs to frontEffects and may vanish when
// it ends, so whoever keeps the pointer must ask Holds before using it again. Null means there is
// no such effect.
ParticleEffect* LittlePeople::StartFrontEffect(const std::string& effectName, const FPoint& at)
{
    ParticleEffect* effect = frontEffects.AddEffect(effectName);
    if (!effect)
        return nullptr;
    effect->SetPosition(at);
    effect->Reset();
    return effect;
}

void LittlePeople::UpdateWatercanStream()
{
    const bool right = currentAnim == "Watercan1";
    if (!right && currentAnim != "Watercan7") {
        watercanParticles.StopSound();
        return;
    }
    const HermitePath& stream = right ? watercanPath : watercanPathMirror;
    if (!PathUsable(stream.keyCount(), right ? "WatercanPath" : "WatercanPathMirror") ||
        !PathUsable(streamAngle.keyCount(), "stream angle"))
        return;
    const float p = Progress(FindAnimation(currentAnim));
    const IPoint o = GetAnimOffset(currentAnim, mirrored);
    const Vector3 q = stream.GetPoint(p);
    // The key frames are in degrees, the emitter takes radians. The mirrored pose adds a quarter
    // turn: 90 degrees become about 1.57, and 3.14 after the addition.
    float angle = streamAngle.getGlobalFrame(p) * kPi / 180.0f;
    if (!right)
        angle += kPi * 0.5f;
    // In coordinates relative to him, because Draw shows the water inside his translation. The
    // front effects below use ranch coordinates instead.
    watercanParticles.SetEmitter(Vector3(q.x + static_cast<float>(o.x), q.y + static_cast<float>(o.y), 0.0f), angle);
}

void LittlePeople::UpdateShearsEffect()
{
    if (currentAnim != "Shears1") {
        if (shearsEffect)
            StopShearsEffect();
        return;
    }
    if (!PathUsable(shearsEffectPath.keyCount(), "MoveEffect path of the shears"))
        return;
    auto place = [this](float t) {
        const Vector3 q = shearsEffectPath.GetPoint(t);
        // Mirrored, the path runs to his other side: with x = 400 and a path point of 30 the
        // effect is at 370 instead of 430.
        return FPoint(mirrored ? x - q.x : x + q.x, y + q.y);
    };
    // Holds is asked before the pointer is used, since the effect list may already have dropped
    // it. The code below then starts a new one in the same call.
    if (shearsEffect && !frontEffects.Holds(shearsEffect)) {
        // It ended by itself: its sound goes with it.
        if (shearsSoundId != -1)
            gameSounds().FadeSampleTo(shearsSoundId, 0.4f, 0.0f);
        shearsSoundId = -1;
        shearsEffect = nullptr;
    }
    if (!shearsEffect) {
        shearsEffect = frontEffects.AddEffect("Shears1");
        // Without an effect no sound is started either, which keeps the two paired. The next draw
        // tries again.
        if (!shearsEffect)
            return;
        shearsSoundId = gameSounds().PlaySample("Shears", true);
        gameSounds().FadeSampleTo(shearsSoundId, 0.4f, 1.0f);
        shearsEffect->SetPosition(place(0.0f));
        shearsEffect->Reset();
    }
    shearsEffect->SetPosition(place(Progress(FindAnimation(currentAnim))));
}

void LittlePeople::UpdateShovelEffect()
{
    if (currentAnim != "Shovel1")
        return;
    Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    // The sound and the flying earth belong to frame 4. It can stay current for several draws, so
    // digLatch lets them start once; the next other frame opens the latch again.
    if (!animation || animation->GetCurrentFrame() != 4) {
        digLatch = false;
        return;
    }
    if (digLatch)
        return;
    digLatch = true;
    gameSounds().PlaySample("Shovel" + std::to_string(RandomInt(1, 4)), false);
    // Each side has its own effect and starting point: mirrored it lies at x + 47, y - 20,
    // otherwise at x - 35, y - 15.
    if (mirrored)
        StartFrontEffect("Shovel7", FPoint(x + 157.0f - 110.0f, y + 75.0f - 95.0f));
    else
        StartFrontEffect("Shovel1", FPoint(x + 75.0f - 110.0f, y + 80.0f - 95.0f));
}

void LittlePeople::UpdateFeedHenEffect()
{
    // Finish may be called only on an effect the list still holds; the lambda clears the pointer
    // in either case.
    const bool running = henFeedEffect && frontEffects.Holds(henFeedEffect);
    auto finish = [this, running] {
        if (running)
            henFeedEffect->Finish();
        henFeedEffect = nullptr;
    };
    if (currentAnim != "FeedHen7") {
        finish();
        return;
    }
    auto found = henFeedPaths.find("FeedHen7");
    if (found == henFeedPaths.end() || !PathUsable(found->second.keyCount(), "FeedHen7 path")) {
        finish();
        return;
    }
    const SplinePath<FPoint>& path = found->second;
    Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    const int f = animation ? animation->GetCurrentFrame() : 0;
    auto place = [this, &path](float t) {
        FPoint q = path.getGlobalFrame(t);
        // Mirrors the path about the anchor, 110 being half of 220. A point at 150 becomes 70,
        // which puts the grain at x - 40 instead of x + 40.
        if (mirrored)
            q.x = 220.0f - q.x;
        return FPoint(x + q.x - 110.0f, y + q.y - 95.0f);
    };
    // The grain starts on frame 7 exactly. If that frame is never drawn, no later frame starts it,
    // and this round of the animation goes without.
    if (f == 7) {
        if (!running)
            henFeedEffect = StartFrontEffect("FeedHen", place(0.0f));
    } else if (f <= 25 && running) {
        // A short animation may wrap below frame 7 while the grain flies.
        henFeedEffect->SetPosition(place(f < 7 ? 0.0f : static_cast<float>(f - 7) / 25.0f));
    } else {
        finish();
    }
}

// Ends the hen-feeding effect as well, despite its name. The shears' sound is faded out even when
// the effect itself has already gone from the list.
void LittlePeople::StopShearsEffect()
{
    if (shearsEffect) {
        if (shearsSoundId == -1) {
            Report("Shears Effect create, but no Sound", __LINE__);
        } else {
            gameSounds().FadeSampleTo(shearsSoundId, 0.4f, 0.0f);
            shearsSoundId = -1;
        }
        if (frontEffects.Holds(shearsEffect))
            shearsEffect->Finish();
        shearsEffect = nullptr;
    }
    if (henFeedEffect && frontEffects.Holds(henFeedEffect))
        henFeedEffect->Finish();
    henFeedEffect = nullptr;
}

void LittlePeople::Draw()
{
    // While the path map is edited he is not drawn; DrawOverlay draws the editor.
    if (pathMapEditor)
        return;
    if (specialAnimActive) {
        DrawSpecialAnimation();
        return;
    }
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    backEffects.Draw();
    if (walking) {
        DrawBody();
    } else if (moveKind == 0 || moveKind == 1) {
        // Compares the name without its direction digit, so "StayWithObject3" matches and
        // "StayWithBox1" does not. The length test keeps size() - 1 from leaving an empty name.
        if (currentAnim.size() > 1 && currentAnim.compare(0, currentAnim.size() - 1, "StayWithObject") == 0)
            DrawStandHolding();
        else
            UpdateAnimOffset();
        // These follow the frame just shown, so they run from Draw and not from Update. Each
        // checks currentAnim itself and stops or skips its own effect when another pose is
        // playing.
        UpdateWatercanStream();
        UpdateShearsEffect();
        UpdateShovelEffect();
        UpdateFeedHenEffect();
    }
    watercanParticles.Draw();
    renderDevice.PopMatrix();
    // Drawn after the translation is undone, because these effects are placed with his x and y
    // already added. Inside it they would be shifted twice.
    frontEffects.Draw();
    if (faded)
        PopAlpha();
}

void LittlePeople::PlayFrameSounds()
{
    Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    if (!animation)
        return;
    const int frame = animation->GetCurrentFrame();
    std::string sound;
    bool listed = true;
    bool onFrame = false;
    if (currentAnim == "Grabli1") {
        onFrame = frame == 1;
        sound = "Grabli";
    } else if (currentAnim == "Hlopaet1" || currentAnim == "Hlopaet2") {
        onFrame = frame == 1;
        sound = "Hlopaet";
    } else if (currentAnim == "TakeNewspaperSit1" || currentAnim == "TakeNewspaperStay1") {
        // Played backwards, the animation starts at its end, so the sound belongs to the last
        // frame: 11 of 12 instead of 1.
        onFrame = reversed ? frame == animation->GetFrameCount() - 1 : frame == 1;
        sound = reversed ? "Newspaper2" : "Newspaper1";
    } else if (currentAnim == "RockingChair7") {
        // Two creaks in each swing. The frames between them open the latch, so the second can
        // sound.
        onFrame = frame == 1 || frame == 14;
        sound = "Kreslo";
    } else {
        listed = false;
    }
    // Animations without a sound leave the latch as it is; only a listed one on another frame
    // opens it.
    if (!listed)
        return;
    if (!onFrame) {
        soundLatch = false;
        return;
    }
    // A frame lasts longer than one update, and without the latch the sound would start again on
    // each of them.
    if (soundLatch)
        return;
    soundLatch = true;
    if (sound == "Kreslo")
        sound += std::to_string(RandomInt(1, 4));
    gameSounds().PlaySample(sound, false);
}

void LittlePeople::Update(float dt)
{
    // Fully transparent, he is frozen, and a pending phone call waits with him.
    if (alpha == 0.0f)
        return;
    // The ranch may be shown while the program still loads its scripts on
    // the loader thread; his behaviour choice calls them, so he waits.
    if (Core::application && Core::application->loading)
        return;
    PeopleParent::Update(dt);
    // The outer test makes the call start once, on the update that brings the timer down to 0 or
    // below. Later updates find it spent.
    if (phoneCallTimer > 0.0f) {
        phoneCallTimer -= dt;
        if (phoneCallTimer <= 0.0f)
            StartPhoneCall();
    }
    startActionTimer += dt;
    watercanParticles.Update(dt);
    phoneDialogs.Update(dt);
    // The sounds go with standing animations; on a walk currentAnim may still name the last pose.
    if (!walking)
        PlayFrameSounds();
}

void LittlePeople::DrawOverlay()
{
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    overlayEffects.Draw();
    DrawTextBubble();
    DrawThoughtCloud();
    phoneDialogs.Draw();
    if (faded)
        PopAlpha();
    // Drawn after PopAlpha, so the editor stays fully visible even when he is faded.
    if (devMode && pathMapEditor) {
        DrawPathMapEditor();
        DrawPath();
    }
    if (!devMode || !gameInfo.getGlobalBool("DevMode", false))
        return;
    const IPoint mouse = Core::InputState::GetMousePos();
    const IPoint index = FindNearestCell(mouse);
    const PathCell* cell = GetCell(index);
    // With no cell near the mouse the whole column is left out, as most of its lines read the
    // cell.
    if (!cell)
        return;
    SetCurrentFont("arial");
    const int width = renderDevice.GetScreenWidth();
    const int left = width - 250;
    // A line longer than the column (a long animation name) moves left so
    // that it ends inside the window.
    auto line = [width](int px, int py, const std::string& text) {
        // In a window 1024 wide the column starts at 774. A text 300 wide would run over the edge,
        // so it starts at 1024 - 300 - 4 = 720 instead.
        PrintText(std::min(px, width - GetStringWidth(text, "arial") - 4), py, text, 1.0f, 0, false);
    };
    line(left, 190, "Near web vertex:" + std::to_string(index.x) + " " + std::to_string(index.y));
    line(left, 175, "Near web point: " + std::to_string(cell->x) + " " + std::to_string(cell->y + cell->h));
    line(left, 160, std::string("is transparent: ") + (cell->open ? "true" : "false"));
    line(left, 145, "Height web: " + std::to_string(cell->h));
    line(left, 130, "CurrentAnim: " + lastOffsetAnim);
    line(left, 115, "mouse_move: " + std::to_string(mouse.x) + " " + std::to_string(mouse.y));
    line(left, 100, "yBound = " + std::to_string(cell->yBound));
    line(20, 100, GetUsedMemory());
    line(20, 200, std::to_string(MM::Manager::Instance()->GetMemoryUsage()));
    line(20, 150, "curState = " + GetState());
}

// ---- the memory text ------------------------------------------------------------------------------

std::string FormatUsedMemory(std::uint64_t bytes)
{
    char text[64];
    // Whole megabytes, then the remaining kilobytes padded to three digits: 2102272 bytes give
    // "Used memory: 2 005K". The remainder can reach 1023 and then takes four digits.
    std::snprintf(text, sizeof text, "Used memory: %llu %03llu", static_cast<unsigned long long>(bytes / 1048576),
                  static_cast<unsigned long long>(bytes / 1024 % 1024));
    return std::string(text) + "K";
}

std::string GetUsedMemory()
{
    return FormatUsedMemory(workingSetSource ? workingSetSource() : Platform::WorkingSetBytes());
}

// The source replaces the platform's reading until it is set again; null brings the platform's
// back.
void SetWorkingSetSource(WorkingSetSource source) { workingSetSource = source; }
