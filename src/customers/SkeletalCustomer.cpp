/*
 * Runs one bone-animated figure by a queue of actions: walks, stands and counted animations, with
 * messages hung on them that fire when an action ends. Load builds the skeleton and the weighted
 * animation lists, then SetBasketKind resets the figure for a visit, and from then on Update works
 * on the front action. When the queue runs empty, PlanNext refills it according to the mode, what
 * is in hand and how goods are carried; fired messages come back through AcceptMessage and may
 * queue more. The fields vegetableInHand, finishRun, payState and leaveAnimation are shared by
 * these steps and steer them. Drawing and hit tests use one mirrored, scaled frame placed at
 * position.
 */
#include "customers/SkeletalCustomer.h"

#include "base/CrashReport.h"
#include "customers/CustomerTable.h"
#include "customers/CustomersWidget.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "customers/SkeletalAnimation.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

typedef rapidxml::xml_node<char> XmlNode;

const char* kStand = "STATE_STAND";
const char* kFinish = "STATE_FINISH";
const float kPi = 3.1415927f;

// Accepts a null node and answers null, so lookups can be chained through elements that may be
// absent. The text belongs to the parsed document, which is why callers that keep it copy it into
// a std::string.
const char* AttributeText(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

// The fallback is returned for a missing node, a missing attribute and text that does not scan as
// an integer.
int IntOf(const XmlNode* node, const char* name, int fallback)
{
    int value = 0;
    const char* text = AttributeText(node, name);
    return text != nullptr && Core::ScanInt(text, value) ? value : fallback;
}

// Scales one draw by 1/32768: a draw of 16384 gives 0.5.
float Draw01()
{
    return RandomDraw() / 32768.0f;
}

// Fills the map from "State" or "Action" elements: key to (name, weight).
void ReadAnimLists(const XmlNode* parent, const char* childName, std::map<std::string, SkeletalCustomer::AnimList>& map)
{
    if (parent == nullptr)
        return;
    for (const XmlNode* entry = parent->first_node(childName); entry; entry = entry->next_sibling(childName)) {
        const char* key = AttributeText(entry, "name");
        SkeletalCustomer::AnimList list;
        for (const XmlNode* anim = entry->first_node("anim"); anim; anim = anim->next_sibling("anim")) {
            const char* name = AttributeText(anim, "name");
            // A missing weight counts as 1 and a negative one as 0, so the running sum in
            // GetRandomAnim cannot step backwards.
            int weight = std::max(0, IntOf(anim, "probability", 1));
            list.push_back(std::make_pair(std::string(name ? name : ""), weight));
        }
        // States and actions share one map, so a later element with the same name replaces the
        // earlier list.
        map[key ? key : ""] = list;
    }
}

// Stops at the first missing name, logs it and returns false. Handlers call this before they
// change anything, so an incomplete message leaves the figure as it was.
bool RequireVariables(const Message& message, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (!message.getVariables().findName(name)) {
            appLog.WriteError("SkeletalCustomer", "message \"" + message.getPublisher() + "\" lacks \"" + name +
                       "\"; ignored");
            return false;
        }
    }
    return true;
}

} // namespace

// ---- eyes -----------------------------------------------------------------------------------------

void EyeBlink::Update(float dt)
{
    // State 0 is the pause between blinks and state 2 the blink itself. The countdown runs only
    // once closingAlpha has faded to zero, so a blink cannot start on top of that fade.
    if (state == 0 && closingAlpha == 0.0f) {
        timer -= dt;
        if (timer < 0.0f) {
            timer = RandomFloat(1.0f, 5.0f);
            state = 2;
        }
    }
    if (state == 2) {
        // At 3 per second a blink lasts about a third of a second before the state falls back to
        // the pause.
        progress += 3.0f * dt;
        if (progress > 1.0f) {
            state = 0;
            progress = 0.0f;
        }
    }
    if (state == 0)
        closingAlpha = std::max(0.0f, closingAlpha - dt);
}

// Draws the lid picture in the frame the caller has set up, with its strength taken from the
// running blink or, outside a blink, from closingAlpha.
void EyeBlink::Draw()
{
    if (texture == nullptr)
        return;
    // Half a sine wave closes and opens the lid: progress 0.5 gives sin(pi/2) = 1, the lid at full
    // strength, while 0 and 1 give practically nothing.
    float alpha = state == 2 ? std::sin(std::min(1.0f, std::max(0.0f, progress)) * kPi) : closingAlpha;
    if (alpha <= 0.0f)
        return;
    Color saved = renderDevice.GetColor();
    // The lid's alpha multiplies the alpha already set on the device, so a colour chosen by the
    // caller still counts. The saved colour goes back afterwards, or later pictures would inherit
    // the faded one.
    renderDevice.SetColor(Color(saved.red, saved.green, saved.blue, int(saved.alpha * alpha)));
    texture->Draw(IPoint(0, 0));
    renderDevice.SetColor(saved);
}

// ---- the figure -----------------------------------------------------------------------------------

SkeletalCustomer::SkeletalCustomer()
{
    wheelTexture = Core::resourceManager.GetTexture("c_waggon_ring");
}

SkeletalCustomer::~SkeletalCustomer() = default;

// The set remembers texts already reported, so a fault that recurs on each update is reported once
// per visit; SetBasketKind empties the set.
void SkeletalCustomer::Report(const std::string& text)
{
    if (reported.insert(text).second)
        ReportAssertion("Assertion failed", text, "SkeletalCustomer", 0);
}

// A script callback, when set, takes the message in place of the Lua function.
void SkeletalCustomer::SendScript(const std::string& name, Message message)
{
    (void)name;
    if (script)
        script(message);
    else
        CallLuaFunctionWithMessage("CustomersMatch3Logic", message);
}

// A figure without an owner counts as being in normal mode, while FinishPileMode answers false for
// it, so it follows the ordinary visit.
bool SkeletalCustomer::NormalMode() const
{
    return owner == nullptr || owner->IsNormalMode();
}

bool SkeletalCustomer::FinishPileMode() const
{
    return owner != nullptr && owner->IsFinishPileMode();
}

VegetableContainer* SkeletalCustomer::Table() const
{
    return owner != nullptr ? owner->GetTable() : nullptr;
}

const std::string& SkeletalCustomer::OwnerName() const
{
    // The static empty string gives the returned reference something that outlives the call when
    // there is no owner.
    static const std::string none;
    return owner != nullptr ? owner->GetName() : none;
}

// Drawing and both point conversions take the scale from here; a different value in one of them
// would make clicks miss the drawn figure.
float SkeletalCustomer::Scale() const
{
    return OwnerName() == "waggon" ? 0.9f : 0.7f;
}

float SkeletalCustomer::MirrorX() const
{
    // The middle of the root picture, in whole pixels.
    return skeleton ? float(skeleton->GetRootWidth() / 2) : 0.0f;
}

Bone* SkeletalCustomer::FindBone(const std::string& name) const
{
    return skeleton ? skeleton->FindBone(name) : nullptr;
}

