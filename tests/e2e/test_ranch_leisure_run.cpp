// The ranch hand at his leisure on the shipped content: a profile with the
// house and the darts board bought and the hammock's story seen; Play in the
// main menu, then a click on the hammock, on the rocking chair on the porch,
// or on the board sends him there (the ranch's first rain, some 25 s in,
// sends him under cover again). Real window on a private X display;
// pictures of the frames go to ranch_leisure/<case>/ in the build folder (to
// look at); the log tells which behaviour started, and holds no assertion,
// no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2erun::ReadText;

class RanchLeisureRun : public e2erun::ShippedGameTest
{
protected:
    RanchLeisureRun() : ShippedGameTest("hm_e2e_leisure_") {}
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        // One folder per case: the cases run side by side under CTest.
        shots = fs::path(HM_BINARY_DIR) / "ranch_leisure" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(shots);
        fs::create_directories(shots);
    }

    // Plays the feed: Play at frame 70; from when the hub sends the
    // characters to the ranch (the log says so) and the menu's panels have
    // slid away, `clicks` presses and releases at the point `apart` frames
    // apart; once the log has the behaviour started, three pictures 100
    // frames apart, and the game is closed.
    int Run(int x, int y, const std::string& behaviour, int clicks = 1, int apart = 100)
    {
        std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 wait Linda: to the ranch\n";
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        int frame = 290;
        for (int i = 0; i < clicks; ++i, frame += apart) {
            feed += std::to_string(frame) + " move " + std::to_string(x - 4) + " " + std::to_string(y) + "\n";
            feed += std::to_string(frame + 6) + " move" + at;
            feed += std::to_string(frame + 10) + " down" + at + std::to_string(frame + 11) + " up" + at;
        }
        feed += std::to_string(frame) + " wait Vurir: " + behaviour + "\n";
        for (int n = 0; n < 3; ++n, frame += 100)
            feed += std::to_string(frame) + " shot " + (shots / ("shot" + std::to_string(n) + ".ppm")).string() + "\n";
        feed += std::to_string(frame) + " quit\n";
        // The darts board and the house bought in their first style; the
        // hammock's story has been shown.
        return RunOn(e2erun::WithStoriesTold(e2erun::FirstIterationProfile(150, "", "00000000000000010001"),
                                             {"Foto_Gamak"}),
                     feed);
    }

    // The run ended well, the log names the behaviour (`times` at least)
    // and reports nothing.
    void ExpectStartedCleanly(int code, const std::string& behaviour, int times = 1)
    {
        ASSERT_EQ(code, 0) << ReadText(home / "stderr.txt");
        const std::string log = ReadText(userFolder / "log.htm");
        EXPECT_GE(testsupport::Count(log, "Vurir: " + behaviour), times) << log;
        EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
        EXPECT_EQ(Complaints(), "");
    }

    fs::path shots;
};

TEST_F(RanchLeisureRun, AClickOnTheHammockLaysHimInIt)
{
    // The cloth's middle: the hammock at (720, 400), its cloth 80, 114 on.
    ExpectStartedCleanly(Run(880, 544, "hammock"), "hammock");
}

TEST_F(RanchLeisureRun, AClickOnTheRockingChairSitsHimDown)
{
    // The seat: the chair at (582, 560), its seat 90, 100 on.
    ExpectStartedCleanly(Run(672, 660, "rocking chair"), "rocking chair");
}

TEST_F(RanchLeisureRun, AClickOnTheBoardStartsHisDarts)
{
    // The board at (720, 180), 64 pixels across. A third of the clicks on
    // the board go to Tom (his slingshot, from the third iteration on, else
    // nobody), and none reaches the hand while he is busy: twelve clicks,
    // 50 frames apart; the game is closed once one of them started his
    // darts.
    ExpectStartedCleanly(Run(752, 212, "darts", 12, 50), "darts");
}

} // namespace
