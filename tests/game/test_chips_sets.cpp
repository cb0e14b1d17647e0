// Drawing a level's chip set from "ChipsSets.xml" by the script's group,
// and the colours the player meets for the first time.
#include "match3/ChipsSets.h"

#include "GameTestSupport.h"

#include "core/LuaBridge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ChipSets : ::testing::Test {
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;

    ChipSets()
    {
        gameInfo.setActivePlayer("");
        Core::OpenLuaState();
        RunLuaString("function GetChipsGroup() return 2 end");
        filestest::WriteFile("ChipsSets.xml", "<ChipsSets>"
                                              "<Group id='1'><set value='1,2,3'/><set value='3,4,5'/></Group>"
                                              "<Group id='2'><set value='1,2,3,4,5'/><set value='1,2,3,4,6'/></Group>"
                                              "<Group id='3'><set value='1,2,3,4,7'/></Group>"
                                              "<Group id='4'/>"
                                              "</ChipsSets>");
    }
    ~ChipSets() override
    {
        Core::CloseLuaState();
        gameInfo.setActivePlayer("");
    }

    static std::string Profile(const char* name) { return gameInfo.getLocalString(name, "<none>"); }
};

TEST_F(ChipSets, AnotherSetOfTheGroupIsChosenAndItsNewColourNoted)
{
    struct Case {
        const char* current;
        const char* met;
        const char* chosen;
        const char* newChip;
        const char* metAfter;
    };
    const Case cases[] = {
        // The profile played the first set and met its colours.
        {"1,2,3,4,5", ",1,2,3,4,5", "1,2,3,4,6", "6", ",1,2,3,4,5,6"},
        // An empty profile: the group's first set counts as played.
        {nullptr, nullptr, "1,2,3,4,6", "6", ",1,2,3,4,6"},
        // Every colour of the chosen set was met before.
        {"1,2,3,4,5", ",6,4,3,2,1", "1,2,3,4,6", "", ",6,4,3,2,1"},
    };
    for (const Case& c : cases) {
        gameInfo.setActivePlayer("");
        if (c.current)
            gameInfo.setLocalString("curChipSet", c.current);
        if (c.met)
            gameInfo.setLocalString("prevChipSet", c.met);
        ChipsSets sets;
        sets.newChip = "stale";
        sets.Load();
        EXPECT_EQ(sets.GetCurrentSet(), c.chosen);
        EXPECT_EQ(sets.GetNewChip(), c.newChip);
        EXPECT_EQ(Profile("curChipSet"), c.chosen);
        EXPECT_EQ(Profile("prevChipSet"), c.metAfter);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ChipSets, AGroupWithoutAnotherSetOrWithoutSetsChoosesAsItCan)
{
    ChipsSets sets;
    sets.currentSet = "9,9";

    // The only set is the one played last: it is played again.
    RunLuaString("function GetChipsGroup() return 3 end");
    gameInfo.setLocalString("curChipSet", "1,2,3,4,7");
    sets.Load();
    EXPECT_EQ(sets.GetCurrentSet(), "1,2,3,4,7");
    EXPECT_EQ(sets.GetNewChip(), "7");

    // No such group, a group without sets, no file: nothing is chosen.
    for (const char* script : {"function GetChipsGroup() return 8 end", "function GetChipsGroup() return 4 end"}) {
        RunLuaString(script);
        sets.currentSet = "9,9";
        sets.newChip = "stale";
        sets.Load();
        EXPECT_EQ(sets.GetCurrentSet(), "9,9");
        EXPECT_EQ(sets.GetNewChip(), "");
    }
    EXPECT_NE(log.Text().find("ChipsSets.xml: the group 4 has no \"set\"; no chip set is chosen"), std::string::npos);
    std::remove("ChipsSets.xml");
    sets.Load();
    EXPECT_EQ(sets.GetCurrentSet(), "9,9");
    EXPECT_EQ(Profile("curChipSet"), "1,2,3,4,7");
}

TEST_F(ChipSets, AFailingScriptIsShownAndCalledOnceMore)
{
    // The first call fails, the second answers group 1.
    RunLuaString("calls = 0\n"
                 "function GetChipsGroup() calls = calls + 1 if calls == 1 then error('not yet') end return 1 end");
    ChipsSets sets;
    sets.Load();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "LUA: Error in function GetChipsGroup");
    EXPECT_NE(boxes.boxes[0].text.find("not yet"), std::string::npos);
    EXPECT_EQ(sets.GetCurrentSet(), "3,4,5");

    // Both calls fail: group 0, which the file does not have.
    RunLuaString("function GetChipsGroup() error('never') end");
    sets.Load();
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(sets.GetCurrentSet(), "3,4,5");

    // A broken file is reported and changes nothing.
    filestest::WriteFile("ChipsSets.xml", "<ChipsSets><Group id='1'><set value='1,2'/>");
    RunLuaString("function GetChipsGroup() return 1 end");
    sets.Load();
    EXPECT_EQ(sets.GetCurrentSet(), "3,4,5");
    EXPECT_NE(log.Text().find("ChipsSets.xml: Error while parsing XML-file"), std::string::npos);
}

} // namespace
