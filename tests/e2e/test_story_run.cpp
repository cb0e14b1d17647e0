// The whole story as a new player plays it, in both editions: from a new
// profile through the five chapters to the ending and on, every purchase
// bought in the shop with the money the levels paid, every level won by
// swaps and clicks the game's own input takes (tests/support/StoryPlayer.h).
// Each step is one CTest entry and one run of the game, in a real window on
// a private X display; it starts from the profile the step before left
// (the game saves it), so the chain of entries is one player's game. A step
// fails on a message box or an error line, on a story that never comes or
// comes twice, on a screen the player cannot get past, on a phone call's
// line that goes unread, on fireworks left after the ending, and on money
// that differs from what the statistics screens and the prices say. The
// standard edition's player follows the main menu's tip to the options and
// makes the ranch the screensaver.
#include "DrivenGame.h"
#include "GameRun.h"
#include "StoryPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2erun::ReadText;

// The stories of each step: the five chapters, then the ending.
const std::vector<std::vector<std::string>>& StepStories()
{
    static const std::vector<std::vector<std::string>> stories = {
        {"Letter1", "Ch1", "Bee", "Bug2", "RanchFoto", "Iter1History2"},
        {"Iter2History2", "Iter2History1", "Iter2History3", "Ch2"},
        {"Iter3History2", "Iter3History1", "Collector1", "Ch3"},
        {"Iter4History2", "Iter4History1", "Iter4History3", "Iter4History4", "Iter4History5"},
        {"Iter5History2", "Iter5History1", "Iter5History3", "Iter5History4"},
        {"EndOfGameNews", "EndOfGameNewsPaper"},
    };
    return stories;
}

// The most levels a step may take: more means the player is stuck.
constexpr int kMaxLevelsAStep = 30;

class StoryRun : public e2erun::ShippedGameTest
{
protected:
    StoryRun() : ShippedGameTest("hm_e2e_story_") {}

    // Where the steps of one edition leave the profile and the stories told
    // for the next step (in the build).
    fs::path Handoff() const { return fs::path(HM_BINARY_DIR) / "story" / (premium ? "premium" : "standard"); }

    // Plays step `step` (1 to 6) from the profile the step before left.
    void Step(int step);

    bool premium = false;
};

class PremiumStoryRun : public StoryRun
{
protected:
    void SetUp() override
    {
        StoryRun::SetUp();
        UsePremiumEdition();
        premium = true;
    }
};

