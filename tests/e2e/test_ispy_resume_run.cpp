// Profiles that players left in a hidden-object level, as the game wrote
// them (tests/data/ispy): the workshop left by the menu with its balloon on
// its way to the list, the barn closed right after a click on a cup. Each
// is put into a fresh user folder; the game starts, the main menu's and the
// shop's Play bring the level back, and the level is won: what the list
// still asks for is taken where it is drawn, and the find that was on its
// way counts. The level ends normally and the story goes on; the profile no
// longer keeps the level, so the next Play does not bring it back. Real
// window on a private X display; no error line or message box.
#include "DrivenGame.h"
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

using e2erun::Chunk;

class ResumeRun : public e2erun::ShippedGameTest
{
protected:
    ResumeRun() : ShippedGameTest("hm_e2e_resume_") {}

    // Plays the profile's saved level `level` ("Ch3") to its end.
    void WinTheSavedLevel(const std::string& profile, const std::string& level)
    {
        fs::create_directories(userFolder);
        fs::copy_file(fs::path(HM_SOURCE_DIR) / "tests/data/ispy" / profile, userFolder / "GameInfo.xml");
        e2erun::DrivenGame game;
        ASSERT_TRUE(game.Start(home, runFolder, display.Name())) << game.Problem();
        // A chunk played; a run that ended or hangs shows its log's end.
        auto play = [&game](const Chunk& chunk) {
            if (game.Play(chunk))
                return true;
            std::cerr << game.Problem() << "\n";
            e2erun::ShowLogEnds();
            return false;
        };
        // Past the load screen, the main menu's Play, the shop's Play.
        const std::string looking = "Hidden-object level " + level + ": the player looks for the things";
        ASSERT_TRUE(play(Chunk().Pass(66).Click(512, 300, 0).Click(160, 470, 76).Click(890, 50, 1).Wait(looking, 30)));

        // What the list still asks for is taken, a find at a time, until
        // the count (of finds, and of those counted from the saved level)
        // reaches what the level asks for.
        const std::regex counted("Hidden-object level " + level + ": \\S+ (found|was found before the level "
                                 "was left), (\\d+) of (\\d+)");
        auto last = [&](int& number, int& of) {
            int seen = 0;
            for (const std::string& line : game.Lines()) {
                std::smatch m;
                if (std::regex_search(line, m, counted)) {
                    number = std::stoi(m[2]);
                    of = std::stoi(m[3]);
                    ++seen;
                }
            }
            return seen;
        };
        int number = 0, of = 1;
        ASSERT_GT(last(number, of), 0) << "the resumed level counted nothing";
        for (int takes = 0; number < of && takes < 12; ++takes) {
            const int before = last(number, of);
            ASSERT_TRUE(play(Chunk().Test("take", 150)));
            for (int wait = 0; wait < 10 && last(number, of) == before; ++wait)
                ASSERT_TRUE(play(Chunk().Pass(30)));
            ASSERT_EQ(last(number, of), before + 1) << "the take found nothing";
        }
        EXPECT_EQ(number, of);
        // The level ends and the story goes on (a wait meets only the
        // lines written after its chunk came).
        const std::string won = "The hidden-object level is won";
        if (game.Find(won) < 0)
            ASSERT_TRUE(play(Chunk().Wait(won, 1)));
        const long end = game.Find(won);
        if (game.Find("Story: ", end) < 0)
            ASSERT_TRUE(play(Chunk().Wait("Story: ", 1)));
        EXPECT_GT(game.Find("Story: ", end), end);
        ASSERT_TRUE(play(Chunk().Pass(60)));
        EXPECT_EQ(game.Quit(), 0);

        const std::string saved = e2erun::ReadText(userFolder / "GameInfo.xml");
        EXPECT_EQ(saved.find("<SavedLevel type=\"ISpy\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("name=\"ISpyWon" + level + "\" type=\"bool\" value=\"1\""), std::string::npos);
        EXPECT_EQ(Complaints(), "");
    }
};

TEST_F(ResumeRun, TheWorkshopLeftWithItsBalloonOnItsWayIsWon)
{
    WinTheSavedLevel("workshop_balloon_profile.xml", "Ch3");
}

TEST_F(ResumeRun, TheBarnClosedRightAfterAFindIsWon)
{
    WinTheSavedLevel("barn_closed_after_a_find_profile.xml", "Ch1");
}

} // namespace
