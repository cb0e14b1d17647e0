// The hub's messages from outside. The input is read as a list of steps:
// a message (a known or unknown name, its text and a typed value), a frame,
// a mouse event, a ranch progress text or a developer key press (a code of
// the hub's and the ranch's tables, a random number or a text that is none,
// with Shift and F2-F5 held or not, developer mode on or off), the quest,
// history, dialogue and tutorial-step names among the messages (with and
// without the values they read), given to a hub on a recording ranch whose
// script answers come from the input too. Whatever arrives, the hub keeps a
// mode of 0..7 and never counts its moving panels below 0.
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "base/LuaCalls.h"
#include "hub/Shop.h"

#include "../support/ShopFuzzWorld.h"

#include "app/EngineScriptApi.h"
#include "app/Input.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "render/RenderDevice.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using hubtest::RecordingGarden;

const char* const kNames[] = {"InitMainMenu", "InitMainMenu2", "StartMainMenuPanel", "FromMainMenuToShop",
                              "CrossMenuMode", "FromShopToMainMenu", "FromISpyToMainMenu", "FromEnterNameToQuest",
                              "RestartLevel", "End move", "SaveGameInfo", "StartInitShop", "InitShop",
                              "InitCounter", "ClearShop", "ReleaseResources", "DeleteLetter", "CrossBuyMode",
                              "BackUpPanel", "KeyPress", "StartEyeMode", "StartDesignMode", "CrossDesignMode",
                              "OnStartPressed", "BackButtonPress", "HelpMode", "EndHelpMode", "Unknown",
                              // quests, histories, letters, dialogues, tutorial steps
                              "OnInitQuest", "OnCrosFadeOut", "ShowQuestPanel", "FromQuestMode", "LockQuest",
                              "UnLockQuest", "SetLockQuestTime", "GoToFindItem", "GoToUseItem", "Find Item",
                              "ItemUsed", "Quest Command", "Add Task", "CursorDisable", "DesactiveQuestItem",
                              "SaveQuestProgress", "OnShowWindow", "FinishQuest", "StartLetter", "CloseLetter",
                              "EndHistoryMode", "SkipHistoryButtonPress", "EndHistory", "StartQuestDialog",
                              "StartISpyDialog", "OnKillDialog", "StartEndGameDialog", "FinishEndGameEffect",
                              "StartTrainWindow", "KillTrainWindow", "SkipWithoutButton", "TrainSkip",
                              "TrainNoSkip", "TrainSkipPressed", "HideTrainWindow", "StartTrainButterfly",
                              "ShowButterflyHintCover", "RunTrainBox", "LetterStand", "StartTutorialLetterAgain",
                              "StartTuturialAfterFirstQuest", "StartTutorialAboutBed", "EnterDogName"};
// Values some of those names read.
const char* const kValueNames[] = {"to", "from", "Quest Message", "Letter Name"};
const char* const kValues[] = {"Fermer", "Ochki", "Start Letter", "Letter1", "Bush", ""};
const char* const kTypes[] = {"newspaper", "mult", "quest", "letter", "phone", "ranch_ispy", "other", ""};
const int kDevKeys[] = {62,  123, 59,  108, 92,  34,  121, 116, 84,  114, -122, 105, 107, 113, 91,  47,  42, 46,
                        111, 79,  98,  43,  45,  93,  109, -119, 104, 110, 102, 70,  48,   53,  101, 69,  103, 106,
                        112, 117, 120, 122, -27, -33, -34, -37, -38, -39,  -40, -66, -115, -120, 0,  -1};

struct World : hubtest::ShopFuzzWorld {
    World()
    {
        shelf.Add("Cell", controlstest::Solid(40, 20, Color(200, 100, 0)));
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        // The keys read and write the player file: in a folder of its own.
        previousUserFolder = userFolder;
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_shop_messages_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        userFolder = folder;
        std::ofstream("HotPlayMoney.xml")
            << "<H><level id='1' money='5'/><level id='x'/><help_germaniya value='W'/><help_germaniya/></H>";
        RunLuaString("function HotFinishLevel() local m = Message('r'); local v = m:getVariables();\n"
                     "  v:setInt('Level', 1); v:setString('type', 'ISpy'); return m end\n"
                     "function HotInitShop() end\n");
    }
    ~World()
    {
        userFolder = previousUserFolder;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string previousUserFolder;
    std::string folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size > 4096)
        return 0;
    std::size_t at = 0;
    auto byte = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
    auto text = [&]() {
        const unsigned n = byte() % 8;
        std::string s;
        for (unsigned i = 0; i < n && at < size; ++i)
            s += char(byte());
        return s;
    };
    // The scripts answer with a story of a fuzzed type and name.
    const std::string type = kTypes[byte() % (sizeof kTypes / sizeof *kTypes)];
    std::string name;
    for (char c : text())
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    RunLuaString("function StartRanch() local m = Message('r'); local v = m:getVariables();\n"
                 "  v:setString('typeHistory', '" + type + "'); v:setString('nameHistory', '" + name + "');\n"
                 "  return m end\nStartQuest = StartRanch\n");

    // The tutorial's shared state starts empty for every input.
    CurrentTrainStep.clear();
    TrainWindowShown = false;
    GlintNames.clear();
    BlickButtonName.clear();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    {
        RecordingGarden garden;
        Shop shop("Shop");
        shop.money.SetMoney(int(byte()) * 4);
        int steps = 0;
        while (at < size && steps++ < 200) {
            const unsigned op = byte() % 8;
            if (op == 7) {
                const unsigned k = byte();
                const unsigned flags = byte();
                std::string code = k < 200 ? std::to_string(kDevKeys[k % (sizeof kDevKeys / sizeof *kDevKeys)])
                                   : k < 230 ? std::to_string(int(byte()) * 1000 - 128000 + int(byte()))
                                             : text();
                Core::InputState::SetKeyDown(16, (flags & 1) != 0);
                Core::InputState::SetKeyDown(113 + ((flags >> 1) & 3), (flags & 8) != 0);
                gameInfo.setGlobalBool("DevMode", (flags & 16) == 0);
                shop.AcceptMessage(Message("KeyPress", code));
            } else if (op == 6) {
                // A ranch progress of any characters for the next shop start.
                gameInfo.SetGardenProgress(text());
            } else if (op < 3) {
                const unsigned k = byte();
                const std::string n = k < 240 ? kNames[k % (sizeof kNames / sizeof *kNames)] : text();
                Message m(n, text());
                const unsigned values = byte();
                if (values & 1)
                    m.getVariables().setInt("num", int(byte()) - 128);
                if (values & 2)
                    for (const char* v : kValueNames)
                        m.getVariables().setString(v, kValues[byte() % (sizeof kValues / sizeof *kValues)]);
                shop.AcceptMessage(m);
                shop.QueryState(Message("GetPrice", text()));
            } else if (op == 3) {
                shop.Update(float(byte()) / 100.0f);
            } else {
                const IPoint p(int(byte()) * 4, int(byte()) * 3);
                shop.MouseMove(p);
                if (shop.MouseDown(p) || (byte() & 1))
                    shop.MouseUp(p);
            }
            if (shop.mode < 0 || shop.mode > 7 || shop.movingPanels < 0)
                std::abort();
        }
        shop.Draw();
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    Core::messageManager.ClearAll();
    Core::InputState::Clear();
    gameInfo.globals.erase("DevMode");
    world.sounds.Take();
    world.shelf.asked.clear();
    return 0;
}
