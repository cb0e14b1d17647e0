// The functions of the game's scripts that the ranch and the hub call by
// name, called the way their callers call them, on the shipped scripts and
// on the test stories of tests/data/scripts.
#include "base/GameInfo.h"
#include "program/GameScriptApi.h"
#include "base/LuaCalls.h"

#include "GameTestSupport.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

namespace {

class ScriptFunctions : public ::testing::Test
{
protected:
    ScriptFunctions()
    {
        L = Core::OpenLuaState();
        RegisterGameScriptApi(L);
        Core::RegisterEngineScriptApi(L);
        const std::string content = std::string(HM_SOURCE_DIR) + "/content/";
        for (const char* script : {"history.lua", "Quests.lua", "RanchISpy_Logic.lua", "TrophyRoom.lua",
                                   "LP_Logic.lua", "Dialog_Logic.lua"})
            RunLuaFile(content + script);
    }
    ~ScriptFunctions() override { Core::CloseLuaState(); }

    // Runs script text and answers the global `result` as text.
    std::string Eval(const std::string& text)
    {
        RunLuaString("result = nil\n" + text);
        lua_getglobal(L, "result");
        const char* value = lua_tostring(L, -1);
        std::string answer = value ? value : "nil";
        lua_pop(L, 1);
        return answer;
    }
    // The story a function answers, "typeHistory/nameHistory".
    std::string Story(const std::string& call)
    {
        return Eval("local m = " + call +
                    "\nlocal v = m:getVariables()\nresult = v:getString('typeHistory') .. '/' .. "
                    "v:getString('nameHistory')");
    }

    lua_State* L = nullptr;
    gametest::ErrorBoxCapture boxes;
    gametest::RestoreGameInfoInstance restore;
};

TEST_F(ScriptFunctions, ShippedScriptsAnswerWhatTheirCallersReadAndTakeWhatTheyPass)
{
    // Without a player the shipped scripts name no story, however often
    // they are asked.
    for (int iteration : {1, 2, 3})
        EXPECT_EQ(Story("StartQuest(" + std::to_string(iteration) + ")"), "/");
    EXPECT_EQ(Story("StartRanch()"), "/");
    EXPECT_EQ(Story("StartRanch()"), "/");

    EXPECT_EQ(Eval("StartGame({savedLevelType = '', type = 'ISpy', isSavedLevel = false})\n"
                   "result = LastGameStart.type .. tostring(LastGameStart.isSavedLevel)"),
              "ISpyfalse");
    CallLuaFunctionWithString("SkipHistory", "Iter1History1");
    CallLuaFunctionWithString("AfterHistory", "Iter1History2");
    CallLuaFunction("OskelDialog");
    EXPECT_EQ(Eval("result = LastHistory.name .. tostring(LastHistory.skipped) .. tostring(OskelDialogShown)"),
              "Iter1History2falsetrue");

    for (const char* quest : {"Q0", "Q00", "Q000", "Q0000", "Q00000"})
        for (const char* event : {"OnInitQuest", "OnStartQuest", "OnCloseLetter", "KillTrainWindow"})
            CallLuaFunctionWithMessage(quest, Message(event));
    EXPECT_EQ(Eval("result = #QuestEvents .. ' ' .. QuestEvents[1] .. ' ' .. QuestEvents[20]"),
              "20 Q0:OnInitQuest Q00000:KillTrainWindow");

    CallLuaFunctionWithMessage("RanchISpyLogic", Message("Init", "RanchISpy1"));
    CallLuaFunctionWithMessage("RanchISpyLogic", Message("OnFindItem"));
    CallLuaFunctionWithMessage("RanchISpyLogic", Message("OnKillDialog"));
    CallLuaFunctionWithMessage("RanchISpyLogic", Message("OnKillTrainWindow"));
    CallLuaFunctionWithMessage("RanchISpyLogic", Message("OnEmptyItems"));
    EXPECT_EQ(Eval("result = RanchISpyState.level .. RanchISpyState.found .. tostring(RanchISpyState.finished)"),
              "RanchISpy11true");

    Message rain("StartRain");
    rain.getVariables().setFloat("time", 40.0f);
    rain.getVariables().setFloat("strength", 0.5f);
    CallLuaFunctionWithMessage("StartRain", rain);
    EXPECT_EQ(Eval("result = tostring(RanchRain.raining) .. RanchRain.time .. ' ' .. RanchRain.strength"),
              "true40 0.5");
    CallLuaFunction("EndRain");
    EXPECT_EQ(Eval("result = tostring(RanchRain.raining)"), "false");

    CallLuaFunctionWithString("CheckSound", "");
    CallLuaFunctionWithString("CheckSound", "ClickOnWater");
    CallLuaFunction("UploadGardenResource");
    CallLuaFunctionWithString("AfterLetterFunc", "Dear farmer");
    EXPECT_EQ(Eval("result = LastLetter"), "Dear farmer");

    // The trophy's place in the 21 digits of the progress.
    struct Trophy { const char* name; int id; } trophies[] = {{"Frame1", 0}, {"Frame2", 1}, {"Frame3", 2}};
    for (const Trophy& t : trophies) {
        bool failed = true;
        EXPECT_EQ(CallLuaIntFunctionWithString("GetTrophyIdByName", t.name, &failed), t.id);
        EXPECT_FALSE(failed);
    }

    // The developer's functions.
    CallLuaFunctionWithString("PlayGardenTrackOnKey", "1");
    CallLuaFunction("StartNextGardenTrack");
    CallLuaFunctionWithString("Dialog_Logic", "Test");
    CallLuaFunctionWithString("SkipISpyInQuest", "Iter1History2");
    CallLuaFunction("HotInitShop");
    EXPECT_EQ(Eval("local m = HotFinishLevel()\nlocal v = m:getVariables()\n"
                   "result = v:getInt('Level') .. v:getString('type')"),
              "1ISpy");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].caption << ": " << boxes.boxes[0].text;
}

