// The manors panel and the album load screen as a player meets them: the
// shipped game in a real window on a private X display, in developer mode,
// with a profile of two ranches ("0" active, "1") that has seen the end of
// the game. The hub's "Manors" button opens the panel; picking ranch "1"
// saves the screenshot of ranch "0" and makes "1" active. Escape leaves
// the hub, and the demo layer's "Players" button shows the album while
// the players screen loads, its caption on the plate below the photo; its
// bar learns how many pictures that took.
#include "E2eRun.h"
#include "GameRun.h"
#include "JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

std::string Entry(const std::string& name, const std::string& type, const std::string& value)
{
    return e2erun::ProfileEntry(name, type, value);
}

std::string Ranch(const std::string& id, const std::string& name)
{
    return "        <OneRanch ranchId=\"" + id + "\">\n"
           "          <GardenProgress value=\"00000000000000000000\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"" + name + "\" />\n"
           "        </OneRanch>\n";
}

std::string Profile()
{
    return "<root>\n  <GameInfo version=\"1\">\n" + Entry("DevMode", "bool", "1") +
           Entry("StartCash", "int", "100") + "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n" +
           Entry("ActivePlayer", "string", "Player") + Entry("ActiveRanch", "string", "0") +
           Entry("Cash", "int", "100") + Entry("GardenLevelNumber", "int", "0") +
           Entry("next level type", "string", "match3") + Entry("EndOfGameShowed", "bool", "1") +
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n"
           "      <Ranches>\n" + Ranch("0", "Home") + Ranch("1", "Hill") +
           "      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

// The value of a profile entry; "" when it is missing.
std::string Value(const std::string& profile, const std::string& name)
{
    const std::string key = "name=\"" + name + "\"";
    const size_t at = profile.find(key);
    if (at == std::string::npos)
        return "";
    const size_t value = profile.find("value=\"", at);
    const size_t end = profile.find('"', value + 7);
    return value == std::string::npos || end == std::string::npos ? "" : profile.substr(value + 7, end - value - 7);
}

// Each channel within 12 of the expected colour.
bool Near(long colour, long expected)
{
    if (colour < 0)
        return false;
    for (int shift : {0, 8, 16})
        if (std::abs(int((colour >> shift) & 255) - int((expected >> shift) & 255)) > 12)
            return false;
    return true;
}

class ManorsAlbumRun : public e2erun::ShippedGameTest
{
protected:
    ManorsAlbumRun() : ShippedGameTest("hm_e2e_manors_") {}
};

TEST_F(ManorsAlbumRun, PickingARanchSavesTheLeftOnesScreenshotAndTheAlbumLearnsItsTotal)
{
    const fs::path panelShot = home / "panel.ppm", albumShot = home / "album.ppm";
    // The users' panel of the main menu stands at (362, 16); its "Manors"
    // button's centre is 200, 45 into it. The panel's second slot (ranch
    // "1") spans x 387 to 637 from y 250. The demo layer's "Players"
    // button is 200 x 48 at (712, 150).
    const std::string feed = "70 move 562 61\n72 down 562 61\n74 up 562 61\n"
                             "120 shot " + panelShot.string() + "\n"
                             "130 move 512 380\n132 down 512 380\n134 up 512 380\n"
                             "200 key 27\n"
                             "260 move 812 174\n262 down 812 174\n264 up 812 174\n"
                             "400 shot " + albumShot.string() + "\n"
                             "700 quit\n";
    ASSERT_EQ(RunOn(Profile(), feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");

    // The screenshot of the ranch that was left, at the standard size.
    const fs::path shot = userFolder / "ScreenShots" / "Player" / "0.jpg";
    ASSERT_TRUE(fs::exists(shot)) << ReadText(userFolder / "log.htm");
    std::ifstream in(shot, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 200u);
    ASSERT_EQ(file[0], 0xFF);
    ASSERT_EQ(file[1], 0xD8);
    // At the size of the standard screenshot picture.
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    testsupport::DecodeJpeg(file, pixels, &width, &height);
    EXPECT_EQ(width, 230);
    EXPECT_EQ(height, 172);
    EXPECT_FALSE(fs::exists(userFolder / "ScreenShots" / "Player" / "1.jpg"));

    const Picture panel = ReadPicture(panelShot), album = ReadPicture(albumShot);
    ASSERT_EQ(panel.width, 1024);
    ASSERT_EQ(album.width, 1024);
    // The panel: both ranches show the standard screenshot's sky (no file
    // yet), the third slot offers a new farm on its cream card.
    for (int x : {157, 417})
        EXPECT_TRUE(Near(panel.At(x, 450), 0x96C8EB)) << x << " " << std::hex << panel.At(x, 450);
    EXPECT_TRUE(Near(panel.At(700, 300), 0xE2D0AA)) << std::hex << panel.At(700, 300);
    // The ranches' names stand in light letters on the dark band along the
    // cards' feet (y 258 to 296).
    for (int left : {127, 387}) {
        EXPECT_TRUE(Near(panel.At(left + 14, 277), 0x5C3A22)) << left << " " << std::hex << panel.At(left + 14, 277);
        int letters = 0;
        for (int y = 262; y < 294; ++y)
            for (int x = left + 60; x < left + 190; ++x)
                letters += ((panel.At(x, y) >> 8) & 255) > 200;
        EXPECT_GT(letters, 30) << left;
    }
    // The album: a photo's white edge at (237, 277) up, the cream page
    // beside it and the bar's green strip starting at (312, 110).
    EXPECT_TRUE(Near(album.At(238, 387), 0xFAF8F0)) << std::hex << album.At(238, 387);
    EXPECT_TRUE(Near(album.At(700, 400), 0xECE0C4)) << std::hex << album.At(700, 400);
    const long strip = album.At(318, 122);
    EXPECT_GT((strip >> 8) & 255, 150) << std::hex << strip;
    EXPECT_LT(strip >> 16, 120) << std::hex << strip;
    // The caption's dark ink: some on the cream plate below the photo
    // ((218, 196) to (556, 273)), none over the photo's lower left pin at
    // (237, 278).
    auto ink = [&album](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const long c = album.At(x, y);
                n += (c >> 16) < 110 && (c & 255) < 60;
            }
        return n;
    };
    EXPECT_GT(ink(222, 208, 552, 258), 20);
    EXPECT_EQ(ink(226, 267, 249, 290), 0);

    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    EXPECT_EQ(Value(profile, "ActiveRanch"), "1");
    EXPECT_GE(std::atoi(Value(profile, "Album_LoadPlayersScreen").c_str()), 1) << profile;
}

} // namespace
