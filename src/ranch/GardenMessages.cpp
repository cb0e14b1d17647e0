// The ranch scene's messages: one table of handled names, the default route
// for every other name, and the messages that start, save, reset and switch
// the scene.
#include "ranch/Garden.h"

#include "fauna/Dog.h"
#include "base/GameInfo.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "base/LuaCalls.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

namespace {

// The position in this array is the level that BreakableHouse takes, so the order matters.
// InitGarden walks the whole array.
const char* const kBreakableHouses[] = {"HouseP04Old", "HouseP05Mex", "HouseP02Amer", "HouseP06Eur"};
const char* const kBeds[] = {"Bed0Eur", "Bed1Eur", "Bed0Mex", "Bed1Mex", "Bed0Amer", "Bed1Amer"};

bool DevMode() { return gameInfo.getGlobalBool("DevMode", false); }

} // namespace

// Maps a level from 0 to 3 to a house name: level 0 gives HouseP04Old, level 3 gives HouseP06Eur,
// and -1 or 4 gives an empty string. The bound 4 is written by hand and must follow the length of
// the array.
const char* Garden::BreakableHouse(int level)
{
    return level >= 0 && level < 4 ? kBreakableHouses[level] : "";
}

// The table is built once, on the first call, and then shared. Handlers capture nothing and get
// the Garden as an argument, so no row is tied to one scene object.
const std::unordered_map<std::string, Garden::MessageHandler>& Garden::MessageTable()
{
    static const std::unordered_map<std::string, MessageHandler> table = [] {
    std::unordered_map<std::string, MessageHandler> table = {
        {"ActiveLinda", [](Garden& g, const Message&) { g.lindaActive = true; }},
        {"DeleteKost",
         [](Garden& g, const Message&) {
             delete g.bone;
             // Clearing the pointer makes a repeated message harmless, since deleting null does
             // nothing.
             g.bone = nullptr;
         }},
        {"InitGarden",
         [](Garden& g, const Message&) {
             g.selectedChoice = DesignChoice(-1, -1);
             // SendToSelf runs the handler before it returns, so progress is loaded here, before
             // the houses and beds get their messages, and loaded again as the last step.
             g.SendToSelf("LoadGarden");
             g.SendToSelf("DeleteKost");
             const std::string previous = gameInfo.getLocalString("PrevLevelName", "");
             // With no stored previous level the text is empty, and then only objects whose own
             // previousLevelName is empty match.
             for (OneTimeObject& object : g.oneTimeObjects)
                 object.matchesPreviousLevel = object.previousLevelName == previous;
             for (const char* house : kBreakableHouses)
                 g.SendToObject(house, Message("DeleteBroken"));
             for (const char* bed : kBeds)
                 g.SendToObject(bed, Message("SetPlantsState"));
             g.LoadProgress();
         }},
        {"LoadGarden", [](Garden& g, const Message&) { g.LoadProgress(); }},
        {"SaveGarden", [](Garden& g, const Message&) { g.SaveGarden(); }},
        {"ReleaseResources",
         [](Garden& g, const Message&) {
             // The garden is saved before ranchISpy is told to clear.
             g.SaveGarden();
             g.ranchISpy.AcceptMessage(Message("Clear"));
         }},
        {"DestroyGarden", [](Garden& g, const Message&) { g.ResetForNewQuest(); }},
        {"StopMusic", [](Garden& g, const Message&) { g.soundCues.StopAll(); }},
        {"PlayBuildSound", [](Garden& g, const Message&) { g.soundCues.PlayBuildSounds(); }},
        {"CheckSounds",
         [](Garden& g, const Message&) {
             // The timer is reset first, so both the early return and the quieter branch leave it
             // at -1. Only the branch where Iter4History5 was not shown sets it to 80.
             g.tradeHouseCueTimer = -1.0f;
             if (!gameInfo.HistoryWasNotShow("Iter5History4") || gameInfo.HistoryWasNotShow("Iter4History4"))
                 return;
             if (gameInfo.HistoryWasNotShow("Iter4History5")) {
                 g.soundCues.PlayLinked("trade_house", 1.0f);
                 g.tradeHouseCueTimer = 80.0f;
             } else {
                 g.soundCues.PlayLinked("trade_house", 0.3f);
             }
         }},
        {"SetDesignMode",
         [](Garden& g, const Message&) {
             // The values change only when the mode really changes, so a repeated message does not
             // throw peopleAlpha back to 0.999. SetNormalMode guards its 0.001 in the same way.
             if (g.mode != 1) {
                 g.mode = 1;
                 g.peopleAlpha = 0.999f;
             }
         }},
        {"SetNormalMode",
         [](Garden& g, const Message&) {
             if (g.mode != 0) {
                 g.mode = 0;
                 g.hoveredKind = -1;
                 g.peopleAlpha = 0.001f;
             }
         }},
        {"StartMainMenuMode",
         [](Garden& g, const Message&) {
             g.mainMenuMode = true;
             g.SendToPerson(littlePeopleInstance, "LittlePeople", Message("StartMainMenuMode"));
             g.SendToPerson(tomInstance, "Tom", Message("StartMainMenuMode"));
             // An existing Linda is switched off by a direct call instead of a message. Without
             // one, SendToPerson gets null and merely logs the absence.
             if (lindaInstance)
                 lindaInstance->SetActiveLinda(false);
             else
                 g.SendToPerson(nullptr, "Linda", Message("StartMainMenuMode"));
         }},
        {"EndMainMenuMode",
         [](Garden& g, const Message&) {
             g.mainMenuMode = false;
             g.SendToPerson(littlePeopleInstance, "LittlePeople", Message("EndMainMenuMode"));
             g.SendToPerson(tomInstance, "Tom", Message("EndMainMenuMode"));
         }},
        {"StartRanchISpy",
         [](Garden& g, const Message& m) {
             // Mode 3 also makes RouteByDefault pass unhandled messages on to ranchISpy. The
             // variant without Pers differs only in leaving the persController flags as they are.
             g.mode = 3;
             g.persController.SetFlagAll(true);
             g.StartRanchISpyLevel(m);
         }},
        {"StartRanchISpyWithoutPers",
         [](Garden& g, const Message& m) {
             g.mode = 3;
             g.StartRanchISpyLevel(m);
         }},
        {"FinishRanchISpy",
         [](Garden& g, const Message&) {
             g.mode = 0;
             g.persController.SetFlagAll(false);
         }},
        {"RestartRanchISpy", [](Garden& g, const Message& m) { g.ranchISpy.AcceptMessage(m); }},
        {"SaveRanchISpyProgress", [](Garden& g, const Message&) { g.ranchISpy.SaveProgress(); }},
        {"ShopStartISpyInRanch", [](Garden& g, const Message&) { g.persController.SetFlagAll(true); }},
        {"HelpMode", [](Garden& g, const Message&) { g.updateFrozen = true; }},
        {"EndHelpMode", [](Garden& g, const Message&) { g.updateFrozen = false; }},
    };
    MessageRows rows;
    // These rows come after the ones above, and emplace does not overwrite: if a name occurs
    // twice, the first handler stays and the second is only logged as an error.
    AddPurchaseRows(rows);
    AddQuestRows(rows);
    AddCharacterRows(rows);
    for (const auto& row : rows)
        if (!table.emplace(row.first, row.second).second)
            appLog.LogError("Garden: two handlers for the message " + std::string(row.first));
    return table;
    }();
    return table;
}