// Reads the plain settings and the basket first, then the skeleton, then the lists that name its
// animations. If the skeleton file fails, the method returns with no skeleton, empty lists and no
// eye texture, and the other methods test for the missing skeleton.
void SkeletalCustomer::Load(const XmlNode* customer, const XmlNode* basketElement, Customer* newOwner)
{
    owner = newOwner;
    wheelReferenceX = 0.0f;
    wheelAngle = 0.0f;

    const char* inHand = AttributeText(customer, "tableInHand");
    tableInHand = inHand != nullptr && std::string(inHand) == "true";
    const char* scale = AttributeText(customer, "walk_home_scale");
    walkHomeScale = 0.0f;
    // The negated comparison also turns away a value that is not a number, which a plain test for
    // zero or less would let through.
    if (scale == nullptr || !Core::ScanFloat(scale, walkHomeScale) || !(walkHomeScale > 0.0f)) {
        appLog.WriteError("SkeletalCustomer", "\"walk_home_scale\" missing or not positive; 1 is taken");
        walkHomeScale = 1.0f;
    }
    finishGetOffset = IntOf(customer, "finish_get_offset", 230);
    const char* name = AttributeText(customer, "customerName");
    customerName = name ? name : "";
    const XmlNode* shift = customer ? customer->first_node("shiftToTake") : nullptr;
    takeShift = IPoint(IntOf(shift, "x", 0), IntOf(shift, "y", 0));

    basket.Load(basketElement);
    const XmlNode* fly = basketElement ? basketElement->first_node("fly_point") : nullptr;
    flyPoint = FPoint(float(IntOf(fly, "x", 0)), float(IntOf(fly, "y", 0)));

    // The old figure goes before the new file is tried, so a failed load cannot leave the previous
    // skeleton paired with the new settings.
    skeleton.reset();
    animations.clear();
    eyeBlink.texture = nullptr;
    const XmlNode* skeletonNode = customer ? customer->first_node("SkeletalAnimation") : nullptr;
    const char* path = AttributeText(skeletonNode, "path");
    std::string file = path ? path : "";
    SkeletonDocument document;
    if (file.empty() || !document.LoadFile(file) || document.Root() == nullptr) {
        ReportAssertion("Assertion failed", "File " + file + " not found!", "SkeletalCustomer", 0);
        return;
    }
    skeleton.reset(new SkeletalAnimation());
    skeleton->Load(document.Root());

    // The customer element cannot be null here, because a file path was read from one of its
    // children.
    ReadAnimLists(customer->first_node("States"), "State", animations);
    ReadAnimLists(customer->first_node("Actions"), "Action", animations);

    const XmlNode* textures = customer->first_node("Textures");
    const XmlNode* eye = textures ? textures->first_node("eyeTexture") : nullptr;
    const char* eyeId = AttributeText(eye, "textureId");
    std::string eyeName = eyeId ? eyeId : "";
    eyeBlink.texture = eyeName.empty() ? nullptr : Core::resourceManager.GetTexture(eyeName);
}

bool SkeletalCustomer::KnowsAnimation(const std::string& name) const
{
    return skeleton && skeleton->HasAnimationNamed(name);
}

// Draws a name by weight; an empty argument means the current state. With weights 1 and 3 the
// total is 4, and a draw of 0.5 gives r = 2: the first entry covers 0 to 1, the second 1 to 4, so
// the second is taken. An unknown key or empty list is reported and gives an empty name, which
// PlayAnimation ignores.
std::string SkeletalCustomer::GetRandomAnim(const std::string& wanted)
{
    std::string key = wanted.empty() ? state : wanted;
    // A figure carrying a basket (kind 0) stands with its own set of animations, so callers can
    // ask for the plain stand state without checking the kind.
    if (key == kStand && basketKind == 0)
        key = "STATE_STAND_BUSKET";
    auto found = animations.find(key);
    if (found == animations.end() || found->second.empty()) {
        Report("state " + key + "have not any anim");
        Report("Not found rand anim with state " + key);
        return std::string();
    }
    const AnimList& list = found->second;
    int total = 0;
    for (const auto& entry : list)
        total += entry.second;
    float r = Draw01() * float(total);
    int sum = 0;
    for (const auto& entry : list) {
        int low = sum;
        sum += entry.second;
        if (float(low) <= r && r < float(sum))
            return entry.first;
    }
    // Reached when the weights add up to zero: r is then 0 and no entry has a range that holds it,
    // so the first name serves.
    Report("Not found rand anim with state " + key);
    return list.front().first;
}

// Settles the walking animation for the visit. The result stays in walkAnimation until
// SetBasketKind clears it, so a drawn gait does not change between two walks.
void SkeletalCustomer::ChooseWalkAnim()
{
    if (basketKind == 0)
        walkAnimation = "hodbaBusket";
    else if (basketKind == 1)
        walkAnimation = "hodbaRukzak";
    else
        walkAnimation = GetRandomAnim("STATE_GOIN");
}

// The same for walks with something in hand. The basket and backpack kinds come first, so the
// choice by vegetable id applies only to a figure with free hands.
void SkeletalCustomer::ChooseLeaveAnim()
{
    if (basketKind == 0)
        leaveAnimation = "hodbaBusket";
    else if (basketKind == 1)
        leaveAnimation = "hodbaRukzak";
    else if ((vegetableInHand == 11 || vegetableInHand == 15) && KnowsAnimation("hodbaMilk"))
        leaveAnimation = "hodbaMilk";
    else
        leaveAnimation = GetRandomAnim("STATE_GO_OUT");
}

// Puts a bone under program control, undone by EndBoneProgram, which brings back the bone's first
// picture. Bones the skeleton lacks are skipped, so one list of names serves differing figures.
void SkeletalCustomer::StartBoneProgram(const std::string& name)
{
    if (Bone* bone = FindBone(name)) {
        bone->ProgrammableCommand(Message("Start Programmable Animation"));
        bone->ShowTexture(std::string());
    }
}

void SkeletalCustomer::EndBoneProgram(const std::string& name)
{
    if (Bone* bone = FindBone(name)) {
        bone->ProgrammableCommand(Message("End Programmable Animation"));
        bone->RestoreFirstPicture();
    }
}

// Starts a visit: clears what the last one left, then chooses basketKind, where 0 is a basket, 1 a
// backpack and 2 neither. Load must have run before, since the bones and customerName are used
// here.
void SkeletalCustomer::SetBasketKind()
{
    reported.clear();
    wheelAngle = 0.0f;
    soundLatch = true;
    loopSoundId = -1;
    state = "STATE_WAIT";
    position = FPoint(1100.0f, 20.0f);
    vegetableInHand = -1;
    walkAnimation.clear();
    leaveAnimation.clear();
    runProgress = 0.0f;
    runRate = 0.125f;
    basketKind = 2;
    swingAmplitude = 1.0f;
    takeCounter = 0;
    firstTimeNothingWanted = true;
    finishRun = 0;
    finishPile = -1;
    payState = 0;
    shoulderBone = nullptr;

    // Bones still under program control from the last visit get their first pictures back before
    // the choice below takes some of them over again.
    for (const char* bone : {"vegetable", "vegetable1", "vegetable2", "busket1", "busket", "backpackback",
                             "backpackfront", "straps"})
        EndBoneProgram(bone);

    finishRun = FinishPileMode() ? 1 : 0;

    bool normal = NormalMode();
    VegetableContainer* table = Table();
    bool fewOnTable = table != nullptr && table->MaxAvailable() <= 3;
    // Outside normal mode, or when no more than 3 are available on the table and this is not a
    // finish run, the figure comes with empty hands.
    if (!normal || (fewOnTable && finishRun != 1)) {
        basketKind = 2;
    } else {
        bool withBasket = owner != nullptr && owner->HasBasket();
        bool withBackpack = owner != nullptr && owner->HasBackpack();
        if (withBasket && withBackpack)
            basketKind = RandomInt(0, 10) < 5 ? 1 : 0;
        else if (withBasket)
            basketKind = 0;
        else
            basketKind = withBackpack ? 1 : 2;
        // In normal mode a finish run needs a basket to sweep a pile into; without one it becomes
        // an ordinary visit.
        if (finishRun == 1) {
            if (withBasket)
                basketKind = 0;
            else
                finishRun = 0;
        }
    }

    if (!normal) {
        if (OwnerName() == "lorry")
            loopSoundId = gameSounds().PlaySample("match3_truck", true);
        position.y = OwnerName() == "waggon" ? -80.0f : 0.0f;
        // Taking the start position as reference makes the first wheel step zero instead of a turn
        // for the whole jump to x 1100.
        wheelReferenceX = position.x;
    }

    // Must come before the new visitId below: reservations on the table are released by id, and
    // those of the old visit could not be found under the new one.
    TrimQueue();

    if (normal) {
        for (const char* bone : {"vegetable", "vegetable1", "vegetable2", "busket1", "busket"})
            StartBoneProgram(bone);
        // With a backpack (kind 1) these three bones keep the first pictures restored above.
        if (basketKind != 1) {
            for (const char* bone : {"backpackback", "backpackfront", "straps"})
                StartBoneProgram(bone);
        }
    }

    // The id under which this visit reserves vegetables: a draw of 0.5 gives int(4499.5) + 1000 =
    // 5499, appended to the customer name after an underscore.
    visitId = customerName + "_" + std::to_string(int(Draw01() * 8999.0f) + 1000);
    counter.reset(new CollectorCounter());
    // The x left of which PayCheck lets the figure pay, from 200 upwards: a draw of 0.25 gives
    // 250.
    payX = Draw01() * 200.0f + 200.0f;

    if (finishRun == 1) {
        leaveAnimation = "hodbaBusket";
        runProgress = 0.0f;
        runRate = 0.125f;
    }

    payState = 0;
    shoulderBone = nullptr;
    moneySent = false;
    basket.Clear();
    queue.clear();
    if (normal && table != nullptr)
        table->UnbindAll(visitId);
}

