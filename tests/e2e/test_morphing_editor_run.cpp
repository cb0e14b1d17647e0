// The developer's morphing editor as a developer reaches it: the shipped
// game in a real window on a private X display, a profile in developer
// mode, and fed input (frames of 1/60 s): the main menu's trophy button,
// "q" in the trophy room, then the editor's buttons: "Clear", "Add nodes",
// a click in the middle of the first grid, "Auto edges", "Duplicate grid"
// and "Test morph". Two shots half a second apart show the morph moving;
// Escape stops it, a second Escape leads back to the room. Neither the log
// nor a message box may report a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Click;
using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

// The editor's buttons (150 × 24, their lower left corner at x 850) by the
// y of that corner.
std::string Button(int frame, int y) { return Click(frame, 925, y + 12); }

class MorphingEditorRun : public e2erun::ShippedGameTest
{
protected:
    MorphingEditorRun() : ShippedGameTest("hm_e2e_morphing_") {}
};

TEST_F(MorphingEditorRun, ATestMorphPlaysAndEscapeLeadsBackToTheRoom)
{
    const std::string profile = e2erun::WithDeveloperMode(e2erun::FirstIterationProfile(100));
    const fs::path first = home / "first.ppm", second = home / "second.ppm", room = home / "room.ppm";
    // The main menu's trophy button, then "q" once the room is up.
    std::string feed = Click(70, 864, 415) + "150 type q\n";
    feed += Button(200, 340);   // Clear
    feed += Button(230, 730);   // Add nodes (grid 1 has the focus)
    feed += Click(260, 205, 305); // the middle of grid 1's picture
    feed += Button(290, 580);   // Auto edges
    feed += Button(320, 550);   // Duplicate grid
    feed += Button(350, 310);   // Test morph
    feed += "360 move 1000 20\n";
    feed += "400 shot " + first.string() + "\n430 shot " + second.string() + "\n";
    feed += "460 key 27\n490 key 27\n560 shot " + room.string() + "\n570 quit\n";
    ASSERT_EQ(RunOn(profile, feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string log = ReadText(userFolder / "log.htm");
    EXPECT_NE(log.find("MorphingEditor: the test morph plays"), std::string::npos);
    EXPECT_NE(log.find("MorphingEditor: left"), std::string::npos);

    const Picture a = ReadPicture(first), b = ReadPicture(second), back = ReadPicture(room);
    ASSERT_EQ(a.width, 1024);
    ASSERT_EQ(b.width, 1024);
    ASSERT_EQ(back.width, 1024);
    // The morph of the 256 × 256 samples stands centred on the 800 × 600
    // work area: logical (272, 172) to (528, 428).
    int changed = 0, points = 0;
    for (int y = 172 + 8; y < 428; y += 16)
        for (int x = 272 + 8; x < 528; x += 16, ++points)
            changed += a.At(x, y) != b.At(x, y);
    EXPECT_GT(changed, points * 2 / 3) << changed << " of " << points;
    // The grey work area around it, gone again in the room.
    EXPECT_EQ(a.At(450, 540), 0x505050) << std::hex << a.At(450, 540);
    EXPECT_NE(back.At(450, 540), 0x505050) << std::hex << back.At(450, 540);
}

} // namespace