bool Garden::IsHandledMessage(const std::string& name) { return MessageTable().count(name) != 0; }

// Dispatches in three steps: developer keys, the table, then the default route. A message found in
// the table stops there, so objects and bees do not receive it unless the handler sends it on.
// KeyPress outside developer mode is treated like any other name.
void Garden::AcceptMessage(const Message& message)
{
    const std::string name = message.getPublisher();
    if (name == "KeyPress" && DevMode()) {
        DeveloperKey(message);
        return;
    }
    const auto& table = MessageTable();
    auto row = table.find(name);
    if (row != table.end()) {
        row->second(*this, message);
        return;
    }
    RouteByDefault(message);
}

void Garden::RouteByDefault(const Message& message)
{
    // A receiver may reload or remove objects: the walk goes over a copy of
    // the names and looks each one up again.
    std::vector<std::string> names;
    names.reserve(objects.size());
    for (const auto& entry : objects)
        names.push_back(entry.first);
    for (const std::string& name : names) {
        auto found = objects.find(name);
        if (found != objects.end() && found->second)
            found->second->AcceptMessage(message);
    }
    bees.AcceptMessage(message);
    // The mode is read after the objects have had the message, so a receiver that changes it also
    // changes who comes next. In modes other than 2 and 3 the route ends with the bees.
    if (mode == 3)
        ranchISpy.AcceptMessage(message);
    else if (mode == 2)
        questController.AcceptMessage(message);
}

// Handles the message at once: its effects are complete when the call returns, which InitGarden
// relies on for its order of steps.
void Garden::SendToSelf(const std::string& name, const std::string& text)
{
    const Message message(name, text);
    AcceptMessage(message);
}

void Garden::SendToObject(const std::string& name, const Message& message)
{
    // A name with no object is dropped without a log entry, unlike in SendToHub and SendToPerson.
    if (GardenObject* object = FindObject(name))
        object->AcceptMessage(message);
}

GUI::Widget* Garden::FindHub()
{
    Core::GUIManager& manager = Core::guiManager();
    // The layer is asked for only once it is known to exist; callers must expect null.
    if (!manager.HasLayer("Shop"))
        return nullptr;
    Layer* layer = manager.getLayer("Shop");
    return layer ? layer->getWidget("Shop") : nullptr;
}

void Garden::SendToHub(const Message& message)
{
    if (GUI::Widget* hub = FindHub()) {
        // insert reports true only for a new key, so each message name is logged once however
        // often it is sent. The "hub:" and "person:" prefixes keep the two kinds of key apart in
        // the shared set.
        hub->AcceptMessage(message);
    } else if (reportedNames.insert("hub:" + message.getPublisher()).second) {
        appLog.Write("Garden: no hub for the message " + message.getPublisher(), "Gray");
    }
}

void Garden::SendToPerson(GardenObject* person, const char* personName, const Message& message)
{
    if (person) {
        person->AcceptMessage(message);
    } else if (reportedNames.insert(std::string("person:") + personName + ":" + message.getPublisher()).second) {
        appLog.Write(std::string("Garden: no ") + personName + " for the message " + message.getPublisher(), "Gray");
    }
}

// Loads the level, and with a start_debug variable also rebuilds the garden to suit it. The
// progress is taken from ranchISpy, so LoadLevel has to come first; design choices and purchases
// are cleared before LoadProgress runs.
void Garden::StartRanchISpyLevel(const Message& message)
{
    ranchISpy.LoadLevel(message.getData(), &beePoints);
    if (!message.getVariables().findName("start_debug"))
        return;
    gameInfo.SetGardenProgress(gameInfo.PremiumMode() ? ranchISpy.premiumProgress : ranchISpy.gardenProgress);
    for (int kind = 0; kind < static_cast<int>(purchaseKinds.size()); ++kind)
        ResetDesignChoiceLevels(kind);
    gameInfo.ClearPurchases();
    LoadProgress();
    CallLuaIntFunctionNoArgs("UploadGardenResource");
}
