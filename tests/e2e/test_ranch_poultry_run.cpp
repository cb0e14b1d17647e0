// The hens, the turkey and the cow on the shipped content: a profile with the
// coop and the cowhouse bought, Play in the main menu, then forty seconds on
// the ranch and a click on the cow. The poultry pecks and roams its pen, so
// shots ten seconds apart differ inside the pen; the cow moos at the click,
// so the shot after it differs from the one before it at the cow. Real
// window on a private X display; no assertion in the log, no error line and
// no message box.
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

// The coop and the cowhouse bought in their first style.
const char* const kProgress = "00000000000100000100";

class RanchPoultryRun : public e2erun::ShippedGameTest
{
protected:
    RanchPoultryRun() : ShippedGameTest("hm_e2e_poultry_") {}
    std::string Log() const { return ReadText(userFolder / "log.htm"); }
};

// Play in the main menu at frame 70; a shot every ten seconds from frame 600
// up to forty seconds; then the mouse over the cow's flank and a click, with
// a shot just before and one a second after.
const int kFirstShot = 600, kShotStep = 600, kLastShot = 2400;
const int kCowX = 805, kCowY = 410, kClick = 2460, kQuit = 2560;

std::string Feed(const fs::path& folder)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
    for (int frame = kFirstShot; frame <= kLastShot; frame += kShotStep)
        feed += std::to_string(frame) + " shot " + (folder / ("pen_" + std::to_string(frame) + ".ppm")).string() + "\n";
    const std::string cow = std::to_string(kCowX) + " " + std::to_string(kCowY) + "\n";
    feed += std::to_string(kClick - 10) + " move " + cow;
    feed += std::to_string(kClick - 2) + " shot " + (folder / "cow_before.ppm").string() + "\n";
    feed += std::to_string(kClick) + " down " + cow + std::to_string(kClick + 2) + " up " + cow;
    feed += std::to_string(kClick + 60) + " shot " + (folder / "cow_after.ppm").string() + "\n";
    return feed + std::to_string(kQuit) + " quit\n";
}

// How many pixels differ in the box [x0, x1] × [y0, y1] of logical points.
int Changed(const e2erun::Picture& a, const e2erun::Picture& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
}

TEST_F(RanchPoultryRun, ThePoultryRoamsThePenAndTheCowMoosWhenClicked)
{
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(150, "", kProgress), Feed(home)), 0)
        << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(testsupport::Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    // The pen: every pair of shots ten seconds apart differs inside it.
    e2erun::Picture before = e2erun::ReadPicture(home / ("pen_" + std::to_string(kFirstShot) + ".ppm"));
    ASSERT_GT(before.width, 0);
    for (int frame = kFirstShot + kShotStep; frame <= kLastShot; frame += kShotStep) {
        const e2erun::Picture after = e2erun::ReadPicture(home / ("pen_" + std::to_string(frame) + ".ppm"));
        EXPECT_GT(Changed(before, after, 150, 300, 420, 500), 50) << frame;
        before = after;
    }
    const e2erun::Picture cowBefore = e2erun::ReadPicture(home / "cow_before.ppm");
    const e2erun::Picture cowAfter = e2erun::ReadPicture(home / "cow_after.ppm");
    ASSERT_GT(cowAfter.width, 0);
    EXPECT_GT(Changed(cowBefore, cowAfter, kCowX - 90, kCowY - 60, kCowX + 60, kCowY + 110), 50);
    if (const char* keep = getenv("HM_E2E_KEEP_SHOTS"))
        for (const fs::directory_entry& shot : fs::directory_iterator(home))
            if (shot.path().extension() == ".ppm") {
                std::error_code ec;
                fs::copy_file(shot.path(), fs::path(keep) / shot.path().filename(),
                              fs::copy_options::overwrite_existing, ec);
            }
}

} // namespace
