// The ranch scene's messages about purchases: choosing the kind under work,
// buying a level of it, selling it, dropping the choice, previewing a design,
// keeping the creatures off a purchase and setting up the mega tree.
#include "ranch/Garden.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "ranch/GardenFlying.h"
#include "ranch/GardenValues.h"
#include "controls/JingleController.h"
#include "people/LittlePeople.h"
#include "base/LuaCalls.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "core/Random.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace {

// Compared with activeKind, while other tests for the kennel go by the name "Kennel". Both agree
// only as long as the catalogue keeps the kennel at this index.
const int kKennelKind = 4;
// The darts thrown at a dartboard just bought, around their centre.
const int kDarts = 5;
// Each dart is moved from this centre by up to 30 on both axes, so x stays within 172 to 232 and y
// within 590 to 650.
const int kDartX = 202;
const int kDartY = 620;
// A level is one digit of the progress string.
const int kLastProgressDigit = 9;

// A message's text as a decimal integer: 0 when it does not begin with one,
// held to the range of int.
long long ReadNumber(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    // Parsing stops at the first character that does not fit, so "12abc" gives 12. With "abc" the
    // end pointer stays at the start, which is how the next test recognises text without a number.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 0;
    // "99999999999" becomes 2147483647. The result stays a long long, so callers can add 1 to it
    // without overflow.
    return std::min<long long>(std::max<long long>(value, INT_MIN), INT_MAX);
}

// A bool of the message's values; missing, or of another kind, reads false.
bool ReadBool(const Message& message, const char* name) { return ReadGardenValue<bool>(message, name, false); }

// A float as the persons and the hub read it: "2.5", "3", "0.333333".
std::string PauseText(float pause)
{
    std::ostringstream text;
    // A locale with a decimal comma would otherwise change the text the receivers get.
    text.imbue(std::locale::classic());
    text << pause;
    return text.str();
}

// The line is a parameter because __LINE__ used in here would name this function instead of the
// place that reports.
void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "Garden", line); }

} // namespace

void Garden::AddPurchaseRows(MessageRows& rows)
{
    rows.emplace_back("SetActivePurchase", [](Garden& g, const Message& m) { g.SetActivePurchase(m); });
    rows.emplace_back("SetDisActivePurchase", [](Garden& g, const Message&) { g.SetDisActivePurchase(); });
    rows.emplace_back("Sell", [](Garden& g, const Message&) { g.SellActivePurchase(); });
    rows.emplace_back("Buy", [](Garden& g, const Message& m) { g.BuyActivePurchase(m); });
    rows.emplace_back("ChangeTexOfPurchase", [](Garden& g, const Message& m) { g.ChangeTexOfPurchase(m); });
    // For both scare messages the data is the purchase name, and empty data means the active kind
    // when the bird perches are set. The flag 0 tells the birds false, where SetActivePurchase
    // passes 1 for true.
    rows.emplace_back("ScareButterflies",
                      [](Garden& g, const Message& m) { g.UpdatePurchasePerches(true, 0, m.getData()); });
    rows.emplace_back("UnScareButterflies",
                      [](Garden& g, const Message& m) { g.UpdatePurchasePerches(false, 0, m.getData()); });
    rows.emplace_back("InitMegatree", [](Garden& g, const Message&) {
        g.megaTree.ChooseState();
        g.SendToObject("Gamak", Message("Init"));
    });
}

int Garden::ClampPurchaseLevel(const PurchaseRecord& kind, long long level) const
{
    // Levels index the specimens, so six of them allow levels 0 to 5 and a request for 9 becomes
    // 5. More than ten specimens still end at 9, to fit one digit. The size is cast before the
    // subtraction, so an empty list gives -1, which the next line lifts to 0.
    const int last = std::min(static_cast<int>(kind.specimens.size()) - 1, kLastProgressDigit);
    return static_cast<int>(std::max<long long>(0, std::min<long long>(level, std::max(last, 0))));
}

void Garden::UpdatePurchasePerches(bool changing, int birdFlag, const std::string& name)
{
    // The bird step reads activeKind and selectedChoice when the name is empty, so callers run
    // this before clearing either. ApplyUnboughtPerches comes last, after the three steps have
    // made their changes.
    SetPerchesBlockedForPurchase(changing, name);
    SetBirdPerchesForPurchase(changing, birdFlag, name);
    SetBeePerchesForPurchase(changing, name);
    ApplyUnboughtPerches();
}

