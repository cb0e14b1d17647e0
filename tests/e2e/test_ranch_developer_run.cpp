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
    std::string profile = e2erun::EverythingBoughtProfile(150);
    const std::string globals = "<GameInfo version=\"1\">\n";
    profile.insert(profile.find(globals) + globals.size(),
                   "    <DataElem name=\"DevMode\" type=\"bool\" value=\"1\" />\n");
    return profile;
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

} // namespace
