// A click on the ranch and what the people make of it, what a slingshot
// stone did where it fell, and the hens' feeding.
//
// The click lands on the object the drawing pass found under the mouse
// (`hoveredName`): the purchase it belongs to takes the click and the people
// react to it. Each click ends with the script function "CheckSound", which
// picks the sound from the text the click leaves (none for "NoPlaySample").
#include "ranch/Garden.h"

#include "fauna/Dog.h"
#include "base/GameSounds.h"
#include "ranch/GardenValues.h"
#include "people/LittlePeople.h"
#include "base/LuaCalls.h"
#include "people/Tom.h"

#include "app/Cursor.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"

#include <string>
#include <vector>

namespace {

const char kNoSample[] = "NoPlaySample";
const int kKennelKind = 4;
const int kWindmillKind = 12;
const int kSprinklerKind = 13;
// The sprinkler's extra objects are numbered from 1, so this count covers "Polivalka1" to
// "Polivalka6".
const int kPolivalkaCount = 6;

// compare() cuts the length down to what the text holds, so a text shorter than the prefix is
// simply unequal and needs no length check first.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

void ShowPressedCursor()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowPressed();
}

// The name at (level, item) of the kind's specimens; "" outside them.
std::string SpecimenName(const PurchaseRecord& record, int level, int item)
{
    if (level < 0 || level >= static_cast<int>(record.specimens.size()))
        return std::string();
    const std::vector<std::string>& names = record.specimens[static_cast<std::size_t>(level)];
    if (item < 0 || item >= static_cast<int>(names.size()))
        return std::string();
    return names[static_cast<std::size_t>(item)];
}

