// The ranch's lasting state in the player's record (the progress string of
// one digit per purchase kind, the rain's strength and the design choices),
// the reset for a new story or player, and what the people hear while a
// purchase is bought.
#include "ranch/Garden.h"

#include "base/GameInfo.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include <sstream>

namespace {

// Place of the kennel in purchaseKinds. A level above 0 there is what makes TellBuyers include the
// dog.
const int kKennelKind = 4;

} // namespace

// ---- progress -----------------------------------------------------------------------------------

std::string Garden::MakeProgressString() const
{
    // The order of purchaseKinds is the format: levels 2, 0 and 5 give "205", and LoadProgress
    // hands character i back to kind i. Every level must stay a single digit, since a 10 would add
    // two characters and shift all later kinds.
    std::string progress;
    for (const PurchaseRecord& record : purchaseKinds)
        progress += std::to_string(record.level);
    return progress;
}

void Garden::SaveGarden()
{
    // These calls only hand the state to gameInfo. BuyActivePurchase follows them with
    // gameInfo.Save() to have the player data written.
    gameInfo.SetGardenProgress(MakeProgressString());
    gameInfo.setLocalFloat("GardenRain", rainCurrentStrength);
    SaveDesignChoices();
}

void Garden::SaveDesignChoices()
{
    for (const auto& entry : designChoices)
        gameInfo.SetPurchase(entry.first, GameInfo::PurchaseList(entry.second));
}

void Garden::SetNewPurchases(int value)
{
    // Every instance of every kind with design choices gets the same value, and each changed list
    // goes to gameInfo at once. The levels in purchaseKinds are not touched.
    for (auto& entry : designChoices) {
        for (PurchaseState& state : entry.second)
            state.progress = value;
        gameInfo.SetPurchase(entry.first, entry.second);
    }
}

void Garden::LoadProgress()
{
    // Starting values come first, because the loop below overrides some of them as it meets
    // particular purchases.
    birds.SetPresentByType(true, 1);
    birds.SetPresentByType(false, 2);
    butterflyCount = 3;
    soundCues.PlayUnlinked();
    for (CreaturePoints* points : {&butterflyPoints, &birdPoints, &beePoints})
        points->ResetVariants(false);

    // The profile's string may be of any length and hold anything: the
    // catalogue bounds it, and a character that is no digit is level 0.
    const std::string progress = gameInfo.GetGardenProgress();
    // Characters beyond the catalogue are ignored. With a string shorter than the catalogue, the
    // remaining records keep the level they had.
    for (std::size_t i = 0; i < progress.size() && i < purchaseKinds.size(); ++i) {
        const char digit = progress[i];
        PurchaseRecord& record = purchaseKinds[i];
        record.level = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        if (record.name == "Bush") {
            butterflyCount = 5;
        } else if (record.name == "Hive" && record.level > 0) {
            bees.AcceptMessage(Message("HiveEndBuy"));
            butterflyCount = 2;
        } else if (record.name == "Kennel") {
            SendToObject("Dog", Message("SatNearKennel", "10"));
        }
        if (record.level > 0)
            soundCues.PlayForPurchase(record.name);
        // Copies, so both calls below get this record's name and level even if the catalogue
        // changes while they run.
        const std::string name = record.name;
        const int level = record.level;
        RestoreDesignChoices(name, level);
        SetPerchLevelForPurchase(level, name);
    }

    // Respawning waits until the loop is over, when butterflyCount has its final value.
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        butterflies[i].Respawn();
    // This must precede the rain test below, which reads rainEnabled. That test raises
    // rainProgress until its quotient with the speed is at least 5: at speed 0.2, a progress of
    // 0.4 gives 2 and is lifted to 1.0.
    if (gameInfo.IsScreenSaver())
        rainEnabled = gameInfo.isRainInScreenSaver();
    // Before the first rain call the speed is 0 and there is no time to
    // measure yet.
    if (rainEnabled && rainSpeed > 0.0f && rainProgress / rainSpeed < 5.0f)
        rainProgress = 5.0f * rainSpeed;
    if (littlePeopleInstance)
        littlePeopleInstance->notShowPhraseTime = 0.0f;
    RefreshActiveObjects();
    // The state is chosen before Gamak is told to initialise, in the same order as for the
    // InitMegatree message.
    megaTree.ChooseState();
    SendToObject("Gamak", Message("Init"));
}