// An empty name leaves the running animation alone. Without blend the animation starts over at
// once, which is how the action loop repeats one that has finished.
void SkeletalCustomer::PlayAnimation(const std::string& name, bool blend)
{
    if (!skeleton || name.empty())
        return;
    // A blend needs an animation to come from; the first one starts at once.
    if (blend && skeleton->HasAnimation()) {
        skeleton->SetNextAnimation(name);
    } else {
        skeleton->SetAnimation(name);
        skeleton->Resume();
    }
}

// The state is stored even when there is no skeleton or no animation for it, because Update, Draw
// and PlanNext read it.
void SkeletalCustomer::SetState(const std::string& name)
{
    state = name;
    if (!skeleton)
        return;
    std::string animation = GetRandomAnim(state);
    if (animation.empty())
        return;
    if (skeleton->HasAnimation()) {
        skeleton->SetNextAnimationIfExists(animation);
    } else {
        skeleton->SetAnimation(animation);
        skeleton->Resume();
    }
}

void SkeletalCustomer::Update(float dt)
{
    // Counts down before the test for the finished state, so the click pause runs on after the
    // visit has ended.
    clickCooldown -= dt;
    if (state == kFinish)
        return;
    basket.Update(dt);
    UpdateActions(dt);
    eyeBlink.Update(dt);
    // Read after the actions have moved the skeleton, so the depth matches the pose about to be
    // drawn. DrawLoad uses the same bone and the same limit of 50.
    Bone* shoulder = FindBone("plecho");
    float v = shoulder ? shoulder->GetYBound() : 0.0f;
    if (owner != nullptr)
        owner->SetDepth(v > 50.0f);
}

// ---- drawing ----------------------------------------------------------------------------------------

FPoint SkeletalCustomer::SkeletonToScreen(const FPoint& point) const
{
    // Mirrors about MirrorX, then scales and moves. With scale 0.7, MirrorX 100 and position (300,
    // 20), the point (60, 50) lands on (300 + 0.7 * 40, 20 + 35) = (328, 55).
    float s = Scale();
    return FPoint(position.x + s * (MirrorX() - point.x), position.y + s * point.y);
}

// The exact inverse of SkeletonToScreen: with the same figures, (328, 55) gives -28 / 0.7 + 100 =
// 60 and 35 / 0.7 = 50. Change both together, along with PushDrawTransform.
FPoint SkeletalCustomer::ScreenToSkeleton(const FPoint& screen) const
{
    float s = Scale();
    return FPoint(-(screen.x - position.x) / s + MirrorX(), (screen.y - position.y) / s);
}

// An unknown bone gives a point far off to the upper left rather than an error, so callers need no
// test of their own.
FPoint SkeletalCustomer::GetBoneScreenPosition(const std::string& name, const FPoint& point) const
{
    Bone* bone = FindBone(name);
    if (bone == nullptr)
        return FPoint(-2000.0f, -2000.0f);
    return SkeletonToScreen(bone->LocalToSkeleton(point));
}

// The matrix form of SkeletonToScreen. Points meet the steps from last to first: mirrored, shifted
// by MirrorX, scaled, then moved. One matrix is pushed for all four steps, so PopDrawTransform
// pops one.
void SkeletalCustomer::PushDrawTransform()
{
    float s = Scale();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    renderDevice.Scale(s, s, 1.0f);
    renderDevice.Translate(Vector3(MirrorX(), 0.0f, 0.0f));
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
}

void SkeletalCustomer::PopDrawTransform()
{
    renderDevice.PopMatrix();
}

// Runs the drawing code under the bone's transform. Testing for the bone first keeps push and pop
// paired and also covers a missing skeleton, for which FindBone returns null.
void SkeletalCustomer::InBoneFrame(const std::string& bone, const std::function<void()>& draw)
{
    if (FindBone(bone) == nullptr)
        return;
    skeleton->PushBoneTransform(bone, false);
    draw();
    skeleton->PopBoneTransform(bone);
}

// Draws back to front, so the order of the blocks decides what covers what: group Third and the
// counter sign, group First, the collected goods, the basket, group Second and finally the eyes.
void SkeletalCustomer::Draw()
{
    if (state == kFinish || !skeleton)
        return;
    bool normal = NormalMode();
    bool counting = !normal && counter && counter->IsEnabled();

    PushDrawTransform();
    if (counting) {
        skeleton->DrawGroup("Third");
        if (tableInHand)
            InBoneFrame("tablichka", [this] { counter->Draw(true); });
    }
    skeleton->DrawGroup("First");
    PopDrawTransform();

    if (counting) {
        CustomerPile* flights = owner != nullptr ? owner->GetFlights() : nullptr;
        // Goods in flight get the figure's position but neither its scale nor its mirroring, so
        // this block stands outside PushDrawTransform.
        if (flights != nullptr) {
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
            flights->DrawFlying();
            renderDevice.PopMatrix();
        }
        PushDrawTransform();
        InBoneFrame("lorry2", [this, flights] {
            // The negative inverse scale cancels both the mirroring and the shrinking of the
            // figure: 0.9 * (1 / 0.9) = 1. Landed goods and the counter follow the bone, yet
            // appear unmirrored and in their own size.
            float s = 1.0f / Scale();
            renderDevice.PushMatrix();
            renderDevice.Scale(-s, s, s);
            if (flights != nullptr)
                flights->DrawLanded();
            if (!tableInHand)
                counter->Draw(false);
            renderDevice.PopMatrix();
        });
        PopDrawTransform();
    }

    PushDrawTransform();
    // Drawn before group Second, so the parts in that group cover the basket.
    if (basketKind == 0 && normal)
        InBoneFrame("busket1", [this] {
            basket.DrawBack();
            basket.DrawFront();
        });
    skeleton->DrawGroup("Second");
    if (normal)
        InBoneFrame("head", [this] { eyeBlink.Draw(); });
    PopDrawTransform();
}

void SkeletalCustomer::DrawLoad()
{
    if (state == kFinish)
        return;
    bool waggon = OwnerName() == "waggon";
    if (waggon) {
        float w2 = wheelTexture ? float(wheelTexture->GetBitmapRect().width) : 0.0f;
        if (w2 > 0.0f) {
            // Treats the distance moved as a chord of the wheel. A wheel 100 wide that moves 10 to
            // the left gives d = 10 * 0.5 / 50 = 0.1, and 2 * asin(0.1) is about 11.5 degrees,
            // taken off wheelAngle. The clamp keeps asin defined when one step is longer than the
            // wheel is wide.
            float d = (position.x - wheelReferenceX) * -0.5f / (w2 * 0.5f);
            d = std::min(1.0f, std::max(-1.0f, d));
            wheelAngle -= 2.0f * std::asin(d) / kPi * 180.0f;
        }
        // Updated on each call, even without a texture or skeleton, so the next difference covers
        // one step and not the whole way since the last wheel drawing.
        wheelReferenceX = position.x;
    }
    if (!skeleton)
        return;
    PushDrawTransform();
    Bone* shoulder = FindBone("plecho");
    if (shoulder != nullptr && shoulder->GetYBound() > 50.0f)
        skeleton->DrawGroup("Second");
    if (waggon && wheelTexture != nullptr) {
        InBoneFrame("lorry2", [this] {
            IRect size = wheelTexture->GetBitmapRect();
            for (const IPoint& at : {IPoint(27, -8), IPoint(-243, -8)}) {
                renderDevice.PushMatrix();
                // Moves the origin to the wheel's centre, so the turn goes about the axle; the
                // picture is then drawn half its size up and to the left. A wheel 100 by 100 at
                // (27, -8) turns about (77, 42).
                renderDevice.Translate(Vector3(float(at.x + size.width / 2), float(at.y + size.height / 2), 0.0f));
                renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), wheelAngle);
                wheelTexture->Draw(IPoint(-size.width / 2, -size.height / 2));
                renderDevice.PopMatrix();
            }
        });
    }
    PopDrawTransform();
}


