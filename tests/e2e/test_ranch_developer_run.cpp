// The developer's tools on the shipped ranch, as a content maker uses them
// in developer mode ("DevMode"): the placing editor ("e") and the aura
// editor (Shift and "e"), whose selection walks over every object with Page
// Up, and the newspaper's sepia values ("/" brings the next newspaper, the
// arrow keys change them). Real window on a private X display; no error line
// and no message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

// Every purchase bought, in developer mode.
std::string DeveloperProfile()
{
    return e2erun::WithDeveloperMode(e2erun::EverythingBoughtProfile(150));
}

class RanchDeveloperRun : public e2erun::ShippedGameTest
{
protected:
    RanchDeveloperRun() : ShippedGameTest("hm_e2e_developer_") {}
};

// The placing editor's selection starts on the cow a click picked and walks
// over every object of the ranch, one a frame, each blinking while it is
// the one; the aura editor's walks over the objects that have an aura, each
// showing its aura. Then the next newspaper comes and the right arrow raises
// its photo's grey: the values on the screen and the photo change.
TEST_F(RanchDeveloperRun, TheEditorsWalkOverTheObjectsAndTheNewspaperTakesItsValues)
{
    e2erun::FeedSteps feed;
    feed.Click(160, 470).Wait("Linda: to the ranch").Pass(120);
    feed.Line("type e").Pass(20).Click(870, 470).Pass(20).Move(5, 700).Shot(home / "placing0.ppm");
    for (int step = 0; step < 160; ++step)
        feed.Key(33).Move(5 + step % 2, 700);
    feed.Pass(20).Shot(home / "placing1.ppm").Line("type e").Pass(5);
    feed.Line("hold 16").Line("type e").Line("release 16").Pass(20).Move(5, 700).Shot(home / "aura0.ppm");
    for (int step = 0; step < 80; ++step)
        feed.Key(33).Move(5 + step % 2, 700);
    feed.Pass(20).Shot(home / "aura1.ppm").Line("type e").Pass(20);
    feed.Line("type /").Pass(400).Shot(home / "newspaper0.ppm");
    for (int step = 0; step < 6; ++step)
        feed.Key(39).Pass(2);
    feed.Pass(20).Shot(home / "newspaper1.ppm");
    ASSERT_EQ(RunOn(DeveloperProfile(), feed.Quit()), 0) << ReadText(home / "stderr.txt");
    e2erun::KeepShots(home);
    EXPECT_EQ(Complaints(), "");

    std::vector<e2erun::Picture> shots;
    for (const char* name : {"placing0", "placing1", "aura0", "aura1", "newspaper0", "newspaper1"}) {
        shots.push_back(e2erun::ReadPicture(home / (std::string(name) + ".ppm")));
        ASSERT_EQ(shots.back().width, 1024) << name;
    }
    // Each editor names its selection in the upper left corner: another
    // object after the walk.
    EXPECT_GT(e2erun::Changed(shots[0], shots[1], 240, 660, 700, 760, 2), 100);
    EXPECT_GT(e2erun::Changed(shots[2], shots[3], 240, 660, 700, 760, 2), 100);
    // The newspaper's values, written in the upper left corner, and its
    // photo, greyer.
    EXPECT_GT(e2erun::Changed(shots[4], shots[5], 90, 620, 240, 700), 20);
    EXPECT_GT(e2erun::Changed(shots[4], shots[5], 470, 150, 860, 440, 4, 8), 500);
}