void StoryRun::Step(int step)
{
    const fs::path handoff = Handoff();
    std::vector<std::string> toldBefore;
    if (step == 1) {
        // A new player: the game makes the profile from its shipped one.
        fs::create_directories(handoff);
    } else {
        const fs::path profile = handoff / ("profile" + std::to_string(step - 1) + ".xml");
        ASSERT_TRUE(fs::exists(profile)) << "the step before left no profile: " << profile;
        e2erun::WriteText(userFolder / "GameInfo.xml", ReadText(profile));
        toldBefore = e2erun::Lines(ReadText(handoff / ("told" + std::to_string(step - 1) + ".txt")));
    }
    // Where the game's programs are, as an installer records it: the
    // screensaver the options switch on is the built one.
    const fs::path settings = home / "config" / "Brevant Entertainment" / "Hollowmere";
    fs::create_directories(settings);
    e2erun::WriteText(settings / "registry.ini", "InstallPath=" + std::string(HM_BINARY_DIR) + "\n");
    frameLog = home / "frames.txt";
    e2erun::DrivenGame game;
    ASSERT_TRUE(game.Start(home, runFolder, display.Name(), {"HM_FRAME_LOG=" + frameLog.string()})) << game.Problem();
    e2erun::StoryPlayer player(game);
    // In the middle of things the player leaves by the in-game menu and
    // comes back, starts a quest again, and closes the game and starts it
    // again: what was done stays done.
    if (!premium)
        player.interlude = [step](e2erun::StoryPlayer& p, const std::string& where, int count) {
            if (step == 1 && where == "quest Iter1History2" && count == 1) {
                bool offered = true;
                const std::string thing = p.LastFound();
                if (!p.MenuToMainMenuAndBack() || !p.QuestOffers(thing, offered))
                    return false;
                EXPECT_FALSE(offered) << thing << " is offered again after the main menu";
                return p.MenuRestart();
            }
            if (step == 2 && where == "ispy Ch2" && count == 3)
                return p.LevelMenuToMainMenuAndBack();
            if (step == 3 && where == "quest Iter3History1" && count == 1) {
                bool offered = true;
                const std::string thing = p.LastFound();
                if (!p.QuitAndComeBack() || !p.QuestOffers(thing, offered))
                    return false;
                EXPECT_FALSE(offered) << thing << " is offered again after the game started again";
                return true;
            }
            if (step == 3 && where == "ispy Ch3" && count == 3)
                return p.QuitAndComeBack() && p.BackIntoLevel();
            return true;
        };
    const std::vector<std::string>& stories = StepStories()[static_cast<std::size_t>(step - 1)];
    auto toldNow = [&](const std::string& story) {
        const auto& told = player.Told();
        return std::find(told.begin(), told.end(), story) != told.end() ||
               std::find(toldBefore.begin(), toldBefore.end(), story) != toldBefore.end();
    };
    bool ok = player.Begin() && (step != 1 || premium || player.MenuToMainMenuAndBack()) && player.PlayUntil(
                                    [&] {
                                        return std::all_of(stories.begin(), stories.end(), toldNow);
                                    },
                                    kMaxLevelsAStep);
    // The ending: the player plays on, and nothing more is told.
    if (ok && step == 6) {
        const std::size_t before = player.Told().size();
        ok = player.PlayUntil([] { return true; }, 1);
        EXPECT_EQ(player.Told().size(), before) << "a story came after the ending";
    }
    EXPECT_TRUE(ok) << player.Failure();
    if (!ok) {
        // Where the player stood: the log's last lines.
        const auto& lines = game.Lines();
        for (std::size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
            std::printf("  | %s\n", lines[i].c_str());
    }
    const int code = game.Quit();
    std::printf("[ frames   ] %s\n", e2erun::FrameLogSummary(frameLog).c_str());
    std::printf("[ story    ] step %d: %zu levels paid, %d purchases, $%d, told:", step, player.Paid().size(),
                player.Purchases(), player.Cash());
    for (const std::string& story : player.Told())
        std::printf(" %s", story.c_str());
    std::printf("\n");
    EXPECT_EQ(code, 0) << ReadText(home / "stderr.txt");
    // Every session's log, and the message boxes of all; the logs stay
    // beside the hand-off for a look at a failed step.
    int session = 0;
    for (const fs::path& log : game.Logs()) {
        std::error_code ec;
        fs::copy_file(log, handoff / ("log" + std::to_string(step) + "." + std::to_string(++session) + ".htm"),
                      fs::copy_options::overwrite_existing, ec);
        for (const std::string& error : e2erun::ErrorLines(ReadText(log)))
            ADD_FAILURE() << log.filename().string() << ": " << error;
    }
    EXPECT_EQ(ReadText(home / "boxes.txt"), "");
    if (!ok)
        return;
    // A story of an earlier step came again.
    for (const std::string& story : player.Told())
        EXPECT_EQ(std::find(toldBefore.begin(), toldBefore.end(), story), toldBefore.end())
            << story << " came a second time";
    // The profile the game saved holds the money the player's account says.
    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    // The first main menu's tip led the standard edition's player to the
    // options, where the ranch became the screensaver: the game keeps the
    // choice and has installed the built program.
    if (step == 1 && !premium) {
        EXPECT_NE(profile.find("name=\"enableScreenSaver\" type=\"bool\" value=\"1\""), std::string::npos);
        const std::string program = fs::canonical(fs::path(HM_BINARY_DIR) / "HollowmereScreensaver").string();
        EXPECT_NE(ReadText(settings / "system.ini").find("SCRNSAVE.EXE=" + program + "\n"), std::string::npos)
            << ReadText(settings / "system.ini");
    }
    const std::string cash = "name=\"Cash\" type=\"int\" value=\"" + std::to_string(player.Cash()) + "\"";
    EXPECT_NE(profile.find(cash), std::string::npos) << profile;
    // The next step starts where this one ended.
    e2erun::WriteText(handoff / ("profile" + std::to_string(step) + ".xml"), profile);
    std::ofstream told(handoff / ("told" + std::to_string(step) + ".txt"));
    for (const std::string& story : toldBefore)
        told << story << "\n";
    for (const std::string& story : player.Told())
        told << story << "\n";
}

} // namespace

TEST_F(StoryRun, Step1_Chapter1) { Step(1); }
TEST_F(StoryRun, Step2_Chapter2) { Step(2); }
TEST_F(StoryRun, Step3_Chapter3) { Step(3); }
TEST_F(StoryRun, Step4_Chapter4) { Step(4); }
TEST_F(StoryRun, Step5_Chapter5) { Step(5); }
TEST_F(StoryRun, Step6_TheEndingAndOn) { Step(6); }

TEST_F(PremiumStoryRun, Step1_Chapter1) { Step(1); }
TEST_F(PremiumStoryRun, Step2_Chapter2) { Step(2); }
TEST_F(PremiumStoryRun, Step3_Chapter3) { Step(3); }
TEST_F(PremiumStoryRun, Step4_Chapter4) { Step(4); }
TEST_F(PremiumStoryRun, Step5_Chapter5) { Step(5); }
TEST_F(PremiumStoryRun, Step6_TheEndingAndOn) { Step(6); }