void SkeletalCustomer::MouseMove(const IPoint& point)
{
    if (!skeleton)
        return;
    FPoint local = ScreenToSkeleton(FPoint(float(point.x), float(point.y)));
    skeleton->MouseMove(IPoint(int(local.x), int(local.y)));
}

// Puts the figure at its owner's x without a walk. The wheel reference moves along, or the jump
// would show as a turn of the wheels.
void SkeletalCustomer::SyncPosition()
{
    if (owner != nullptr)
        position.x = owner->GetSpot().x;
    wheelReferenceX = position.x;
}

bool SkeletalCustomer::IsWalking() const
{
    return !queue.empty() && queue.front().kind == CustomerAction::Walk;
}

// True with nothing to do, or on a walk that is already left of x 315 or heads off the left edge.
// A stand or an animation at the front counts as busy.
bool SkeletalCustomer::IsIdleOrLeaving() const
{
    if (queue.empty())
        return true;
    const CustomerAction& front = queue.front();
    return front.kind == CustomerAction::Walk && (position.x < 315.0f || front.target.x < 0.0f);
}

// ---- the action queue -------------------------------------------------------------------------------

void SkeletalCustomer::AddAnimByCountAction(const std::string& animation, float speed, int count)
{
    // The empty name is reported but the action is still queued. It plays nothing new and ends
    // with whatever animation is running, so messages hung on it still fire.
    if (animation.empty())
        Report("Try to AddAnimByCountAction with empty name");
    CustomerAction action;
    action.kind = CustomerAction::AnimByCount;
    action.animation = animation;
    action.speed = speed;
    action.count = count;
    queue.push_back(action);
}

// An empty animation is allowed and means the gait is chosen when the walk starts, by what is in
// hand then. The rate is a plain factor here; StartFrontAction turns it into progress per second.
void SkeletalCustomer::AddWalkAction(const std::string& animation, const IPoint& target, float rate)
{
    CustomerAction action;
    action.kind = CustomerAction::Walk;
    action.animation = animation;
    action.rate = rate;
    action.target = FPoint(float(target.x), float(target.y + (OwnerName() == "waggon" ? 80 : 0)));
    queue.push_back(action);
}

void SkeletalCustomer::AddStandAction(float seconds, float speed)
{
    CustomerAction action;
    action.kind = CustomerAction::Stand;
    action.time = seconds;
    action.speed = speed;
    action.animation = GetRandomAnim(kStand);
    queue.push_back(action);
}

// Hangs the message on the action queued last, to fire when that action ends. The place of this
// call among the Add calls therefore fixes the moment. With an empty queue a one-second stand is
// added to carry the message.
void SkeletalCustomer::AddMessageAction(const Message& message)
{
    if (queue.empty())
        AddStandAction(1.0f, 1.0f);
    queue.back().endMessages.push_back(message);
}

// Interrupts the plan but lets the front action close properly: a walk stops where the figure is,
// an animation plays out its current round. Messages on the front action still fire, apart from
// the case of a walk off the left edge. In normal mode the reservations of the dropped actions are
// released.
void SkeletalCustomer::CutQueue()
{
    if (queue.empty())
        return;
    queue.erase(std::next(queue.begin()), queue.end());
    CustomerAction& front = queue.front();
    if (front.kind == CustomerAction::Walk) {
        // Tested before the target is overwritten below. A walk off the left edge carries the
        // Finish message, which would end the visit in the middle of the scene if it fired after
        // the cut.
        if (front.target.x < 0.0f)
            front.endMessages.clear();
        front.time = 1.0f;
        front.target = position;
    } else {
        front.count = 1;
    }
    VegetableContainer* table = Table();
    if (NormalMode() && table != nullptr)
        table->UnbindAll(visitId);
}

// Gentler than CutQueue: the front action keeps its target, count and messages and runs to its
// natural end.
void SkeletalCustomer::TrimQueue()
{
    VegetableContainer* table = Table();
    if (NormalMode() && table != nullptr)
        table->UnbindAll(visitId);
    while (queue.size() > 1)
        queue.pop_back();
}

void SkeletalCustomer::NextStandAnim()
{
    PlayAnimation(GetRandomAnim(kStand), true);
}

// May be called on each update, since the started flag lets an action begin once. An empty queue
// goes to PlanNext, which fills it and, in most of its branches, calls back here to start the new
// front.
void SkeletalCustomer::StartFrontAction()
{
    if (queue.empty()) {
        PlanNext();
        return;
    }
    CustomerAction& action = queue.front();
    if (action.started)
        return;
    if (action.kind == CustomerAction::Walk && action.animation.empty()) {
        // Something in hand (not -1) selects the leaving gait. Both gaits are settled at the first
        // walk that needs them and reused for the rest of the visit.
        bool leaving = vegetableInHand != -1;
        if (!leaving) {
            if (walkAnimation.empty())
                ChooseWalkAnim();
            action.animation = walkAnimation;
        } else {
            if (leaveAnimation.empty())
                ChooseLeaveAnim();
            action.animation = leaveAnimation;
            if (leaveAnimation == "run")
                action.rate = walkHomeScale;
        }
        if (action.animation.empty())
            Report("Try to set anim with empty name");
    }
    PlayAnimation(action.animation, true);
    action.started = true;

    if (action.kind == CustomerAction::Stand) {
        NextStandAnim();
    } else if (action.kind == CustomerAction::Walk) {
        action.time = 0.0f;
        action.startPoint = position;
        float factor;
        if (finishRun == 0) {
            // A pace of 60 to 119 pixels per second, divided by the distance, gives progress per
            // second. A draw of 0.5 makes v = 90, and over 600 pixels that is 0.15, a walk of
            // about 6.7 seconds at rate 1. The result multiplies action.rate, so this must run
            // once per walk.
            float v = float(int(Draw01() * 60.0f) - 30 + 90);
            float dx = action.target.x - position.x;
            // A walk that does not move sideways ends at its first update.
            factor = dx != 0.0f ? std::fabs(v / dx) : 0.0f;
        } else {
            factor = RandomFloat(0.025f, 0.02f);
        }
        action.rate *= factor;
    }
}

void SkeletalCustomer::UpdateSkeleton(float dt)
{
    if (skeleton)
        skeleton->Update(dt);
}

// Without a skeleton an animation counts as finished, so the queue keeps moving and its messages
// still fire.
bool SkeletalCustomer::AnimationFinished() const
{
    return !skeleton || skeleton->IsAnimationFinished();
}

void SkeletalCustomer::LorrySound()
{
    if (OwnerName() != "lorry" || !skeleton || skeleton->GetAnimationName() != "11")
        return;
    // The latch gives one sound per pass of the animation: it closes when progress goes beyond
    // 0.75 and opens again when the next pass is below it. SetBasketKind starts with it closed, so
    // a low progress must be seen first.
    if (skeleton->GetProgress() > 0.75f) {
        if (!soundLatch) {
            gameSounds().PlaySample("match3_cluckson", false);
            soundLatch = true;
        }
    } else {
        soundLatch = false;
    }
}