void Garden::ResetForNewQuest()
{
    designChoices.clear();
    soundCues.StopAll();
    SendToHub(Message("ClearShop"));
    SendToSelf("ClearPuddle");
    SendToPerson(littlePeopleInstance, "LittlePeople", Message("Reset"));
    SendToPerson(lindaInstance, "Linda", Message("Reset"));
    SendToPerson(tomInstance, "Tom", Message("Reset"));
    if (lindaInstance) {
        lindaInstance->SetPosition(IPoint(1026, 70));
        lindaInstance->SetActiveLinda(false);
    }
    SendToSelf("ChangeQuest");
    // The flying objects are the scene's own.
    std::vector<GardenObject*> flying;
    // Swapping empties the member before the first delete, so code reached from a destructor
    // cannot find a dangling pointer in flyingObjects.
    flying.swap(flyingObjects);
    for (GardenObject* object : flying)
        delete object;
    RefreshActiveObjects();
}

// ---- buying -------------------------------------------------------------------------------------

void Garden::TellBuyers(const Message& message)
{
    SendToObject("LittlePeople", message);
    SendToObject("Tom", message);
    // During a first kennel purchase the dog hears neither BeginShopping nor IsBuy, as both go out
    // before BuyActivePurchase stores the new level.
    if (LevelOfKind(kKennelKind) > 0)
        SendToObject("Dog", message);
}

void Garden::BeginShopping()
{
    // During power rain the persons and the dog are told nothing about buying. IsBuy and EndBuy
    // keep the same rule.
    if (IsPowerRain())
        return;
    SendToSelf("DeleteKost");
    const std::string name =
        activeKind >= 0 && activeKind < static_cast<int>(purchaseKinds.size()) ? purchaseKinds[activeKind].name : "";
    TellBuyers(Message("BeginShopping", name));
}

void Garden::IsBuy(float buyPause)
{
    if (IsPowerRain())
        return;
    std::ostringstream text;
    // The classic locale keeps the point as decimal separator whatever the program's locale, so
    // 2.5 is sent as "2.5" and not "2,5".
    text.imbue(std::locale::classic());
    text << buyPause;
    TellBuyers(Message("IsBuy", text.str()));
}

void Garden::EndBuy()
{
    if (IsPowerRain())
        return;
    TellBuyers(Message("EndBuy"));
}

void Garden::SetBirdPerchesForPurchase(bool blocked, int flag, const std::string& name)
{
    std::string purchase = name;
    // An empty name stands for the kind under work. Callers passing "" must therefore do so before
    // they reset activeKind to -1.
    if (purchase.empty() && activeKind >= 0 && activeKind < static_cast<int>(purchaseKinds.size()))
        purchase = purchaseKinds[activeKind].name;
    auto setSets = [&](const std::string& key) {
        for (PurchasePoints& set : birdPoints.sets)
            if (set.name == key)
                set.enabled = !blocked;
    };
    if (IsPositionSet(selectedChoice) && designChoices.count(purchase)) {
        // Perch sets of a single instance are named by purchase and index: instance 2 of "Beds" is
        // "Beds2". Only that set changes, and the other instances keep theirs.
        const std::string key = purchase + std::to_string(selectedChoice.second);
        if (selectedChoice.first > 0)
            setSets(key);
        if (blocked)
            birds.SendMessage(key, flag != 0);
        return;
    }
    // Without a selected instance the sets of the whole purchase change, but only if it has a
    // level above 0. The birds are still told about a block at level 0.
    for (const PurchaseRecord& record : purchaseKinds)
        if (record.name == purchase && record.level > 0)
            setSets(purchase);
    if (blocked)
        birds.SendMessage(purchase, flag != 0);
}
