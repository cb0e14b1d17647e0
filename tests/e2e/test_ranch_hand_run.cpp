// The ranch hand on the shipped ranch: the game runs on content/ in a real
// window on a private X display with fed input; Play leads from the menu to
// the ranch shop, and the ranch hand fetches the bucket and carries it round
// his loop of eight legs, one in each direction. Pictures of the frames are
// written to ranch_hand/<case>/ in the build folder (to look at); the bucket shows
// in them while he carries it, and neither the log nor a message box reports
// a fault.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The bucket's side in content/persons/HandVedro.png.
const long kBucket = 0x788CA0;

class RanchHandRun : public e2erun::ShippedGameTest
{
protected:
    RanchHandRun() : ShippedGameTest("hm_e2e_hand_") {}
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        // One folder per case: the cases run side by side under CTest.
        shots = fs::path(HM_BINARY_DIR) / "ranch_hand" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(shots);
        fs::create_directories(shots);
    }

    fs::path shots;
};

TEST_F(RanchHandRun, HeCarriesTheBucketRoundHisLoopWithoutAFault)
{
    // Play in the menu (frame 70), then a picture every 100 frames of his
    // round (he is back at the tool store after about 1500).
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
    std::vector<fs::path> pictures;
    for (int frame = 150; frame <= 2050; frame += 100) {
        pictures.push_back(shots / ("frame" + std::to_string(frame) + ".ppm"));
        feed += std::to_string(frame) + " shot " + pictures.back().string() + "\n";
    }
    feed += "2060 quit\n";
    // The player file the game makes from the content's.
    ASSERT_EQ(RunOn("", feed), 0) << e2erun::ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");

    // Where the bucket is in each picture (to 20 pixels): it lies still
    // until he takes it, then goes round with him.
    std::set<std::pair<int, int>> places;
    for (const fs::path& path : pictures) {
        const e2erun::Picture picture = e2erun::ReadPicture(path);
        ASSERT_GT(picture.width, 0) << path;
        long n = 0, sx = 0, sy = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y) == kBucket) {
                    ++n;
                    sx += x;
                    sy += y;
                }
        if (n > 50)
            places.insert(std::make_pair(int(sx / n / 20), int(sy / n / 20)));
    }
    EXPECT_GE(places.size(), 6u);
}

} // namespace

namespace {

// With the flower bed bought his first chore is watering it: he fetches the
// watering can, waters the bed (the stream shows in the pictures of
// ranch_hand/<case>/watering*.ppm) and puts the can back.
TEST_F(RanchHandRun, HeFetchesTheCanWatersTheFlowerBedAndPutsTheCanBack)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
    for (int frame = 300; frame <= 1500; frame += 50)
        feed += std::to_string(frame) + " shot " + (shots / ("watering" + std::to_string(frame) + ".ppm")).string() +
                "\n";
    feed += "1510 quit\n";
    // The flower bed bought.
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", "00000001000000000000"), feed), 0)
        << e2erun::ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");
    const std::string log = Log();
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
    // He takes the can, and puts it down after watering.
    const std::size_t take = log.find("Vurir: Vurir_AcceptMessage TakeObject");
    ASSERT_NE(take, std::string::npos) << log;
    EXPECT_NE(log.find("Vurir: Vurir_AcceptMessage DropObject", take), std::string::npos) << log;
}

} // namespace