void Garden::SetActivePurchase(const Message& message)
{
    const long long number = ReadNumber(message.getData());
    // A negative number chooses no kind, as does one the catalogue lacks.
    if (number < 0) {
        activeKind = -1;
        return;
    }
    // The comparison is made on the wide number, before it is narrowed to int for use as an index.
    if (number >= static_cast<long long>(purchaseKinds.size())) {
        Report("SetActivePurchase: no purchase kind " + std::to_string(number) + " in the catalogue of " +
                   std::to_string(purchaseKinds.size()),
               __LINE__);
        activeKind = -1;
        return;
    }
    activeKind = static_cast<int>(number);
    const PurchaseRecord& kind = purchaseKinds[activeKind];
    // A selected instance is dropped when the kind is already bought and has no design choices. In
    // the other cases it stays, and the hover is set to match it.
    if (IsPositionSet(selectedChoice)) {
        if (!designChoices.count(kind.name) && kind.level > 0) {
            selectedChoice = DesignChoice(-1, -1);
            hoveredChoice = DesignChoice(-1, -1);
        } else {
            hoveredChoice = selectedChoice;
        }
    }
    previousLevel = activeKindLevel;
    // Remembers the level at the moment of choosing. SetDisActivePurchase puts it back if nothing
    // is bought, and BuyActivePurchase turns it into previousLevel to tell a first purchase from a
    // redesign.
    activeKindLevel = kind.level;
    // Creatures are kept off while the kind is under work. The empty name means the active kind,
    // so activeKind has to be set by now.
    UpdatePurchasePerches(true, 1, "");
    BeginShopping();
    // BeginShopping leaves the dog out while the kennel is unbought, so it gets this message of
    // its own.
    if (activeKind == kKennelKind && kind.level <= 0)
        SendToObject("Dog", Message("SatNearKennel", "1000"));
    previewActive = false;
    previewLevel = -1;
}

void Garden::SetDisActivePurchase()
{
    if (activeKind < 0 || activeKind >= static_cast<int>(purchaseKinds.size()))
        return;
    PurchaseRecord& kind = purchaseKinds[activeKind];
    // Undoes any change of level made since the kind was chosen, by restoring the level
    // SetActivePurchase noted.
    kind.level = ClampPurchaseLevel(kind, activeKindLevel);
    // Has to run before activeKind and selectedChoice are cleared, as the empty name is resolved
    // through them.
    UpdatePurchasePerches(false, 0, "");
    activeKind = -1;
    previousLevel = activeKindLevel;
    activeKindLevel = -1;
    selectedChoice = DesignChoice(-1, -1);
    hoveredChoice = DesignChoice(-1, -1);
    // Sends nothing during power rain, but the choice has been cleared by then in either case.
    EndBuy();
    previewActive = false;
    previewLevel = -1;
}

void Garden::SellActivePurchase()
{
    // The preview ends even when no kind is active and the method returns below.
    previewActive = false;
    previewLevel = -1;
    if (activeKind < 0 || activeKind >= static_cast<int>(purchaseKinds.size()))
        return;
    PurchaseRecord& kind = purchaseKinds[activeKind];
    const std::string name = kind.name;
    previousLevel = activeKindLevel;
    kind.level = 0;
    activeKindLevel = 0;
    // Selling takes away every instance of the kind, whichever one is selected.
    auto choices = designChoices.find(name);
    if (choices != designChoices.end())
        for (PurchaseState& choice : choices->second)
            choice.progress = 0;
    // The kind's level is already 0 here, so with no instance selected SetBirdPerchesForPurchase
    // finds no bought record and does not open its bird perches again.
    UpdatePurchasePerches(false, 0, "");
    // Back to the count LoadProgress starts from, before any purchase changes it.
    if (name == "Gazone")
        butterflyCount = 3;
    else if (name == "Kennel")
        birds.SetPresentByType(false, 1);
    else if (name == "Dartboard")
        FinishDarts();
    soundCues.StopByName(name);
    SetPerchLevelForPurchase(0, name);
    // Repeated although UpdatePurchasePerches ended with it, because SetPerchLevelForPurchase has
    // run since.
    ApplyUnboughtPerches();
    activeKind = -1;
    selectedChoice = DesignChoice(-1, -1);
    hoveredChoice = DesignChoice(-1, -1);
}