// Advances the front action by one step and, when it ends, fires its messages and starts the next.
// In finish pile mode animations and walks run at double speed.
void SkeletalCustomer::UpdateActions(float dt)
{
    StartFrontAction();
    LorrySound();
    float m = FinishPileMode() ? 2.0f : 1.0f;

    if (!queue.empty()) {
        CustomerAction& action = queue.front();
        bool ended = false;
        switch (action.kind) {
        case CustomerAction::AnimByCount:
            UpdateSkeleton(dt * action.speed * m);
            if (AnimationFinished()) {
                // The count holds the rounds still to play, including the one just finished, so a
                // count of 1 ends here after a single round.
                action.count -= 1;
                if (action.count > 0)
                    PlayAnimation(action.animation, false);
                else
                    ended = true;
            }
            break;
        case CustomerAction::Walk: {
            UpdateSkeleton(dt * action.speed * m);
            if (AnimationFinished()) {
                // A walk that outlasts its animation goes on with the gait of the visit, which may
                // differ from the animation the action was queued with.
                std::string* name = &walkAnimation;
                if (vegetableInHand == -1) {
                    if (walkAnimation.empty())
                        ChooseWalkAnim();
                } else {
                    if (leaveAnimation.empty())
                        ChooseLeaveAnim();
                    name = &leaveAnimation;
                }
                PlayAnimation(*name, false);
            }
            action.time += dt * action.rate * m;
            // A walk with no sideways distance got rate 0 when it started and would not reach the
            // end by time, so it is ended here. During a finish run the x comes from
            // UpdatePayAndRun, and neither this test nor the position changes below apply.
            bool still = finishRun == 0 && action.startPoint.x == action.target.x;
            if (action.time > 1.0f || still) {
                ended = true;
                if (finishRun == 0)
                    position = action.target;
            } else if (finishRun == 0) {
                position = LerpPoint(action.startPoint, action.target, ease(action.time, 0.2f, 0.2f));
            }
            PayCheck();
            break;
        }
        default:
            UpdateSkeleton(dt * action.speed * m);
            // Uses the plain time step, not the speeded one. The time is a minimum: a stand ends
            // at the first animation end after it has run out, so 1 second with a 2 second
            // animation lasts 2 seconds.
            action.time -= dt;
            if (AnimationFinished()) {
                if (action.time > 0.0f)
                    NextStandAnim();
                else
                    ended = true;
            }
            break;
        }
        if (ended) {
            // The copy is needed because the reference dies with pop_front. Popping before the
            // messages are handled matters too: a message may cut or extend the queue, and must
            // then find the next action at the front, not the finished one.
            CustomerAction done = action;
            queue.pop_front();
            for (const Message& message : done.endMessages)
                AcceptMessage(message);
            // Starts the following action within the same update, and plans new ones if the
            // messages left the queue empty.
            StartFrontAction();
        }
    }
    UpdatePayAndRun(dt);
}

// ---- messages ---------------------------------------------------------------------------------------

void SkeletalCustomer::AcceptMessage(const Message& incoming)
{
    // Handles messages from outside as well as those of ended actions. A name that matches none of
    // the branches has no effect.
    Message message = incoming;
    const std::string name = message.getPublisher();
    VariableSet& vars = message.getVariables();
    VegetableContainer* table = Table();
    bool normal = NormalMode();

    if (name == "EndFacemaskProgrammableAnimation") {
        if (Bone* bone = FindBone("facemask"))
            bone->ProgrammableCommand(Message("End Programmable Animation"));
    } else if (name == "AddLoopStepHappyAnim") {
        // Half of the ten outcomes choose a stand, the other half a touch. The action carries this
        // same message again, so the loop renews itself until the queue is cut or trimmed.
        int r = int(Draw01() * 10.0f);
        AddAnimByCountAction(GetRandomAnim(r < 5 ? kStand : "STATE_TOUCH_VEGETABLE"), 1.0f, 1);
        AddMessageAction(Message("AddLoopStepHappyAnim"));
    } else if (name == "OnGoHomeCustomer") {
        Message out("OnGoHomeCustomer", OwnerName());
        out.getVariables().setBool("with_veg", vegetableInHand > 0);
        SendScript(name, out);
    } else if (name == "OnStartStand") {
        SendScript(name, Message("OnStartStand", OwnerName()));
    } else if (name == "RunLogicAgain") {
        RunLogicAgain();
    } else if (name == "chip dead") {
        if (RequireVariables(message, {"wegId"}))
            basket.AddFruit(vars.getInt("wegId"), false);
    } else if (name == "Program Change Bone's Texture") {
        if (Bone* bone = FindBone(message.getData()))
            bone->ProgrammableCommand(message);
    } else if (name == "Finish") {
        if (OwnerName() == "lorry" && loopSoundId != -1 && gameSounds().IsSamplePlaying(loopSoundId))
            gameSounds().FadeSampleTo(loopSoundId, 0.5f, 0.0f);
        // Set before the owner is told, so an owner that looks at the figure finds it finished.
        // From here on Update and Draw return early.
        state = kFinish;
        if (owner != nullptr)
            owner->AcceptMessage(message);
        if (normal && table != nullptr)
            table->UnbindAll(visitId);
        if (shoulderBone != nullptr)
            shoulderBone->SetExtraAngle(0.0f);
    } else if (name == "TakeVegetable") {
        TakeVegetable(message);
    } else if (name == "AddFinishAction") {
        if (normal && table != nullptr)
            table->UnbindAll(visitId);
        GoHome();
    } else if (name == "AddClickAction") {
        // The reaction is queued first so that the message added next hangs on it and the logic
        // resumes after the reaction. If no reaction was queued and the queue is empty,
        // AddMessageAction supplies a stand.
        ReactToClick();
        if (vegetableInHand == -1)
            AddMessageAction(Message("RunLogicAgain"));
        else
            GoHome();
    } else if (name == "FinishLevel") {
        // Figures already left of x 100, or running off, are left alone to finish their way out.
        if (position.x >= 100.0f && leaveAnimation != "run") {
            CutQueue();
            AddMessageAction(Message("AddFinishAction"));
        }
    } else if (name == "ReturnVegetable") {
        if (Bone* bone = FindBone("vegetable"))
            bone->ShowTexture(std::string());
        // The id is handed over before it is reset to -1 below, the value that means empty hands.
        if (table != nullptr)
            table->FlyVegetableToPile(vegetableInHand, IPoint(-1, -1));
        vegetableInHand = -1;
    } else if (name == "NextStepMessage") {
        NextStep();
    } else if (name == "VegetableFromHandToBasket") {
        basket.AddFruit(vegetableInHand, false);
        if (Bone* bone = FindBone("vegetable"))
            bone->ShowTexture(std::string());
        vegetableInHand = -1;
        // Arms the payment; PayCheck carries it out on a later walk past payX.
        payState = 1;
    } else if (name == "GetAllVegetables") {
        GetAllVegetables(message);
    } else if (name == "SetKuchaOnFinish") {
        int n = message.getIntegerParam();
        finishPile = n;
        if (table != nullptr) {
            table->SetKuchaOnFinish(n);
            // The x at which the finish run starts to grab this pile: with the default offset of
            // 230 and a pile at x 500 that is 730, well before the figure reaches it.
            finishGrabX = finishGetOffset + table->GetPosKucha(n).x;
        }
    } else if (name == "ActionsAfterFinishGetAll") {
        ActionsAfterFinishGetAll();
    }
}

// Moves one vegetable, or three, from the pile into the hand bones. The script hears of it first,
// with count_stay read before the table gives anything up, and then the pictures fade in.
void SkeletalCustomer::TakeVegetable(Message& message)
{
    if (!RequireVariables(message, {"vegId", "numKucha", "uniqId", "size"}))
        return;
    VariableSet& vars = message.getVariables();
    VegetableContainer* table = Table();
    vegetableInHand = vars.getInt("vegId");

    Message out("OnTakeVegetableInHand", OwnerName());
    out.getVariables().setInt("vegID", vegetableInHand);
    out.getVariables().setBool("all", false);
    out.getVariables().setInt("count_stay", table ? table->TotalAvailable() : 0);
    SendScript(out.getPublisher(), out);
    payState = 1;

    int pile = vars.getInt("numKucha");
    std::string texture = "veg" + std::to_string(vegetableInHand);
    auto take = [&](const char* uniq, const char* size, const char* boneName) {
        if (table != nullptr)
            table->TakeVegetable(pile, visitId, vars.getInt(uniq), 0.5f);
        if (Bone* bone = FindBone(boneName)) {
            bone->ShowTexture(texture);
            // The figure is drawn at 0.7, so dividing by that keeps the size the vegetable had on
            // the pile: 0.35 becomes 0.5, and 0.5 * 0.7 is 0.35 again.
            bone->SetPictureScale(vars.getFloat(size) / 0.7f);
            bone->StartFadeIn(0.0f, 0.5f);
        }
    };
    take("uniqId", "size", "vegetable");
    // The extra two are optional and set as a pair by TryTakeOfThree. The second goes to bone
    // vegetable2 and the third to vegetable1.
    if (vars.findName("size1") && vars.findName("uniqId1"))
        take("uniqId1", "size1", "vegetable2");
    if (vars.findName("size2") && vars.findName("uniqId2"))
        take("uniqId2", "size2", "vegetable1");
}

