// The hub's messages from outside. The input is read as a list of steps:
// a message (a known or unknown name, its text and a typed value), a frame,
// a mouse event or a ranch progress text, given to a hub on a recording
// ranch whose script answers come from the input too. Whatever arrives, the hub keeps a mode of 0..7
// and never counts its moving panels below 0.
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "base/LuaCalls.h"
#include "hub/Shop.h"

#include "../support/ShopFuzzWorld.h"

#include "app/EngineScriptApi.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "render/RenderDevice.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using hubtest::RecordingGarden;

const char* const kNames[] = {"InitMainMenu", "InitMainMenu2", "StartMainMenuPanel", "FromMainMenuToShop",
                              "CrossMenuMode", "FromShopToMainMenu", "FromISpyToMainMenu", "FromEnterNameToQuest",
                              "RestartLevel", "End move", "SaveGameInfo", "StartInitShop", "InitShop",
                              "InitCounter", "ClearShop", "ReleaseResources", "DeleteLetter", "CrossBuyMode",
                              "BackUpPanel", "KeyPress", "StartEyeMode", "StartDesignMode", "CrossDesignMode",
                              "OnStartPressed", "BackButtonPress", "HelpMode", "EndHelpMode", "Unknown"};
const char* const kTypes[] = {"newspaper", "mult", "quest", "letter", "phone", "ranch_ispy", "other", ""};

struct World : hubtest::ShopFuzzWorld {
    World()
    {
        shelf.Add("Cell", controlstest::Solid(40, 20, Color(200, 100, 0)));
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
    }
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

    renderDevice.BeginScene();
    renderDevice.Begin2D();
    {
        RecordingGarden garden;
        Shop shop("Shop");
        shop.money.SetMoney(int(byte()) * 4);
        int steps = 0;
        while (at < size && steps++ < 200) {
            const unsigned op = byte() % 7;
            if (op == 6) {
                // A ranch progress of any characters for the next shop start.
                gameInfo.SetGardenProgress(text());
            } else if (op < 3) {
                const unsigned k = byte();
                const std::string n = k < 240 ? kNames[k % (sizeof kNames / sizeof *kNames)] : text();
                Message m(n, text());
                if (byte() & 1)
                    m.getVariables().setInt("num", int(byte()) - 128);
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
    world.sounds.Take();
    world.shelf.asked.clear();
    return 0;
}