void Garden::ChangeTexOfPurchase(const Message& message)
{
    const long long number = ReadNumber(message.getData());
    // The value -1 chooses no design: it only sets previewTime and leaves previewActive and
    // previewLevel as they are.
    if (number == -1) {
        previewTime = 0.2f;
        return;
    }
    previewActive = true;
    // Designs are numbered from 0 and levels from 1, so "0" previews level 1. With an active kind
    // the level is held to its specimens, and otherwise only to the range of one digit.
    if (activeKind >= 0 && activeKind < static_cast<int>(purchaseKinds.size()))
        previewLevel = ClampPurchaseLevel(purchaseKinds[activeKind], number + 1);
    else
        previewLevel = static_cast<int>(std::max<long long>(0, std::min<long long>(number + 1, kLastProgressDigit)));
    previewTime = 0.0f;
}

void Garden::BuyActivePurchase(const Message& message)
{
    // A message without this value counts as a purchase from outside the design view: it starts
    // the animation, shows the hint and may lead to a trophy.
    const bool fromDesign = ReadBool(message, "from_designe");
    if (!fromDesign) {
        SendToSelf("StartAnimationPurchase");
        gameInfo.ShowHint("TrainShopBuyBed_2_Fermer");
    }
    previewActive = false;
    previewLevel = -1;
    // The message counts designs from 0, so "2" asks for level 3. Text without a number reads as 0
    // and asks for level 1.
    const long long requested = ReadNumber(message.getData()) + 1;
    if (activeKind < 0 || activeKind >= static_cast<int>(purchaseKinds.size()))
        return;
    // The record is copied: the persons and objects told below may change
    // the catalogue.
    const int kindIndex = activeKind;
    const PurchaseRecord kind = purchaseKinds[kindIndex];
    const std::string& name = kind.name;

    // Taken before activeKindLevel is overwritten. The steps below, ShowBoughtPurchase included,
    // read 0 here as a first purchase and anything else as a redesign.
    previousLevel = activeKindLevel;
    IsBuy(kind.buyPause);
    gameInfo.setLocalString("LastBuying", name);
    const int level = ClampPurchaseLevel(kind, requested);
    // The index is tested again because the listeners of IsBuy may have changed the catalogue
    // since the record was copied.
    if (kindIndex < static_cast<int>(purchaseKinds.size()))
        purchaseKinds[kindIndex].level = level;
    activeKindLevel = level;

    // The design choices of the kind take the level: the selected instance,
    // or every one.
    auto choices = designChoices.find(name);
    const bool selected = IsPositionSet(selectedChoice);
    // With an instance selected, only that one takes the level, and an index outside the list is
    // reported without stopping the purchase. With none selected, all instances take it. The
    // dartboard's darts belong to the case where the kind has no design choices.
    if (selected && choices != designChoices.end()) {
        const int item = selectedChoice.second;
        if (item >= 0 && item < static_cast<int>(choices->second.size()))
            choices->second[static_cast<std::size_t>(item)].progress = level;
        else
            ReportOnce("buy-choice:" + name + ":" + std::to_string(item),
                       "Buy: " + name + " has no design choice " + std::to_string(item), __LINE__);
    } else if (choices == designChoices.end() && name == "Dartboard") {
        // Darts from an earlier purchase are finished before five new ones are added.
        FinishDarts();
        for (int i = 0; i < kDarts; ++i) {
            const int x = kDartX + RandomInt(-30, 30);
            const int y = kDartY + RandomInt(-30, 30);
            // The list owns the darts, and ResetForNewQuest deletes whatever is still in it. The
            // fourth argument rises by 0.3 per dart: 1.0, 1.3, 1.6, 1.9 and 2.2.
            flyingObjects.push_back(new GardenDart(static_cast<float>(x), static_cast<float>(y), 1.0f,
                                                   1.0f + 0.3f * static_cast<float>(i), true));
        }
    } else if (choices != designChoices.end()) {
        for (PurchaseState& choice : choices->second)
            choice.progress = level;
    }

    // Reads selectedChoice and previousLevel, so it must run before the choice is cleared at the
    // end.
    ShowBoughtPurchase(kind, level);
    // Lifts the block set by SetActivePurchase. The new level is already stored, which
    // SetBirdPerchesForPurchase needs to open the sets of a kind bought for the first time.
    UpdatePurchasePerches(false, 0, "");

    if (name == "Gazone") {
        // On a redesign the butterflies are all stopped where they are. On a first purchase only
        // the added ones respawn: with a count of 3, those at indices 3 to 7. The count becomes 8
        // only afterwards, since the loop starts from the old one.
        if (previousLevel != 0) {
            for (Butterfly& butterfly : butterflies)
                butterfly.StopAtPosition();
        } else {
            for (int i = std::max(butterflyCount, 0); i < 8 && i < static_cast<int>(butterflies.size()); ++i)
                butterflies[static_cast<std::size_t>(i)].Respawn();
        }
        butterflyCount = 8;
    } else if (name == "Kennel" && previousLevel == 0) {
        SendToObject("Dog", Message("SturtBuy"));
    } else if (name == "Beds") {
        gameInfo.setLocalInt("PlantBuyLevelNumber", gameInfo.getLocalInt("GardenLevelNumber", 0));
    } else if (name == "Lantern") {
        PlayJingle(level == 5 ? "BuildLanternNew" : "BuildLantern", 0.7f, 0.5f);
    } else if (name == "Bush") {
        PlayJingle("BuildBush", 0.7f, 0.5f);
    } else if (name == "FruitGarden") {
        PlayJingle("BuildFruitGarden", 0.7f, 0.5f);
    }

    soundCues.PlayForPurchase(name);
    SetPerchLevelForPurchase(level, name);
    // Needed again after SetPerchLevelForPurchase, as in SellActivePurchase.
    ApplyUnboughtPerches();

    // The kennel is left out because ShowBoughtPurchase tells the persons about the dog itself,
    // with StartBuyDog. No statistics row is written for it either.
    if (name != "Kennel") {
        const bool redesign = previousLevel != 0;
        const char* told = redesign ? "DesignPurchase" : "BuyNewPurchase";
        SendToPerson(littlePeopleInstance, "LittlePeople", Message(told, name));
        SendToPerson(tomInstance, "Tom", Message(told, name));
        const std::string gardenLevel = std::to_string(gameInfo.getLocalInt("GardenLevelNumber", 0));
        if (redesign) {
            gameInfo.NewStatRow("Design");
            gameInfo.SetStatValue("Design", "Name", name);
            gameInfo.SetStatValue("Design", "PrevProgr", std::to_string(previousLevel));
            gameInfo.SetStatValue("Design", "Progress", std::to_string(level));
            gameInfo.SetStatValue("Design", "Lvl", gardenLevel);
            gameInfo.SetStatValue("Design", "Iter", std::to_string(gameInfo.getGardenIter()));
        } else {
            gameInfo.NewStatRow("Buy");
            gameInfo.SetStatValue("Buy", "Name", name);
            gameInfo.SetStatValue("Buy", "Progress", std::to_string(level));
            gameInfo.SetStatValue("Buy", "Lvl", gardenLevel);
        }
    }

    // Cleared only now, because the perch update and ShowBoughtPurchase above still depend on the
    // active kind or the selected instance.
    activeKind = -1;
    selectedChoice = DesignChoice(-1, -1);
    hoveredChoice = DesignChoice(-1, -1);
    MouseMove(IPoint(-1, -1));

    gameInfo.setLocalString("LastPurchase", name);
    // Hands the new levels and choices to gameInfo. The Save at the end then writes them together
    // with any trophy granted in between.
    SaveGarden();

    if (!fromDesign && gameInfo.GetNumberOfPurchase() == 20)
        GrantRanchTrophy();
    // The money is spent and the purchase stands: a step the player would
    // not want to make again, so the player data is written at once.
    gameInfo.Save();
}