// Sweeps the reserved vegetables of a pile into the basket. They go there directly, so
// vegetableInHand does not change and the figure can go on collecting.
void SkeletalCustomer::GetAllVegetables(Message& message)
{
    if (!RequireVariables(message, {"numKucha", "vegId", "local_count"}))
        return;
    VariableSet& vars = message.getVariables();
    VegetableContainer* table = Table();

    Message out("OnTakeVegetableInHand", OwnerName());
    out.getVariables().setInt("vegID", vegetableInHand);
    out.getVariables().setBool("all", true);
    out.getVariables().setInt("count_stay", table ? table->TotalAvailable() : 0);
    SendScript(out.getPublisher(), out);

    float seconds = finishRun == 0 ? 0.5f : 0.25f;
    float speed = finishRun == 0 ? 0.0f : 225.0f;
    // The flight ends at the basket bone's place on the screen at this moment, so the point is
    // worked out from the current pose.
    FPoint target = GetBoneScreenPosition("busket1", flyPoint);
    target.y += 5.0f;
    if (table != nullptr)
        table->TakeVegetablesToHand(vars.getInt("numKucha"), visitId, IPoint(int(target.x), int(target.y)),
                                    seconds, speed);
    int kind = vars.getInt("vegId");
    int free = basket.CountFreePlaces();
    if (free == 0) {
        basket.AddFruit(kind, true);
    } else {
        // Adds no more than fit: with 3 places free and 5 taken, 3 are put in. A basket that is
        // already full gets a single call with the flag set instead.
        int n = std::min(free, vars.getInt("local_count"));
        for (int i = 0; i < n; ++i)
            basket.AddFruit(kind, false);
    }
    payState = 1;
}


// ---- plans ------------------------------------------------------------------------------------------
// What the figure queues when its queue runs empty, how it takes from the
// piles, pays, answers a click, leaves, and sweeps the piles at level end.

int SkeletalCustomer::PileCount() const
{
    VegetableContainer* table = Table();
    return table != nullptr ? table->PileCount() : 0;
}

// The range test covers -1, the value of finishPile before a pile is chosen. Callers that want
// several items reserve the one they got before asking again, as otherwise the same one could come
// back.
VegetableItem* SkeletalCustomer::NextOfPile(int pile) const
{
    VegetableContainer* table = Table();
    if (table == nullptr || pile < 0 || pile >= table->PileCount())
        return nullptr;
    return table->GetVegetable(pile, -1);
}

IPoint SkeletalCustomer::PilePoint(int pile) const
{
    VegetableContainer* table = Table();
    // For a pile that does not exist the answer is chosen so that adding takeShift.x gives the
    // figure's own x: at x 500 with a shift of 40 it returns 460, and the walk goes nowhere
    // sideways.
    if (table == nullptr || pile < 0 || pile >= table->PileCount())
        return IPoint(int(position.x) - takeShift.x, int(position.y));
    return table->GetPosKucha(pile);
}

// Binds under visitId, the key by which ReleaseReservations later frees the whole visit's bindings
// at once.
void SkeletalCustomer::Reserve(VegetableItem* vegetable)
{
    if (vegetable != nullptr)
        vegetable->Bind(visitId, false);
}

void SkeletalCustomer::ReleaseReservations()
{
    if (VegetableContainer* table = Table())
        table->UnbindAll(visitId);
}

// The vegetable must not be null. The message carries numbers and no pointer, because it is
// handled later, when the animation it hangs on has ended.
Message SkeletalCustomer::TakeMessage(const VegetableItem* vegetable) const
{
    Message take("TakeVegetable");
    VariableSet& vars = take.getVariables();
    vars.setInt("numKucha", vegetable->GetPileIndex());
    vars.setInt("vegId", vegetable->GetChipType());
    vars.setInt("uniqId", vegetable->GetSlotIndex());
    vars.setFloat("size", vegetable->GetScale());
    return take;
}

// The message hangs on the first animation, so the goods change place between the reach and the
// return.
void SkeletalCustomer::QueueTake(const std::string& start, const Message& message, const std::string& end)
{
    AddAnimByCountAction(start, 1.0f, 1);
    AddMessageAction(message);
    AddAnimByCountAction(end, 1.0f, 1);
}

// Expects the first vegetable to be reserved already. On failure take and stand are untouched, but
// the second may remain reserved; QueueSingleTake clears that up by releasing everything first.
bool SkeletalCustomer::TryTakeOfThree(int pile, Message& take, IPoint& stand)
{
    VegetableItem* second = NextOfPile(pile);
    if (second == nullptr)
        return false;
    Reserve(second);
    VegetableItem* third = NextOfPile(pile);
    if (third == nullptr)
        return false;
    Reserve(third);
    VariableSet& vars = take.getVariables();
    vars.setFloat("size1", second->GetScale());
    vars.setInt("uniqId1", second->GetSlotIndex());
    vars.setFloat("size2", third->GetScale());
    vars.setInt("uniqId2", third->GetSlotIndex());
    // The figure stands at the average of the three places: x values 100, 130 and 160 give 130.
    const IPoint a = stand, b = second->GetSlotPoint(), c = third->GetSlotPoint();
    stand = IPoint(Math::Round(float(a.x + b.x + c.x) / 3.0f), Math::Round(float(a.y + b.y + c.y) / 3.0f));
    return true;
}

void SkeletalCustomer::QueueSingleTake(VegetableItem* vegetable, const Message& take, bool milkFor7)
{
    // Frees what a failed take of three left reserved, then binds the one vegetable that is really
    // wanted.
    ReleaseReservations();
    Reserve(vegetable);
    const int id = vegetable->GetChipType();
    const bool av1 = customerName.compare(0, 3, "av1") == 0;
    const bool milk = (av1 && (id == 10 || (milkFor7 && id == 7))) || id == 11 || id == 15;
    if (milk && KnowsAnimation("takeMilkStart")) {
        QueueTake("takeMilkStart", take, "takeMilkEnd");
    } else if (RandomInt(0, 2) == 0 && KnowsAnimation("takeStart2")) {
        QueueTake("takeStart2", take, "takeEnd2");
    } else {
        QueueTake("takeStart", take, "takeEnd");
        if (RandomInt(0, 10) > 7 && KnowsAnimation("do uhoda"))
            AddAnimByCountAction("do uhoda", 1.0f, 1);
    }
}

// Runs when the queue is empty. The order of the tests matters: a finished figure just stands, a
// collector follows its own step, and a figure on a finish run or with something in hand goes home
// before new takes are considered. Empty-handed figures do one take and leave; basket and backpack
// figures loop through NextStep.
void SkeletalCustomer::PlanNext()
{
    if (state == kFinish) {
        AddAnimByCountAction(GetRandomAnim(kStand), 1.0f, 100);
        return;
    }
    if (!NormalMode()) {
        CollectorStep();
        StartFrontAction();
        return;
    }
    if (finishRun == 1 || vegetableInHand >= 0) {
        GoHome();
        StartFrontAction();
        return;
    }
    if (basketKind == 0 || basketKind == 1) {
        NextStep();
        return;
    }
    HandTake();
    GoHome();
    StartFrontAction();
}

