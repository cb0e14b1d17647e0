// The story's order on the shipped scripts: from a profile's purchases, won
// levels, shown stories and flags, which story comes next at the return to
// the ranch shop, chapter by chapter up to the end of the game.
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

class StoryChapters : public ::testing::Test
{
protected:
    StoryChapters()
    {
        L = Core::OpenLuaState();
        RegisterGameScriptApi(L);
        Core::RegisterEngineScriptApi(L);
        RunLuaFile(std::string(HM_SOURCE_DIR) + "/content/history.lua");
        RunLuaFile(std::string(HM_TEST_DATA) + "/scripts/story_profile.lua");
    }
    ~StoryChapters() override { Core::CloseLuaState(); }

    // The next story for the profile the Lua table text describes.
    std::string Next(const std::string& profile)
    {
        RunLuaString("result = NextStoryText(" + profile + ")");
        lua_getglobal(L, "result");
        const char* value = lua_tostring(L, -1);
        std::string answer = value ? value : "nil";
        lua_pop(L, 1);
        return answer;
    }

    lua_State* L = nullptr;
    gametest::ErrorBoxCapture boxes;
};

TEST_F(StoryChapters, EachProfileGetsTheStoryItsChapterTellsNext)
{
    struct Case
    {
        const char* profile;
        const char* next;
    } cases[] = {
        // The first chapter: the letter after the first level; the barn's
        // hidden-object level waits for two won levels without holding up
        // the ranch's searches; the quest waits for four.
        {"{levels = 1}", "letter Letter1 Iter1History2"},
        {"{levels = 1, shown = {Letter1 = true}}", "ranch_ispy Bee Iter1History2"},
        {"{levels = 2, shown = {Letter1 = true}}", "ispy Ch1 Iter1History2"},
        {"{levels = 2, shown = {Letter1 = true}, flags = {FirstISpyWon = true}}", "ranch_ispy Bee Iter1History2"},
        {"{levels = 3, shown = {Letter1 = true, RanchFoto = true}, flags = {FirstISpyWon = true, "
         "RanchISpyDoneBee = true, RanchISpyDoneBug2 = true}}",
         "none"},
        {"{levels = 4, shown = {Letter1 = true, RanchFoto = true}, flags = {FirstISpyWon = true, "
         "RanchISpyDoneBee = true, RanchISpyDoneBug2 = true}}",
         "quest Iter1History2 Iter1History2"},
        // Later chapters open with their iteration; what an earlier one
        // left comes first.
        {"TellChapters({levels = 9, bought = 3}, 1)", "none"},
        {"TellChapters({levels = 9, bought = 4}, 1)", "phone Iter2History2 Iter2History1"},
        {"(function() local t = TellChapters({levels = 9, bought = 4}, 1) t.shown.RanchFoto = nil return t "
         "end)()",
         "newspaper RanchFoto Iter1History2"},
        {"TellChapters({levels = 9, bought = 7, shown = {Iter2History2 = true, Iter2History1 = true, "
         "Iter2History3 = true}}, 1)",
         "ispy Ch2 Iter2History1"},
        // The quests use the ranch's things in turn: the bridge's quest
        // (the bucket, the horseshoe) and the rest of its chapter wait for
        // the tidy-up quest, whose four won levels are not there yet; the
        // call before it comes.
        {"{levels = 3, bought = 4, shown = {Letter1 = true, RanchFoto = true}, flags = "
         "{FirstISpyWon = true, RanchISpyDoneBee = true, RanchISpyDoneBug2 = true}}",
         "phone Iter2History2 Iter2History1"},
        {"{levels = 3, bought = 4, shown = {Letter1 = true, RanchFoto = true, Iter2History2 = true}, flags = "
         "{FirstISpyWon = true, RanchISpyDoneBee = true, RanchISpyDoneBug2 = true}}",
         "none"},
        {"{levels = 4, bought = 4, shown = {Letter1 = true, RanchFoto = true, Iter2History2 = true}, flags = "
         "{FirstISpyWon = true, RanchISpyDoneBee = true, RanchISpyDoneBug2 = true}}",
         "quest Iter1History2 Iter1History2"},
        {"TellChapters({levels = 20, bought = 8}, 2)", "mult Iter3History2 Iter3History1"},
        {"TellChapters({levels = 20, bought = 12}, 3)", "letter Iter4History2 Iter4History1"},
        {"TellChapters({levels = 20, bought = 16}, 4)", "phone Iter5History2 Iter5History1"},
        // The ending waits for the last purchase: the page, then the
        // fireworks, then nothing more.
        {"TellChapters({levels = 30, bought = 19}, 5)", "none"},
        {"TellChapters({levels = 30, bought = 20}, 5)", "newspaper EndOfGameNews Ending"},
        {"TellChapters({levels = 30, bought = 20, shown = {EndOfGameNews = true}}, 5)",
         "mult EndOfGameNewsPaper Ending"},
        {"TellChapters({levels = 30, bought = 20}, 6)", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Next(c.profile), c.next) << c.profile;
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].caption << ": " << boxes.boxes[0].text;
}

} // namespace