void Garden::ShowBoughtPurchase(const PurchaseRecord& kind, int level)
{
    const std::string& name = kind.name;
    const std::vector<std::string> noNames;
    // Both branches are existing const vectors, so the reference binds without a copy. A level
    // without specimens gives an empty list, and then no object is highlighted.
    const std::vector<std::string>& names =
        level >= 0 && level < static_cast<int>(kind.specimens.size()) ? kind.specimens[level] : noNames;
    const std::string pause = PauseText(kind.buyPause);

    auto choices = designChoices.find(name);
    // For a selected instance only the object at its index is highlighted, and the method returns
    // before the steps meant for the whole purchase.
    if (IsPositionSet(selectedChoice) && choices != designChoices.end()) {
        const int item = selectedChoice.second;
        if (item >= 0 && item < static_cast<int>(names.size())) {
            if (GardenObject* object = FindObject(names[static_cast<std::size_t>(item)]))
                object->SetHighlight(1, 0.0f);
        } else {
            ReportOnce("buy-item:" + name + ":" + std::to_string(level) + ":" + std::to_string(item),
                       "Buy: level " + std::to_string(level) + " of " + name + " has no item " + std::to_string(item),
                       __LINE__);
        }
        SendToHub(Message("BackUpPanel", "1"));
        return;
    }

    // Hives are highlighted one after another, with delays of 0.15, 1.15, 2.15 and so on. A name
    // missing from the scene is skipped without using up a delay.
    float hiveDelay = 0.15f;
    for (const std::string& objectName : names) {
        auto found = objects.find(objectName);
        // The map may hold a null object under a name, so finding the entry is not enough.
        if (found == objects.end() || !found->second)
            continue;
        // In the other branch the object "Dog" is highlighted only on a first purchase, so
        // choosing another kennel design leaves it alone.
        if (name == "Hive") {
            found->second->SetHighlight(1, hiveDelay);
            hiveDelay += 1.0f;
        } else if (objectName != "Dog" || previousLevel == 0) {
            found->second->SetHighlight(1, -1000.0f);
        }
    }
    if (name == "Kennel") {
        // previousLevel still holds the level before this purchase, so the persons hear about the
        // dog only when the kennel is new.
        if (previousLevel == 0) {
            SendToPerson(littlePeopleInstance, "LittlePeople", Message("StartBuyDog"));
            SendToPerson(tomInstance, "Tom", Message("StartBuyDog"));
            SendToHub(Message("BackUpPanel", pause));
        } else {
            SendToHub(Message("BackUpPanel", "2"));
        }
    } else {
        SendToHub(Message("BackUpPanel", pause));
    }
    if (name == "Store")
        for (const char* tool : {"Leyka", "Ball", "Box", "Shovel", "Vedro"})
            SendToObject(tool, Message("SetBuyingFromStore"));
}