// In a quest the aura editor walks over the ranch's objects that have an
// aura, as it does outside one: each Page Up names the next in the corner's
// panel (its name line differs from the one before). The quest's own things
// belong to the quest, not to the ranch's objects the editors walk; and in
// a quest the pointer picks nothing for the placing editor, whose Page Up
// walks on from an object picked.
TEST_F(RanchDeveloperRun, InAQuestTheAuraEditorWalksOverTheRanchsObjects)
{
    e2erun::FeedSteps feed;
    feed.Click(160, 470).Wait("Iter1Quest: OnShowQuestItem QuestButterfly").Pass(120).Move(5, 700);
    feed.Line("hold 16").Line("type e").Line("release 16").Pass(20);
    for (int step = 0; step <= 2; ++step)
        feed.Key(33).Pass(2).Shot(home / ("aura" + std::to_string(step) + ".ppm"));
    feed.Line("type e").Pass(20);
    const std::string profile = e2erun::WithDeveloperMode(
        e2erun::FirstIterationProfile(150, e2erun::ProfileEntry("StartPlayQuest", "string", "Iter1History2")));
    ASSERT_EQ(RunOn(profile, feed.Quit()), 0) << ReadText(home / "stderr.txt");
    e2erun::KeepShots(home);
    EXPECT_EQ(Complaints(), "");
    std::vector<e2erun::Picture> shots;
    for (int step = 0; step <= 2; ++step) {
        shots.push_back(e2erun::ReadPicture(home / ("aura" + std::to_string(step) + ".ppm")));
        ASSERT_EQ(shots.back().width, 1024) << step;
    }
    // The panel's line "Object name:NAME, X; Y; W; H" (y 718 to 733): its
    // white letters, not the ranch moving under the see-through panel.
    for (int step = 1; step <= 2; ++step)
        EXPECT_GT(e2erun::Changed(shots[step - 1], shots[step], 255, 718, 640, 733, 1, 100), 100) << "step " << step;
}

// "+" buys the next purchase on sale, as a content maker previews them: on
// a ranch of the last iteration (every story told) where the bench, the
// bridge, the windmill, the sprinkler and the house are not bought yet, five
// presses buy them in turn, each standing out as it comes, and the ranch is
// saved with all of them.
TEST_F(RanchDeveloperRun, PlusBuysTheNextPurchasesInTurn)
{
    std::string flags;
    for (const char* flag : {"FirstISpyWon", "ISpyWonCh2", "ISpyWonCh3", "RanchISpyDoneBee", "RanchISpyDoneBug2"})
        flags += e2erun::ProfileEntry(flag, "bool", "1");
    std::string profile = e2erun::WithStoriesTold(
        e2erun::WithLanternsPlaced(e2erun::FirstIterationProfile(150, flags, "11111111100100111110")),
        {"Letter1", "RanchFoto", "Iter1History2", "Iter2History2", "Iter2History1", "Iter2History3", "Iter3History2",
         "Iter3History1", "Collector1", "Iter4History2", "Iter4History1", "Iter4History3", "Iter4History4",
         "Iter4History5", "Iter5History2", "Iter5History1", "Iter5History3", "Iter5History4"});
    const std::string levels = "\"GardenLevelNumber\" type=\"int\" value=\"0\"";
    profile.replace(profile.find(levels), levels.size(), "\"GardenLevelNumber\" type=\"int\" value=\"30\"");
    profile = e2erun::WithDeveloperMode(profile);

    e2erun::FeedSteps feed;
    feed.Click(160, 470).Wait("Linda: to the ranch").Pass(120).Move(5, 700).Shot(home / "empty.ppm");
    for (int purchase = 0; purchase < 5; ++purchase) {
        feed.Line("type +");
        // Its objects stand out while they come: every frame drawn at first,
        // then every third.
        for (int frame = 0; frame < 12; ++frame)
            feed.Move(5 + frame % 2, 700);
        for (int frame = 0; frame < 20; ++frame)
            feed.Pass(2).Move(5 + frame % 2, 700);
    }
    feed.Pass(300).Move(5, 700).Shot(home / "full.ppm");
    ASSERT_EQ(RunOn(profile, feed.Quit()), 0) << ReadText(home / "stderr.txt");
    e2erun::KeepShots(home);
    EXPECT_EQ(Complaints(), "");
    const std::string saved = ReadText(userFolder / "GameInfo.xml");
    EXPECT_NE(saved.find("<GardenProgress value=\"11111111111111111111\""), std::string::npos) << saved;
    const e2erun::Picture empty = e2erun::ReadPicture(home / "empty.ppm"), full = e2erun::ReadPicture(home / "full.ppm");
    ASSERT_EQ(empty.width, 1024);
    ASSERT_EQ(full.width, 1024);
    EXPECT_GT(e2erun::Changed(empty, full, 30, 100, 990, 740, 4, 40), 1500);
}

} // namespace