TEST_F(ScriptFunctions, TestStoriesAnswerEveryKindInTurn)
{
    RunLuaFile(std::string(HM_TEST_DATA) + "/scripts/stories.lua");
    std::string quests, ranch;
    for (int i = 0; i < 5; ++i)
        quests += Story("StartQuest(1)") + " ";
    for (int i = 0; i < 6; ++i) {
        const std::string story = Story("StartRanch()");
        ranch += story.substr(0, story.find('/')) + " ";
    }
    EXPECT_EQ(quests, "newspaper/Testnewspaper1 mult/Testmult1 quest/Testquest1 letter/Testletter1 phone/Testphone1 ");
    EXPECT_EQ(ranch, "newspaper mult quest letter phone ranch_ispy ");
    EXPECT_TRUE(boxes.boxes.empty());
}

// The statistics screen's title says how the level ended: a won level's
// screen is titled as won, one whose time ran out says so (the shipped
// match-3 scripts, over a stand-in screen that notes what they send).
TEST_F(ScriptFunctions, TheStatisticsTitleSaysWhetherTheLevelWasWonOrItsTimeRanOut)
{
    const std::string content = std::string(HM_SOURCE_DIR) + "/content/match3/";
    RunLuaFile(content + "match3.lua");
    RunLuaFile(content + "statistics_layer.lua");
    RunLuaString(R"(
        sent = {}
        local function widget(name)
            return { AcceptMessage = function(_, m) table.insert(sent, name .. ":" .. (m:is("SetText") and "SetText" or "other") .. ":" .. m:getData()) end }
        end
        local layer = { getWidget = function(_, name) return widget(name) end }
        GUI = { getLayer = function() return layer end }
        Screen = { pushLayer = function() end }
        function Titles()
            local t = {}
            for _, s in ipairs(sent) do
                if s:find("^CaptionText:") then table.insert(t, s) end
            end
            sent = {}
            return table.concat(t, " ")
        end
    )");
    RunLuaString("Match3LayerMessage(Message('TimeOutPush'))");
    EXPECT_EQ(Eval("result = Titles()"), "CaptionText:SetText:StatCaptionTimeOut");
    RunLuaString("Match3LayerMessage(Message('Show statistic'))");
    EXPECT_EQ(Eval("result = Titles()"), "CaptionText:SetText:StatCaption");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].caption << ": " << boxes.boxes[0].text;
}

} // namespace

// With a flower bed bought the ranch hand waters the bed of the style
// bought, named: right after a purchase the ranch may not show it yet, and
// an unnamed watering would then find no bed on the screen.
TEST_F(ScriptFunctions, TheRanchHandWatersTheBoughtFlowerBedByName)
{
    const std::string watered = Eval(R"(
        local hand = {}
        function hand:CanRunBehaviour() return false end
        function hand:Wait() end
        function hand:AddTakeAction() end
        function hand:AddDropAction() end
        GetPers = function() return hand end
        LP_WalkTo = function() end
        LP_GetPurchaseProgress = function(kind) return kind == "Flowerbed" and 2 or 0 end
        local names = {}
        LP_RunWatercan = function(name) names[#names + 1] = "[" .. name .. "]" end
        VurirTurn = 0
        VurirWaters = true
        for i = 1, 4 do Vurir_Logic() end
        result = table.concat(names, " ")
    )");
    EXPECT_EQ(watered, "[FlowerbedP2Eur] [FlowerbedP2Eur]");
    EXPECT_TRUE(boxes.boxes.empty());
}

// A quest of found items strikes each item's task out as it is found, and
// the quest's own task with the last one; the quest ends once its closing
// chime, which waits for the strike to be seen, is shown.
TEST_F(ScriptFunctions, TheLastFoundItemStrikesTheQuestsOwnTaskOut)
{
    const std::string heard = Eval(R"(
        local said = {}
        local widget = {}
        function widget:AcceptMessage(m) said[#said + 1] = m:getPublisher() .. " " .. m:getData() end
        function widget:QueryState() return Message("") end
        GUI = { getLayer = function() return { getWidget = function() return widget end } end }
        local function found(item)
            local m = Message("PersMessage")
            m:getVariables():setBool("FoundItem", true)
            m:getVariables():setString("itemName", item)
            Iter2Quest(m)
        end
        local function shown(item)
            local m = Message("OnShowQuestItem")
            m:getVariables():setString("name", item)
            Iter2Quest(m)
        end
        found("QuestBucket")
        found("QuestHorseshoe")
        said[#said + 1] = "|"
        shown("QuestDone")
        result = table.concat(said, ", ")
    )");
    EXPECT_EQ(heard, "Hide Task Q2FindBucket, SaveQuestProgress , SaveQuestProgress , Hide Task Q2FindHorseshoe, "
                     "Hide Task Q2MainTask, Quest Command , |, FinishQuest ");
    EXPECT_TRUE(boxes.boxes.empty());
}