void Garden::GrantRanchTrophy()
{
    const int finished = gameInfo.GetNumberOfFinishedRanches();
    if (finished == 1)
        gameInfo.setLocalBool("EndOfGameShowed", true);
    // One copy serves all three frames, so every check sees the progress as it was before a trophy
    // is granted.
    const std::string progress = gameInfo.GetTrophyProgress();
    // A frame whose number the scripts do not give, or that lies outside the
    // progress, is not won (logged).
    auto notWon = [&](const char* frame) {
        bool failed = false;
        const int id = CallLuaIntFunctionWithString("GetTrophyIdByName", frame, &failed);
        if (failed) {
            appLog.LogError(std::string("Garden: GetTrophyIdByName gave no number for ") + frame +
                            "; that trophy is not granted");
            return false;
        }
        // The negative test comes first, as a negative number cast to size_t would turn into a
        // huge index.
        if (id < 0 || static_cast<std::size_t>(id) >= progress.size()) {
            appLog.LogError(std::string("Garden: the trophy ") + frame + " has the number " + std::to_string(id) +
                            ", outside the trophy progress of " + std::to_string(progress.size()) +
                            "; it is not granted");
            return false;
        }
        // A '0' at the trophy's place means it is not yet won, and any other character counts as
        // won.
        return progress[static_cast<std::size_t>(id)] == '0';
    };
    const char* const frames[] = {"Frame1", "Frame2", "Frame3"};
    // All three frames are looked up before any is granted, so each one with an unusable number is
    // logged, even if it is not the one due now.
    bool open[3];
    for (int i = 0; i < 3; ++i)
        open[i] = notWon(frames[i]);
    for (int i = 0; i < 3; ++i) {
        // Each frame belongs to one count of finished ranches: with 2 finished only Frame2 can be
        // granted, and only if still open. A count of 0 or above 3 grants nothing.
        if (open[i] && finished == i + 1) {
            gameInfo.SetTrophyProgress(frames[i]);
            return;
        }
    }
}