void SkeletalCustomer::HandTake()
{
    VegetableContainer* table = Table();
    VegetableItem* v = table != nullptr ? table->GetVegetable(-1, -1) : nullptr;
    // With nothing to take, the figure still walks to a random pile, looks and stands a while.
    // PlanNext then sends it home, as after a take.
    if (v == nullptr) {
        const int q = gameInfo.getRandom("KuchaInMatch3", 0, 4);
        const IPoint at = PilePoint(q);
        AddWalkAction(GetRandomAnim("STATE_GOIN"), IPoint(at.x + takeShift.x, at.y), 1.0f);
        if (KnowsAnimation("nachalo")) {
            AddAnimByCountAction("nachalo", 1.0f, 1);
            AddMessageAction(Message("OnStartStand"));
            AddAnimByCountAction(GetRandomAnim(kStand), 1.0f, 1);
            AddAnimByCountAction(GetRandomAnim(kStand), 1.0f, 1);
            AddAnimByCountAction("nachalo", 1.0f, 1);
        } else {
            AddAnimByCountAction(GetRandomAnim(kStand), 1.0f, 1);
        }
        return;
    }
    const int p = v->GetPileIndex();
    Reserve(v);

    // A look at a pile further right first (there is none right of pile 4).
    if (p < 4 && RandomInt(0, 2) == 0) {
        const int q = gameInfo.getRandom("KuchaInMatch3", p + 1, 4);
        VegetableItem* w = NextOfPile(q);
        const IPoint at = w != nullptr ? w->GetSlotPoint() : PilePoint(q);
        AddWalkAction(GetRandomAnim("STATE_GOIN"), IPoint(at.x + takeShift.x, at.y), 1.0f);
        AddMessageAction(Message("OnStartStand"));
        AddAnimByCountAction(GetRandomAnim(w != nullptr ? "STATE_TOUCH_VEGETABLE" : kStand), 1.0f, 1);
    }

    IPoint stand = v->GetSlotPoint();
    Message take = TakeMessage(v);
    take.getVariables().setBool("setHodba12", false);
    bool three = false;
    // Tried before the walk is queued, because success moves the standing point to the middle of
    // the three.
    if (RandomInt(0, 3) < 2 && KnowsAnimation("takeStart3"))
        three = TryTakeOfThree(p, take, stand);
    AddWalkAction(GetRandomAnim("STATE_GOIN"), IPoint(stand.x + takeShift.x, stand.y + takeShift.y), 1.0f);
    if (three)
        QueueTake("takeStart3", take, "takeEnd3");
    else
        QueueSingleTake(v, take, false);
}

// One round of collecting with a basket or backpack. The message hung on the last action calls
// this again, and the loop ends with GoHome once takeCounter reaches 5, nothing suitable is found
// or the figure is too far left.
void SkeletalCustomer::NextStep()
{
    ReleaseReservations();
    VegetableContainer* table = Table();
    // Counts steps of 120 pixels up to the figure, 5 at most: at x 700 with a shift of 20 it is
    // 360 / 120 = 3.
    const int n = std::min(5, int((position.x - 380.0f + 60.0f - float(takeShift.x)) / 120.0f));
    VegetableItem* v = nullptr;
    if (n > 0 && takeCounter < 5 && table != nullptr)
        v = table->GetVegetable(-1, n);
    if (v == nullptr) {
        GoHome();
        StartFrontAction();
        return;
    }
    // Read before the takes below reserve part of the pile, so the test for more than 2 refers to
    // the pile as it was found.
    const int c = table->CountAvailable(v->GetPileIndex());
    if (basketKind == 1) {
        TakeIntoBackpack(v);
    } else {
        TakeIntoBasket(v);
        if (c > 2 && takeCounter < 5 && KnowsAnimation("GrabStartBusket"))
            GrabMore(v);
    }
    AddMessageAction(Message("NextStepMessage"));
    StartFrontAction();
}

// Queues up to k single takes from one pile, each reach, return and stowing away in turn. The walk
// is queued even for k = 0, so the caller has an action to hang its next message on.
void SkeletalCustomer::TakeByHandInto(VegetableItem* v, int k, const char* start, const char* end,
                                      const char* after)
{
    IPoint at = v->GetSlotPoint();
    const int p = v->GetPileIndex();
    AddWalkAction(walkAnimation, IPoint(at.x + takeShift.x, at.y + takeShift.y), 1.0f);
    if (k > 0 && basketKind == 1 && KnowsAnimation("RukzakBeforeTakeStart"))
        AddAnimByCountAction("RukzakBeforeTakeStart", 1.0f, 1);
    while (k > 0 && v != nullptr && KnowsAnimation(start)) {
        const int x = v->GetSlotX();
        // Takes a further step only to the left and for more than 10 pixels: from 500 to an item
        // at 485 the figure walks, to one at 495 it just reaches.
        if (std::abs(x - at.x) > 10 && x < at.x) {
            AddWalkAction(walkAnimation, IPoint(x + takeShift.x, at.y + takeShift.y), 1.0f);
            at.x = x;
        }
        Reserve(v);
        QueueTake(start, TakeMessage(v), end);
        // Hung on the return animation, so the hand is empty again before the next take fills it.
        AddMessageAction(Message("VegetableFromHandToBasket"));
        AddAnimByCountAction(after, 1.0f, 1);
        takeCounter += 2;
        v = NextOfPile(p);
        --k;
    }
}

void SkeletalCustomer::TakeIntoBasket(VegetableItem* v)
{
    // Of the hundred outcomes, those below 10 mean two takes, 10 to 49 one, and the rest none,
    // which leaves just the walk and perhaps a grab.
    const int r = int(Draw01() * 100.0f);
    const int k = r < 10 ? 2 : (r < 50 ? 1 : 0);
    TakeByHandInto(v, k, "takeStartBusket", "takeEndBusket", "FromBusket");
}

void SkeletalCustomer::TakeIntoBackpack(VegetableItem* v)
{
    VegetableContainer* table = Table();
    // One to three takes, or three to four when at least 4 are available: a draw of 0.5 gives 2 in
    // the first case and 4 in the second.
    int k = int(Draw01() * 3.0f) + 1;
    if (table != nullptr && table->CountAvailable(v->GetPileIndex()) >= 4)
        k = int(Draw01() * 2.0f) + 3;
    TakeByHandInto(v, k, "RukzakTakeStart", "RukzakTakeEnd", "RukzakFinish");
}

// Reserves several vegetables of one pile and queues a single message for the lot, whose
// local_count says how many were really found. Outside a finish run the aim is 4 to 6.
void SkeletalCustomer::GrabMore(VegetableItem* v)
{
    const int p = v->GetPileIndex();
    const int kind = v->GetChipType();
    AddAnimByCountAction(KnowsAnimation("GrabStartBusket") ? "GrabStartBusket" : "takeStart", 1.0f, 1);
    int n = finishRun == 1 ? 100 : int(Draw01() * 3.0f) + 4;
    int g = 0;
    while (v != nullptr && n > 0) {
        Reserve(v);
        v = NextOfPile(p);
        ++takeCounter;
        ++g;
        --n;
    }
    Message all("GetAllVegetables");
    all.getVariables().setInt("vegId", kind);
    all.getVariables().setInt("numKucha", p);
    all.getVariables().setInt("local_count", g);
    AddMessageAction(all);
    AddAnimByCountAction(KnowsAnimation("GrabEndBusket") ? "GrabEndBusket" : "takeEnd", 1.0f, 1);
}

void SkeletalCustomer::RunLogicAgain()
{
    if (state == kFinish || vegetableInHand > 0) {
        AddAnimByCountAction(GetRandomAnim(kStand), 1.0f, 1);
        GoHome();
        return;
    }
    // The search starts at the pile below the figure and goes left, towards the exit, so it does
    // not turn back: at x 740 it begins with pile 3.
    const int p = int((position.x - 380.0f) / 120.0f);
    VegetableItem* v = nullptr;
    for (int i = std::min(p, PileCount() - 1); i >= 0 && v == nullptr; --i)
        v = NextOfPile(i);
    if (v == nullptr || p < 0) {
        GoHome();
        StartFrontAction();
        return;
    }
    Reserve(v);
    IPoint stand = v->GetSlotPoint();
    Message take = TakeMessage(v);
    bool three = false;
    if (RandomInt(0, 3) < 2 && KnowsAnimation("takeStart"))
        three = TryTakeOfThree(v->GetPileIndex(), take, stand);
    AddWalkAction(walkAnimation, IPoint(stand.x + takeShift.x, stand.y + takeShift.y), 1.0f);
    if (three)
        QueueTake("takeStart", take, "takeEnd");
    else
        QueueSingleTake(v, take, true);
    GoHome();
    StartFrontAction();
}