// The lantern instance number after "Lantern": digits only, at most nine
// of them; -1 when there are none or anything else follows.
int LanternInstance(const std::string& outcome)
{
    // 7 is the length of "Lantern". The caller has already matched that prefix, so substr() cannot
    // start past the end. "Lantern12" leaves "12" and yields 12, while plain "Lantern" leaves
    // nothing and yields -1.
    const std::string digits = outcome.substr(7);
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (digits.empty() || digits.size() > 9)
        return -1;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace

// Guards every direct call on a person. A missing one is logged once per person and call, because
// insert() reports success only the first time a key goes in; repeated clicks therefore do not
// flood the log.
bool Garden::HasPerson(const void* person, const char* personName, const std::string& call)
{
    if (person)
        return true;
    if (reportedNames.insert(std::string("person:") + personName + ":" + call).second)
        appLog.Write(std::string("Garden: no ") + personName + " for " + call, "Gray");
    return false;
}

// ---- the click -----------------------------------------------------------------------------

void Garden::ClickScene(const IPoint& point)
{
    // In this mode a click only picks the instance under the mouse. With no valid hover the
    // earlier choice stays, and neither objects, people nor sounds are involved.
    if (mode == 1) {
        if (IsPositionSet(hoveredChoice))
            selectedChoice = hoveredChoice;
        return;
    }
    if (mode == 0) {
        if (HasPerson(littlePeopleInstance, "LittlePeople", "MouseMove")) {
            // The point is handed over before IsBusy() is asked, so the answer can already take
            // this click's position into account. A busy person ends the click without any sound.
            littlePeopleInstance->MouseMove(point);
            if (littlePeopleInstance->IsBusy())
                return;
        }
        // Birds come before everything on the ground: once one takes the click, no purchase sees
        // it and CheckSound is not called.
        if (birds.MouseDown(point)) {
            ShowPressedCursor();
            return;
        }
    }
    // Mode 1 has already returned. In modes 2 and 3 purchases still take the click, but the
    // empty-ground, ball, rain and people branches are shut, and RunPurchaseReaction returns at
    // once by itself.
    const bool playing = mode != 2 && mode != 3;
    // The handlers below may reach back into the scene; the name stays the
    // one this click was made on.
    const std::string hovered = hoveredName;
    // An empty text is not kNoSample, so a click for which no branch sets a sound still reaches
    // CheckSound.
    std::string sound;
    if (StartsWith(hovered, "Megatree")) {
        sound = "Megatree";
    } else if (hovered.empty()) {
        if (playing) {
            // The names are collected first and looked up again one by one, because a MouseDown
            // may add or remove objects and so upset an iteration over the map. The click goes to
            // all objects that were active at the start; the first taker does not stop it.
            std::vector<std::string> names;
            for (const auto& entry : objects)
                if (entry.second && entry.second->IsActive())
                    names.push_back(entry.first);
            for (const std::string& name : names) {
                auto found = objects.find(name);
                if (found != objects.end() && found->second)
                    found->second->MouseDown(point);
            }
        }
    } else {
        // The hammock reacts here, ahead of the purchases. ClickPurchase may still replace the
        // sound if some purchase lists "Gamak" among its specimens.
        if (hovered == "Gamak") {
            sound = kNoSample;
            RunPurchaseReaction("Gamak");
        }
        ClickPurchase(point, hovered, sound);
        if (playing) {
            if (hovered == "Ball") {
                sound = kNoSample;
                RunPurchaseReaction("Ball");
            }
            if (raining && (StartsWith(hovered, "Store") || StartsWith(hovered, "Bower"))) {
                for (const char* person : {"LittlePeople", "Tom"})
                    if (GardenObject* object = FindObject(person))
                        object->MouseDown(point);
            }
            // The sample is silenced even when the object is not found. The dog gets no MouseDown
            // here; only its sound is held back.
            if (hovered == "LittlePeople" || hovered == "Tom" || hovered == "Linda") {
                if (GardenObject* person = FindObject(hovered))
                    person->MouseDown(point);
                sound = kNoSample;
            } else if (hovered == "Dog") {
                sound = kNoSample;
            }
        }
    }
    if (sound != kNoSample)
        CallLuaFunctionWithString("CheckSound", sound);
}

// Finds the purchase that owns the hovered object, passes the click to that purchase's objects and
// starts the people's reaction. A purchase with design choices and a level of at least 1 is
// matched through its placed instances, any other through the specimens of its own level. When
// nothing matches, the sound stays as the caller set it.
void Garden::ClickPurchase(const IPoint& point, const std::string& hovered, std::string& sound)
{
    auto lookUp = [this](const std::string& name) -> GardenObject* {
        auto found = objects.find(name);
        return found != objects.end() ? found->second : nullptr;
    };
    // The purchases may change while their objects and people take the
    // click: every step reads the catalogue again.
    for (std::size_t kind = 0; kind < purchaseKinds.size(); ++kind) {
        // Name and level are copies, not references, since the catalogue may change during the
        // handlers called below.
        const std::string purchase = purchaseKinds[kind].name;
        const int level = purchaseKinds[kind].level;
        auto choices = designChoices.find(purchase);
        if (choices == designChoices.end() || level < 1) {
            if (level < 0 || level >= static_cast<int>(purchaseKinds[kind].specimens.size()))
                continue;
            const std::vector<std::string> names = purchaseKinds[kind].specimens[static_cast<std::size_t>(level)];
            bool matched = false;
            for (const std::string& name : names) {
                if (name != hovered)
                    continue;
                matched = true;
                GardenObject* object = lookUp(name);
                // The purchase's name doubles as the text for CheckSound; an object that is
                // missing or has its click sample off gives silence instead.
                sound = object && object->IsClickSampleEnabled() ? purchase : kNoSample;
                if (object && object->IsMouseOver()) {
                    // The objects of the level are offered the click in list order until one takes
                    // it, so the hovered one need not be first: with A and B listed and B hovered,
                    // A is asked before B. The reaction runs even if none takes it.
                    for (const std::string& each : names) {
                        GardenObject* taker = lookUp(each);
                        if (taker && taker->MouseDown(point))
                            break;
                    }
                    RunPurchaseReaction(purchase);
                    return;
                }
                break;
            }
            // Reached only when the hovered name matched but its object was missing or did not
            // report the mouse over it. The cow then gets a chance, and taking the click mutes the
            // sound. The search goes on to the later kinds either way.
            if (matched && purchase == "Cowhouse") {
                GardenObject* cow = FindObject("Cow");
                if (cow && cow->MouseDown(point))
                    sound = kNoSample;
            }
            continue;
        }
        // Copied so that the loops below survive a change of the choices. In each pair, progress
        // picks the specimen list and num the name within it.
        const GameInfo::PurchaseList pairs = choices->second;
        bool matched = false;
        for (const PurchaseState& pair : pairs)
            if (SpecimenName(purchaseKinds[kind], pair.progress, pair.num) == hovered) {
                matched = true;
                break;
            }
        if (!matched)
            continue;
        for (const PurchaseState& pair : pairs) {
            // A MouseDown in the previous round may have shortened the catalogue, so the index is
            // checked again before each read.
            if (kind >= purchaseKinds.size())
                break;
            GardenObject* taker = lookUp(SpecimenName(purchaseKinds[kind], pair.progress, pair.num));
            if (taker && taker->MouseDown(point))
                break;
        }
        // Looked up afresh, since the handlers above may have removed the object; if so, no sample
        // plays.
        GardenObject* clicked = lookUp(hovered);
        sound = clicked && clicked->IsClickSampleEnabled() ? purchase : kNoSample;
        RunPurchaseReaction(purchase);
        return;
    }
}

// ---- the people's reaction -------------------------------------------------------------------

void Garden::RunPurchaseReaction(const std::string& purchase)
{
    if (mode == 2 || mode == 3)
        return;
    // For a draw in 0..32767 this gives 0, 1 or 2 in nearly equal shares: 10922 gives 32766 /
    // 32768 = 0, 10923 gives 1, and 32767 gives 2. The one draw serves whichever branch is taken.
    const int r = RandomDraw() * 3 / 32768;
    std::string name = purchase;

    auto tomPlaysWithDog = [this]() {
        if (!HasPerson(tomInstance, "Tom", "RunPlayWithDog"))
            return;
        tomInstance->FastFinishCurrentBehaviuor(true);
        tomInstance->RunPlayWithDog(std::string(), 2.0f);
        ShowPressedCursor();
    };

    if (purchase == "Kennel") {
        GardenObject* dog = FindObject("Dog");
        // With the dog itself under the mouse, LittlePeople is never told: either Tom comes to
        // play or nothing happens. Otherwise a draw of 1 sends the dog into a kennel of level 1 or
        // more, and the rest falls through to LittlePeople.
        if (dog && dog->IsUnderMouse()) {
            if (RandomInt(0, 3) == 0)
                tomPlaysWithDog();
            return;
        }
        if (r == 1 && GetEffectiveLevel(kKennelKind) > 0) {
            if (HasPerson(dogInstance, "Dog", "GoInKennel")) {
                dogInstance->FastFinishCurrentBehaviuor(true);
                dogInstance->GoInKennel(2.0f);
                ShowPressedCursor();
            }
            return;
        }
    } else if (purchase == "Gamak") {
        // This branch does not return, so after RunGamak LittlePeople also receives the
        // "StartAction" message at the end.
        const std::string animation = "RockingInHammock" + std::to_string(RandomInt(1, 11));
        if (HasPerson(littlePeopleInstance, "LittlePeople", "RunGamak")) {
            littlePeopleInstance->FastFinishCurrentBehaviuor(true);
            littlePeopleInstance->RunGamak(animation);
        }
    } else if (purchase == "Ball") {
        // A draw of 0 is for Tom and the dog together. Draws 1 and 2 go to the dog alone if there
        // is a kennel; without one the action falls through to LittlePeople.
        if (r == 0) {
            tomPlaysWithDog();
            return;
        }
        if (GetEffectiveLevel(kKennelKind) > 0) {
            if (HasPerson(dogInstance, "Dog", "RunPlayBall")) {
                dogInstance->FastFinishCurrentBehaviuor(true);
                dogInstance->RunPlayBall(2.0f);
                ShowPressedCursor();
            }
            return;
        }
    } else if (purchase == "House") {
        if (StartsWith(hoveredName, "Phone"))
            name = "Phone";
        else if (hoveredName == "Kreslo")
            name = "Kreslo";
    } else if (purchase == "Coop") {
        // The three draws differ: 0 narrows the action to "Chicken" when a hen is hovered, 1 sends
        // Tom after a hen and ends here, and 2 leaves the plain "Coop" action.
        if (r == 0 && StartsWith(hoveredName, "Chicken"))
            name = "Chicken";
        if (r == 1) {
            if (HasPerson(tomInstance, "Tom", "RunCatchChicken")) {
                tomInstance->FastFinishCurrentBehaviuor(true);
                tomInstance->RunCatchChicken(std::string(), 2.0f);
                ShowPressedCursor();
            }
            return;
        }
    } else if (purchase == "Dartboard") {
        if (r == 1) {
            if (HasPerson(tomInstance, "Tom", "RunRogatka")) {
                tomInstance->FastFinishCurrentBehaviuor(true);
                tomInstance->RunRogatka("PlayRogatkaDartBoard", std::string(), "Tom_Popal", "Tom_Promazal");
                ShowPressedCursor();
            }
            return;
        }
    } else if (purchase == "Sprinkler") {
        if (r == 1) {
            SendToObject("Tom", Message("StartAction", "Sprinkler"));
            return;
        }
    }

    // LittlePeople gets both the action and the exact object. A click on an object whose name
    // starts with "Phone" inside "House" sends "Phone" as the name and the full object name as
    // nameObject.
    Message action("StartAction");
    action.getVariables().setString("name", name);
    action.getVariables().setString("nameObject", hoveredName);
    SendToObject("LittlePeople", action);
    appLog.Write("ClickGarden: " + name, "GREEN");
}

// ---- slingshot stones -----------------------------------------------------------------------

void Garden::OnSlingshotHit(const std::string& outcome, const IPoint& point)
{
    // Each outcome plays its sound first and then tries to mark something broken, so a missing
    // object or purchase still leaves the hit audible. An unknown outcome gets the common sound
    // only.
    if (outcome == "Pluh") {
        gameSounds().PlaySample("RogatkaPluh", false);
        if (ParticleEffect* effect = effects.AddEffect("Pluh")) {
            effect->SetPosition(FPoint(static_cast<float>(point.x), static_cast<float>(point.y)));
            effect->Reset();
        }
    } else if (outcome == "Window") {
        gameSounds().PlaySample("RogatkaWindow", false);
        // The same house table as the repair on "InitGarden", so that every
        // window broken here is mended there.
        const std::string house = BreakableHouse(GetPurchaseLevelByName("House"));
        if (!house.empty()) {
            Message broken("AddBroken");
            broken.getVariables().setPoint("pos", point);
            SendToObject(house, broken);
        }
    } else if (outcome == "Windmill") {
        gameSounds().PlaySample("RogatkaStyk", false);
        const std::string suffix = GetPurchaseStyleSuffix(kWindmillKind);
        if (!suffix.empty())
            SendToObject("Windmill" + suffix, Message("AddBroken"));
    } else if (outcome == "Kreslo") {
        gameSounds().PlaySample("RogatkaStyk", false);
        SendToObject("Kreslo", Message("AddBroken"));
    } else if (StartsWith(outcome, "Lantern")) {
        gameSounds().PlaySample("RogatkaWindow", false);
        const int instance = LanternInstance(outcome);
        auto choices = designChoices.find("Lantern");
        // The instance number indexes the lantern choices directly, so it must lie below their
        // count.
        if (instance < 0 || choices == designChoices.end() ||
            instance >= static_cast<int>(choices->second.size()))
            return;
        static const char* const kStyles[] = {"", "P1Mex", "P1Amer", "P1Eur"};
        const int level = choices->second[static_cast<std::size_t>(instance)].progress;
        // The table's entries 1 to 3 are the style suffixes; other levels send nothing. Outcome
        // "Lantern2" with progress 3 reaches the object "Lantern2P1Eur".
        if (level >= 1 && level <= 3)
            SendToObject(outcome + kStyles[level], Message("AddBroken"));
    } else if (outcome == "Sprinkler") {
        gameSounds().PlaySample("RogatkaStyk", false);
        const std::string suffix = GetPurchaseStyleSuffix(kSprinklerKind);
        if (suffix.empty())
            return;
        SendToObject("Sprinkler" + suffix, Message("AddBroken"));
        for (int i = 1; i <= kPolivalkaCount; ++i)
            SendToObject("Polivalka" + std::to_string(i), Message("AddBroken"));
    } else {
        gameSounds().PlaySample("RogatkaStyk", false);
    }
}

// ---- the hens -------------------------------------------------------------------------------

void Garden::StartFeedHen(const Message& message)
{
    const IPoint pos = ReadGardenValue<IPoint>(message, "pos");
    const int arrow = ReadGardenValue<int>(message, "arrow");
    // Worked out in a wider type: an arrow far outside 0..7 sends -1 (no
    // direction, the hen eats at "pos") instead of overflowing.
    const long long first = 8LL - arrow;
    // The two hens get different formulas. Arrow 6 gives the first hen 8 - 6 = 2 and the second 6
    // + 2 = 8, wrapped to 1. Arrow 3 gives 5 to both.
    long long second = static_cast<long long>(arrow) + 2;
    if (second > 7)
        second -= 7;
    const std::pair<const char*, long long> hens[] = {{"Chicken1", first}, {"Chicken2", second}};
    for (const auto& hen : hens) {
        // Arrow 0 gives the first hen 8, which still passes; values outside -1..9 become -1 before
        // the narrowing cast.
        const int direction = hen.second >= -1 && hen.second <= 9 ? static_cast<int>(hen.second) : -1;
        Message eat("StartEat");
        eat.getVariables().setPoint("pos", OffsetByDirection(pos.x, pos.y, direction));
        eat.getVariables().setInt("arrow", direction);
        SendToObject(hen.first, eat);
    }
}

// Compares squared distances, which order the same as real ones and need no root. "Chicken2" wins
// only when strictly nearer or when "Chicken1" is missing; on a tie, or with neither hen present,
// the answer is "Chicken1", so the caller cannot take the name as proof that the hen exists.
std::string Garden::FindNearestChicken(int x, int y)
{
    auto distance = [this, x, y](const char* name, float& result) {
        auto found = objects.find(name);
        if (found == objects.end() || !found->second)
            return false;
        const float dx = static_cast<float>(x) - found->second->x;
        const float dy = static_cast<float>(y) - found->second->y;
        result = dx * dx + dy * dy;
        return true;
    };
    float first = 0.0f;
    float second = 0.0f;
    const bool hasFirst = distance("Chicken1", first);
    const bool hasSecond = distance("Chicken2", second);
    if (hasSecond && (!hasFirst || second < first))
        return "Chicken2";
    return "Chicken1";
}
