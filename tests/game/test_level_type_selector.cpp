// The developer's level-type chooser: its rows and their hit areas, the
// click that stores a value and drops the saved level, the messages that
// show and hide it, and a file it cannot read.
#include "hub/LevelTypeSelector.h"

#include "base/GameInfo.h"
#include "HubTestSupport.h"

#include "render/RenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// The attribute variableName names the local string that a click writes. Items become rows in file
// order, so match3 is row 0 and collector row 2.
const char kSettings[] = R"(<LevelSelector><Items variableName="next level type">
  <Item name="match3" value="match3"/><Item name="ISpy" value="ISpy"/><Item name="collector" value="collector"/>
</Items></LevelSelector>)";

class LevelSelector : public hubtest::HubTest
{
protected:
    // The order matters: the folder must exist before the file is written, and the file before
    // Load. The variable starts as match3 and a saved level is set, so that both effects of a
    // click can be seen.
    void SetUp() override
    {
        hubtest::HubTest::SetUp();
        folder.reset(new filestest::ScratchFolder());
        filestest::WriteFile("LevelSelectorSettings.xml", kSettings);
        gameInfo.setLocalString("next level type", "match3");
        TiXmlElement level("SavedLevel");
        gameInfo.SetSavedLevel(&level);
        selector.Load("LevelSelectorSettings.xml", IPoint(512, 384));
    }
    void TearDown() override
    {
        gameInfo.SetSavedLevel(nullptr);
        gameInfo.globals.erase("DevMode");
        folder.reset();
        hubtest::HubTest::TearDown();
    }

    std::unique_ptr<filestest::ScratchFolder> folder;
    LevelTypeSelector selector;
};

// Row r covers y from 384 - 20 * (r + 1) to 384 - 20 * r, and x from 512 to 612. Neighbouring rows
// share an edge, where the lower index wins: y 364 is row 0, 363 is row 1. Outside the rows,
// selected is -1.
TEST_F(LevelSelector, RowsAreTwentyHighDownwardFromThePositionEdgesIncluded)
{
    ASSERT_EQ(selector.items.size(), 3u);
    EXPECT_EQ(selector.variableName, "next level type");
    EXPECT_EQ(selector.items[1], std::make_pair(std::string("ISpy"), std::string("ISpy")));
    selector.AcceptMessage(Message("Show"));
    const struct {
        IPoint point;
        int row;
    } cases[] = {
        {IPoint(550, 375), 0}, {IPoint(550, 344), 1}, {IPoint(512, 384), 0}, {IPoint(612, 364), 0},
        {IPoint(550, 363), 1}, {IPoint(550, 324), 2}, {IPoint(550, 323), -1}, {IPoint(613, 375), -1},
        {IPoint(511, 375), -1}, {IPoint(550, 385), -1},
    };
    for (const auto& c : cases) {
        selector.MouseMove(c.point);
        EXPECT_EQ(selector.selected, c.row) << c.point.x << "," << c.point.y;
    }
}

TEST_F(LevelSelector, AClickStoresTheValueDropsTheSavedLevelAndHides)
{
    selector.AcceptMessage(Message("Show"));
    // No row under the mouse: nothing happens and the click is not taken.
    selector.MouseMove(IPoint(100, 100));
    EXPECT_FALSE(selector.MouseDown(IPoint(100, 100)));
    EXPECT_NE(gameInfo.GetSavedLevel(), nullptr);
    EXPECT_FALSE(selector.hidden);

    // The edge at y 344 is shared by rows 1 and 2 and counts as row 1, so ISpy is stored.
    selector.MouseMove(IPoint(550, 344));
    EXPECT_TRUE(selector.MouseDown(IPoint(550, 344)));
    EXPECT_EQ(gameInfo.getLocalString("next level type", ""), "ISpy");
    EXPECT_EQ(gameInfo.GetSavedLevel(), nullptr);
    EXPECT_TRUE(selector.hidden);
    // Hidden, it takes no more clicks until the next "Show".
    selector.MouseMove(IPoint(550, 324));
    // This point is on row 2; a click that was taken would have stored collector.
    EXPECT_FALSE(selector.MouseDown(IPoint(550, 324)));
    EXPECT_EQ(gameInfo.getLocalString("next level type", ""), "ISpy");
}

TEST_F(LevelSelector, HiddenItIgnoresTheMouseAndDrawsNothingButShowAndHideAlwaysWork)
{
    EXPECT_TRUE(selector.hidden);
    selector.MouseMove(IPoint(550, 375));
    EXPECT_EQ(selector.selected, -1);
    renderDevice.BeginScene();
    // The pixel read next lies inside row 0, where a drawn row would show.
    selector.Draw();
    EXPECT_EQ(rtest::PixelRgba(590, 372).g, 0);

    selector.AcceptMessage(Message("Show"));
    selector.MouseMove(IPoint(550, 375));
    selector.Draw();
    // The selected row is darker than the others.
    EXPECT_EQ(rtest::PixelRgba(598, 368).g, 100);
    EXPECT_EQ(rtest::PixelRgba(598, 348).g, 200);

    // Escape hides it in developer mode only; other messages change nothing.
    selector.AcceptMessage(Message("KeyPress", "-27"));
    EXPECT_FALSE(selector.hidden);
    gameInfo.setGlobalBool("DevMode", true);
    // The sign matters: "27" leaves it shown even in developer mode, and "-27" hides it.
    selector.AcceptMessage(Message("KeyPress", "27"));
    selector.AcceptMessage(Message("Other"));
    EXPECT_FALSE(selector.hidden);
    selector.AcceptMessage(Message("KeyPress", "-27"));
    EXPECT_TRUE(selector.hidden);
    selector.AcceptMessage(Message("Show"));
    selector.AcceptMessage(Message("Hide"));
    EXPECT_TRUE(selector.hidden);
}

TEST_F(LevelSelector, AMissingFileIsReportedAndLeavesItEmptyALoadAppends)
{
    LevelTypeSelector other;
    // The position is taken even though the file is not found.
    other.Load("Nowhere.xml", IPoint(1, 2));
    EXPECT_TRUE(other.items.empty());
    EXPECT_EQ(other.position, IPoint(1, 2));
    EXPECT_NE(Log().find("File Nowhere.xml not found"), std::string::npos);
    EXPECT_NE(Log().find("LevelTypeSelector"), std::string::npos);
    other.AcceptMessage(Message("Show"));
    // From position (1, 2) a first row would cover y -18 to 2, so this point would hit it if there
    // were one.
    other.MouseMove(IPoint(10, -5));
    EXPECT_FALSE(other.MouseDown(IPoint(10, -5)));

    filestest::WriteFile("NoItems.xml", "<LevelSelector/>");
    other.Load("NoItems.xml", IPoint(1, 2));
    EXPECT_TRUE(other.items.empty());
    // Load does not clear items: the 3 rows from SetUp and 3 more make 6.
    selector.Load("LevelSelectorSettings.xml", IPoint(512, 384));
    EXPECT_EQ(selector.items.size(), 6u);
}

} // namespace