void SkeletalCustomer::CollectorStep()
{
    const int wanted = owner != nullptr ? owner->GetCount() : 0;
    if (wanted <= 0) {
        // The first time nothing more is wanted, the rest of the queue is dropped and the front
        // animation is played at once; later calls merely queue the way out.
        if (firstTimeNothingWanted) {
            firstTimeNothingWanted = false;
            TrimQueue();
            GoHome();
            if (!queue.empty())
                PlayAnimation(queue.front().animation, true);
        } else {
            GoHome();
        }
        return;
    }
    // The owner exists here, since without one the wanted count is 0 and the method has returned.
    const FPoint spot = owner->GetSpot();
    if (position.x != spot.x)
        AddWalkAction(GetRandomAnim("STATE_GOIN"), IPoint(Math::Round(spot.x), Math::Round(spot.y)), 1.0f);
    AddMessageAction(Message("OnStartStand"));
    AddAnimByCountAction(GetRandomAnim(kStand), 1.0f, 1);
}

// Queues the way out. The first message hangs on the action before the walk and so fires as the
// walk is due to begin; Finish hangs on the walk and fires at its end. A still empty
// leaveAnimation is settled when the walk starts.
void SkeletalCustomer::GoHome()
{
    if (finishRun == 0)
        AddMessageAction(Message("OnGoHomeCustomer"));
    if (NormalMode())
        AddWalkAction(leaveAnimation, IPoint(-50, 20), 1.0f);
    else
        AddWalkAction(GetRandomAnim("STATE_GOIN"), OwnerName() == "waggon" ? IPoint(1274, 0) : IPoint(-250, 0),
                      walkHomeScale);
    AddMessageAction(Message("Finish"));
}

// Returns whether the click was used up. During the pause of 2 to 3 seconds after a click, a hit
// still counts as used but causes nothing, and the same goes for a figure that is running off.
bool SkeletalCustomer::OnClick(const IPoint& point)
{
    const FPoint local = ScreenToSkeleton(FPoint(float(point.x), float(point.y)));
    auto hit = [this, &local] {
        return skeleton && skeleton->HitTestPictures(IPoint(Math::Round(local.x), Math::Round(local.y)));
    };
    if (clickCooldown > 0.0f)
        return hit();
    if (!NormalMode() || !hit())
        return false;
    if (leaveAnimation != "run") {
        CutQueue();
        AddMessageAction(Message("AddClickAction"));
        clickCooldown = RandomFloat(2.0f, 3.0f);
    }
    return true;
}

void SkeletalCustomer::ReactToClick()
{
    if (leaveAnimation == "run" || vegetableInHand == 15)
        return;
    if (basketKind == 0) {
        AddAnimByCountAction(KnowsAnimation("hodba1bm") ? "hodba1bm" : GetRandomAnim("STATE_STAND_BUSKET"), 1.0f, 1);
        return;
    }
    if (vegetableInHand == -1) {
        AddAnimByCountAction(KnowsAnimation("happy") ? "happy" : GetRandomAnim(kStand), 1.0f, 1);
        return;
    }
    if (!KnowsAnimation("hodba1m")) {
        AddAnimByCountAction(GetRandomAnim(kStand), 1.0f, 1);
        return;
    }
    if (customerName.compare(0, 3, "av5") == 0) {
        for (const char* name : {"vegetable1", "vegetable2"}) {
            if (Bone* bone = FindBone(name)) {
                bone->ShowTexture("veg" + std::to_string(vegetableInHand));
                bone->SetPictureScale(1.0f);
                bone->StartFadeIn(0.0f, 0.5f);
            }
        }
    }
    AddAnimByCountAction("hodba1m", 1.0f, 1);
}

// Called from walks. A payment armed by a take (payState 1) starts once the figure is left of
// payX, and state 2 then hands over to UpdatePayAndRun, which swings the arm.
void SkeletalCustomer::PayCheck()
{
    if (payState != 1 || finishRun != 0 || !(position.x < payX) || !NormalMode())
        return;
    SendScript("OnMoneyCustomer", Message("OnMoneyCustomer", OwnerName()));
    swingProgress = 0.0f;
    payState = 2;
    shoulderBone = FindBone(basketKind == 0 ? "plecho" : "plecho2");
    if (shoulderBone == nullptr)
        Report("У покупателя " + OwnerName() + " отсутсвует какя-то из костей: plecho, plecho2");
    swingAmplitude = RandomFloat(80.0f, 140.0f);
}

void SkeletalCustomer::UpdatePayAndRun(float dt)
{
    if (payState == 2 && shoulderBone != nullptr) {
        // Half a sine wave lifts the arm to swingAmplitude degrees and brings it back. At 0.8 per
        // second the swing takes 1.25 seconds, and the money leaves the hand after about 0.44.
        shoulderBone->SetExtraAngle(swingAmplitude * std::sin(ease(swingProgress, 0.2f, 0.2f) * kPi));
        swingProgress += dt * 0.8f;
        if (swingProgress > 0.35f && !moneySent) {
            Bone* hand = FindBone(basketKind == 0 ? "kist" : "kist2");
            const IPoint at = hand != nullptr ? hand->GetRotationPoint() + IPoint(10, 10)
                                              : shoulderBone->GetRotationPoint();
            Message money("MoneyStart");
            money.getVariables().setBool("basket", basketKind == 0);
            money.getVariables().setString("name", OwnerName());
            money.getVariables().setPoint("pos_kist", at);
            moneySent = true;
            if (CustomersWidget* widget = owner != nullptr ? owner->GetWidget() : nullptr)
                widget->AcceptMessage(money);
        } else if (swingProgress > 1.0f) {
            payState = 0;
            shoulderBone->SetExtraAngle(0.0f);
            shoulderBone = nullptr;
        }
    }
    if (finishRun == 1 || finishRun == 2) {
        runProgress += dt * runRate;
        // The run goes from x 1100 to -50: progress 0.4 gives 1100 - 460 = 640. At the rate of
        // 0.125 per second it takes 8 seconds, whatever the queue is doing.
        position.x = runProgress <= 0.0f ? 1100.0f : (runProgress >= 1.0f ? -50.0f : 1100.0f - 1150.0f * runProgress);
        if (finishRun == 1 && position.x < float(finishGrabX))
            GrabPileAtFinish();
    }
}

void SkeletalCustomer::GrabPileAtFinish()
{
    // Set first, so the next update does not grab the same pile again; with 2 the run itself goes
    // on.
    finishRun = 2;
    CutQueue();
    ReleaseReservations();
    VegetableItem* v = NextOfPile(finishPile);
    if (v == nullptr)
        return;
    const int kind = v->GetChipType();
    AddAnimByCountAction(KnowsAnimation("GrabStartBusket") ? "GrabStartBusket" : "takeStart", 1.0f, 1);
    int g = 0;
    for (int n = 0; v != nullptr && n < 100; ++n) {
        Reserve(v);
        ++takeCounter;
        ++g;
        v = NextOfPile(finishPile);
    }
    Message all("GetAllVegetables");
    all.getVariables().setInt("vegId", kind);
    all.getVariables().setInt("numKucha", finishPile);
    all.getVariables().setInt("local_count", g);
    AddMessageAction(all);
    AddAnimByCountAction(KnowsAnimation("GrabEndBusket") ? "GrabEndBusket" : "takeEnd", 1.0f, 1);
    AddMessageAction(Message("ActionsAfterFinishGetAll"));
}

// Chooses the next pile of the finish run. The search starts two piles further left, so from pile
// 4 it tries 2, 1 and 0 and takes the first one not yet marked. Setting finishRun back to 1 arms
// the grab again, and the message sets the new pile and its grab point.
void SkeletalCustomer::ActionsAfterFinishGetAll()
{
    CustomersWidget* widget = owner != nullptr ? owner->GetWidget() : nullptr;
    const bool over = widget == nullptr || widget->IsFinishSequenceOver();
    if (finishPile <= 1 || !over) {
        GoHome();
        return;
    }
    VegetableContainer* table = Table();
    for (int i = finishPile - 2; i >= 0; --i) {
        if (table != nullptr && table->IsKuchaOnFinish(i))
            continue;
        finishRun = 1;
        AcceptMessage(Message("SetKuchaOnFinish", i));
        return;
    }
}
