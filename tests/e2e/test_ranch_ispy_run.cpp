// The ranch's own hidden-object search on the shipped content: a profile
// that saved the level "Bee" with its items 0 and 2 (the apple and the
// bell) still hidden. After Play the counter panel rises at once (a saved
// game opens no dialogue), two clicks find both items, they fly to the
// panel, the scripts hear "OnFindItem" 1 and 0 and "OnEmptyItems", the
// panel leaves and the ranch shop comes back. The saved game is gone from
// the profile at the end. The counter's word follows the number. Real window
// on a private X display; no assertion, error line or message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A profile that saved the search "Bee" with the items `items` (ids in the
// level's list) still hidden.
std::string ProfileText(const std::string& items = "        <item id=\"0\" />\n        <item id=\"2\" />\n")
{
    std::string profile = e2erun::FirstIterationProfile(150);
    const std::string ranches = "      <Ranches>";
    profile.replace(profile.find(ranches), 0,
                    "      <SavedRanchISpy nameISpy=\"Bee\">\n" + items + "      </SavedRanchISpy>\n");
    return profile;
}

class RanchISpyRun : public e2erun::ShippedGameTest
{
protected:
    RanchISpyRun() : ShippedGameTest("hm_e2e_ranch_ispy_") {}
};

// Play at frame 70; the panel is in by 260 (shot); the apple (the part of it
// that shows right of the bed, about (338, 275)) and the bell (574, 345) are
// clicked; both
// have flown and faded by 500, and the panel is out and the shop back by
// 700 (shot).
std::string Feed(const fs::path& panelShot, const fs::path& shopShot)
{
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n260 shot " + panelShot.string() +
           "\n300 move 338 275\n302 down 338 275\n303 up 338 275\n320 move 574 345\n322 down 574 345\n"
           "323 up 574 345\n700 shot " + shopShot.string() + "\n720 move 5 5\n740 quit\n";
}

// The wooden board of the counter panel.
bool Wood(long c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 90 && r < 200 && g > 55 && g < 140 && b < 90 && r > g && g > b;
}

TEST_F(RanchISpyRun, ASavedSearchIsFinishedWithoutADialogueAndForgotten)
{
    const fs::path panelShot = home / "panel.ppm", shopShot = home / "shop.ppm";
    ASSERT_EQ(RunOn(ProfileText(), Feed(panelShot, shopShot)), 0);
    const std::string log = e2erun::ReadText(userFolder / "log.htm");
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(testsupport::CountLogged(log, "RanchISpyLogic Init Bee"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "RanchISpyLogic OnKillDialog"), 0);
    const size_t one = log.find("RanchISpyLogic OnFindItem  1");
    const size_t zero = log.find("RanchISpyLogic OnFindItem  0");
    const size_t empty = log.find("RanchISpyLogic OnEmptyItems");
    ASSERT_NE(one, std::string::npos) << log;
    ASSERT_NE(zero, std::string::npos);
    ASSERT_NE(empty, std::string::npos);
    EXPECT_LT(one, zero);
    EXPECT_LT(zero, empty);

    // The panel stands at the bottom edge in the first shot, and is gone in
    // the second.
    auto woodAtPanel = [](const e2erun::Picture& picture) {
        int wood = 0;
        for (int x = 380; x < 650; x += 4)
            for (int y = 8; y < 56; y += 4)
                wood += Wood(picture.At(x, y));
        return wood;
    };
    const e2erun::Picture panel = e2erun::ReadPicture(panelShot);
    const e2erun::Picture shop = e2erun::ReadPicture(shopShot);
    ASSERT_GT(panel.width, 0);
    ASSERT_GT(shop.width, 0);
    EXPECT_GT(woodAtPanel(panel), 200);
    EXPECT_LT(woodAtPanel(shop), woodAtPanel(panel));

    // The counter's line: the white "Still hidden: 2" and the cream word for
    // what is left (light on the plank, as the number), which begins right
    // of the number instead of covering it.
    int lastWhite = -1, firstCream = 1024;
    for (int y = 18; y < 48; ++y)
        for (int x = 370; x < 620; ++x) {
            const long c = panel.At(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (std::min({r, g, b}) > 210)
                lastWhite = std::max(lastWhite, x);
            else if (r > 235 && g > 215 && b > 170 && b < 205)
                firstCream = std::min(firstCream, x);
        }
    ASSERT_GE(lastWhite, 0);
    ASSERT_LT(firstCream, 1024);
    EXPECT_GT(firstCream, lastWhite);

    EXPECT_EQ(e2erun::ReadText(userFolder / "GameInfo.xml").find("SavedRanchISpy"), std::string::npos);
}

// The "?" of the panel, whose tool-tip promises a hint, presses the hint
// jar in a search: its butterfly flies to the one thing left (the bell, about
// (574, 345)) and stays there, where it shows.
TEST_F(RanchISpyRun, TheQuestionMarkSendsTheButterflyToAThingLeft)
{
    const fs::path before = home / "before.ppm", after = home / "after.ppm";
    const std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n250 move 5 5\n260 shot " +
                             before.string() + "\n270 move 904 722\n272 down 904 722\n274 up 904 722\n276 move 5 5\n"
                             "520 shot " + after.string() + "\n540 quit\n";
    ASSERT_EQ(RunOn(ProfileText("        <item id=\"2\" />\n"), feed), 0);
    const std::string log = e2erun::ReadText(userFolder / "log.htm");
    EXPECT_EQ(Complaints(), "");
    const size_t flies = log.find("The hint butterfly flies to (");
    ASSERT_NE(flies, std::string::npos) << log;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + flies, "The hint butterfly flies to (%d, %d)", &x, &y), 2);
    EXPECT_NEAR(x, 574, 30);
    EXPECT_NEAR(y, 345, 30);
    // The butterfly stands by the bell in the second shot.
    const e2erun::Picture a = e2erun::ReadPicture(before), b = e2erun::ReadPicture(after);
    ASSERT_GT(a.width, 0);
    ASSERT_GT(b.width, 0);
    EXPECT_GT(e2erun::Changed(a, b, x - 60, y - 60, x + 60, y + 60, 2, 24), 40);
}

} // namespace
