#pragma once
// The set-up around the match-3 statistics file for a program of its own (a
// fuzz target, a benchmark): the log to /dev/null, a user folder, player
// "1" with no trophies, scripts that pay `money` for everything and know no
// trophy, and a layer "Match3" whose screen answers the statistics'
// questions for the named level.

#include "base/GameInfo.h"
#include "statistics/Match3Statistic.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

namespace m3stattest {

// Not a bonus level, the named level, one second taken off.
class LevelScreen : public GUI::Widget
{
public:
    explicit LevelScreen(std::string level) : GUI::Widget("Match3"), name(std::move(level)) {}
    Message QueryState(const Message& query) override
    {
        if (query.is("IsBonusLevel"))
            return Message("IsBonusLevel", "False");
        if (query.is("Get Level Name"))
            return Message("Name", name);
        if (query.is("GetTimeSub"))
            return Message("TimeSub", "", 1);
        return Message();
    }

private:
    std::string name;
};

inline void OpenStatWorld(const std::string& folder, const std::string& level, int money)
{
    appLog.Open("/dev/null", false);
    userFolder = folder;
    gameInfo.setLocalString("uniqueName", "1");
    gameInfo.setLocalString("TrophyProgress", std::string(21, '0'));
    lua_State* L = Core::OpenLuaState();
    luaL_dostring(L, ("function getMoneyFor(what) return " + std::to_string(money) + " end\n"
                      "function GetTrophyIdByName(name) return 0 end\n").c_str());
    auto* layer = new Layer("Match3");
    layer->AddWidget(new LevelScreen(level));
    Core::guiManager().AddLayer(layer);
}

} // namespace m3stattest
