// Tom's games from outside. The input is Tom_Settings.xml; Tom, on a real
// ranch scene with every purchase bought and three butterflies, then starts
// each of his games with an empty name, an unknown one, one cut from the
// input and every name his points have; his handler gets each of its rows
// with odd data ("abc", "9", "-1", text from the input); and he lives 2000
// updates of 0.05 s. Nothing may crash or hang, and his queue stays bounded.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "fauna/RanchCreatures.h"
#include "people/Tom.h"
#include "ranch/Garden.h"

#include "../support/FuzzSupport.h"
#include "../support/RanchTestObjects.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kPurchases =
    "<R><Objects><Object name=\"Ball\" type=\"staticTexture\" x=\"300\" y=\"300\" yBound=\"0\"/></Objects>"
    "<Purchases><Purchase name=\"Kennel\" buyPause=\"1\"><Specimen/></Purchase></Purchases></R>";

// Every row of his handler and the behaviours' own messages.
const char* const kRows[] = {
    "KeyPress",        "DropBall",          "StartNewspaper",   "StartBuyDog",       "StartAction",
    "SetBehaviour",    "TomStopWaitDog",    "TomTakeBall",      "TomTalkWithChicken", "FinishTalkChicken",
    "StartShoot",      "ChickenGoToPoint",  "TomCatchChicken",  "DogGoToPoint",      "ToVurirFinishOnlyCurAction",
    "ToDogFinishOnlyCurAction", "StartTomPlayDog", "KickBall",  "StartSprinkler",    "ClickInDialog",
    "KickBallToDog",   "StartCatchButterfly", "ScareButterfly", "EndScareButterfly", "UnscareBatterfly",
    "ReadyToDialog",   "FinishDialogAction", "TalkText",        "Rotate",            "FeedDog",
    "BeginShopping",   "EndBuy",            "IsBuy",            "StartMainMenuMode", "EndMainMenuMode",
    "TalkPhrase",      "RunHearts",         "BuyNewPurchase",   "DesignPurchase",    "StartTutorial",
    "AddTutorialAnim", "EndTutorial",       "TakeObject",       "DropObject",        "Unknown"};

void NoBox(const std::string&, const std::string&) {}

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_tom_behaviours_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        if (FILE* f = std::fopen((folder / "Purchases.xml").c_str(), "wb")) {
            std::fputs(kPurchases, f);
            std::fclose(f);
        }
        PersParent::mapsLoaded = true;
        Core::OpenLuaState();
        RunLuaString("function Tom_Logic() end\n"
                     "function TomGetNameIdleAnim(t) return 'Tom_Neytral' end\n"
                     "function TomGetNameIdleAnimForTalk(t) return '' end\n");
    }
    ~World()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ranchtest::ScopedCreators creators{"staticTexture"};
    fuzzsupport::SilentSounds sounds{1};
    std::filesystem::path folder;
};

// A queue longer than this is a fault: every game queues a few hundred
// actions at most.
const std::size_t kMostActions = 5000;

void Frames(Tom& tom, Garden& garden, int count)
{
    for (int i = 0; i < count; ++i) {
        tom.Update(0.05f);
        garden.Update(0.05f);
        if (tom.actions.size() > kMostActions)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size > 64 * 1024)
        return 0;
    SeedRandom(1);
    gameInfo.SetGardenProgress("1111111111111");
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(world.folder);
    std::unique_ptr<Tom> tom(new Tom);
    tom->x = 400.0f;
    tom->y = 300.0f;
    // The scene belongs to its layer, which hears what Tom sends the ranch.
    Garden* garden = new Garden("Garden");
    auto* layer = new Layer("Garden");
    layer->AddWidget(garden);
    Core::guiManager().AddLayer(layer);
    for (PurchaseRecord& record : garden->purchaseKinds)
        record.level = 1;
    garden->butterflies.assign(3, Butterfly());
    garden->butterflyCount = 3;
    for (int i = 0; i < 3; ++i)
        garden->butterflies[static_cast<std::size_t>(i)].x = 350.0f + 30.0f * static_cast<float>(i);

    tom->LoadSettingsText(std::vector<char>(data, data + size), "fuzz");
    GardenObjectMap objects = garden->objects;
    tom->LinkObjects(objects, garden);

    std::vector<std::string> names{"", "Unknown", std::string(reinterpret_cast<const char*>(data), size < 12 ? size : 12)};
    for (const auto& p : tom->kickBallPoints)
        names.push_back(p.name);
    for (const auto& p : tom->playDogPoints)
        names.push_back(p.name);
    for (const auto& p : tom->rogatkaPoints)
        names.push_back(p.name);
    for (const auto& p : tom->talkWithChickenPoints)
        names.push_back(p.name);
    for (const auto& p : tom->catchChickenPoints)
        names.push_back(p.name);
    if (names.size() > 40)
        names.resize(40);

    for (const std::string& name : names) {
        tom->RunKickBall(name, name);
        tom->RunPlayWithDog(name, 2.0f);
        tom->RunRogatka(name, name, "", name);
        tom->RunTalkChicken(name);
        tom->RunCatchChicken(name, 2.0f);
        tom->RunSprinkler(name, 1.0f);
        tom->RunHunter();
        for (int quest : {-1, 0, 2, 7}) {
            tom->FindQuestItem(quest, name);
            tom->UseQuestItem(quest, name, name);
        }
        Frames(*tom, *garden, 10);
        tom->FastFinishCurrentBehaviuor(true);
    }

    const std::string fuzzed = names[2];
    for (const char* row : kRows)
        for (const std::string& text : {std::string(), std::string("abc"), std::string("9"), std::string("-1"),
                                        std::string("Sprinkler"), std::string("Sitting"), fuzzed}) {
            tom->AcceptMessage(Message(row, text));
            Frames(*tom, *garden, 1);
            if (tom->actions.size() > 1000)
                tom->CutToCurrentAction();
        }
    tom->dialogState = 0;
    tom->RunHunter();
    Frames(*tom, *garden, 2000);

    tom.reset();
    Core::guiManager().DeleteAllLayers();
    std::filesystem::current_path(started);
    gameInfo.SetGardenProgress("");
    gameInfo.globals.erase("DevMode");
    return 0;
}
