// The shipped game played with the display's own pointer, as on a player's
// slow machine: the game on real time (its own clock, every frame drawn),
// pinned to one core, in a real window on a private X display; a hand moves
// the pointer to each thing, presses, and rests on it or sweeps over it, and
// clicks again where a missed thing is drawn then (tests/support/PointerRun.h).
// Each run starts from a profile the game wrote while the story's player
// played it (tests/data/pointer, README.md there) and plays a hidden-object
// level (the workshop, with its balloon, in both editions), a search of the
// ranch or a quest to its end. A run fails when a thing is never taken, on
// an error line, a message box or a crash.
#include "DrivenGame.h"
#include "GameRun.h"
#include "PointerRun.h"
#include "StoryPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2erun::ReadText;

fs::path StoredProfiles()
{
    return fs::path(HM_TEST_DATA) / "pointer";
}

class PointerRun : public e2erun::ShippedGameTest
{
protected:
    PointerRun() : ShippedGameTest("hm_e2e_pointer_") {}

    // Starts the game on real time from the stored profile, past the main
    // menu into the shop.
    void Start(const std::string& profile)
    {
        const std::string text = ReadText(StoredProfiles() / profile);
        ASSERT_NE(text, "") << profile;
        e2erun::WriteText(userFolder / "GameInfo.xml", text);
        ASSERT_TRUE(e2erun::StartOnRealTime(game, home, runFolder, display.Name())) << game.Problem();
        player = std::make_unique<e2erun::PointerPlayer>(game, display.Name());
        ASSERT_TRUE(player->Begin()) << player->Failure();
    }

    // Closes the window as the player does; the game ends cleanly, having
    // logged no fault and raised no box, and the profile it saved holds the
    // entry.
    void CloseAndCheck(const std::string& entry)
    {
        std::printf("[ pointer  ]");
        for (const auto& [thing, clicks] : player->Taken())
            std::printf(" %s %d", thing.c_str(), clicks);
        std::printf(" (clicks a thing took)\n");
        EXPECT_EQ(player->Close(), 0) << ReadText(home / "stderr.txt");
        EXPECT_EQ(Complaints(), "");
        const std::string profile = ReadText(userFolder / "GameInfo.xml");
        EXPECT_NE(profile.find(entry), std::string::npos) << profile;
    }

    // The workshop resumed from the stored profile and all its things
    // taken by hand, the balloon among them.
    void TakeTheWorkshop(const std::string& profile)
    {
        ASSERT_NO_FATAL_FAILURE(Start(profile));
        const bool ok = player->BackIntoLevel() && player->HiddenObjectLevel();
        EXPECT_TRUE(ok) << player->Failure();
        if (!ok) {
            Failed();
        } else {
            bool taken = false;
            for (const auto& thing : player->Taken())
                taken = taken || thing.first == "bubble";
            EXPECT_TRUE(taken) << "the stored level's list does not ask for the balloon: make the profiles again "
                                  "(tests/data/pointer/README.md)";
        }
        CloseAndCheck(e2erun::ProfileEntry("ISpyWonCh3", "bool", "1"));
    }

    void Failed()
    {
        const auto& lines = game.Lines();
        for (std::size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
            std::printf("  | %s\n", lines[i].c_str());
    }

    e2erun::DrivenGame game;
    std::unique_ptr<e2erun::PointerPlayer> player;
};

TEST_F(PointerRun, TheWorkshopAndItsBalloonAreTakenByHand)
{
    TakeTheWorkshop("standard-workshop.xml");
}

TEST_F(PointerRun, InThePremiumEditionTheWorkshopAndItsBalloonAreTakenByHand)
{
    UsePremiumEdition();
    TakeTheWorkshop("premium-workshop.xml");
}

TEST_F(PointerRun, TheRanchsSecondSearchIsDoneByHand)
{
    ASSERT_NO_FATAL_FAILURE(Start("standard-search.xml"));
    const bool ok = player->Search();
    EXPECT_TRUE(ok) << player->Failure();
    if (!ok)
        Failed();
    CloseAndCheck(e2erun::ProfileEntry("RanchISpyDoneBug2", "bool", "1"));
}

TEST_F(PointerRun, TheTidyUpQuestsThingsAreFoundByHand)
{
    ASSERT_NO_FATAL_FAILURE(Start("standard-quest.xml"));
    const bool ok = player->Quest();
    EXPECT_TRUE(ok) << player->Failure();
    if (!ok)
        Failed();
    CloseAndCheck(e2erun::ProfileEntry("StartPlayQuest", "string", ""));
}

// ---- the stored profiles ----------------------------------------------------------------------
// Made by hand, not in CI: the story's player (tests/support/StoryPlayer.h)
// plays from a new profile, or from one made before, with fed clicks, and the
// game is closed at the moment named; the profile it saved is kept.
//   HM_POINTER_PROFILES=$PWD/tests/data/pointer build/tests/test_e2e
//     --gtest_also_run_disabled_tests --gtest_filter='PointerProfiles.*'

class PointerProfiles : public e2erun::ShippedGameTest
{
protected:
    PointerProfiles() : ShippedGameTest("hm_e2e_profiles_") {}

    // Plays from the stored profile `from` ("" for a new player) until the
    // player's interlude `where` comes for the `count`th time, or (`where`
    // empty) after one turn; closes the window and keeps the profile.
    void Make(const std::string& from, const std::string& where, int count, const std::string& name)
    {
        const char* folder = std::getenv("HM_POINTER_PROFILES");
        ASSERT_TRUE(folder && *folder) << "HM_POINTER_PROFILES names the folder to write";
        if (!from.empty())
            e2erun::WriteText(userFolder / "GameInfo.xml", ReadText(fs::path(folder) / from));
        e2erun::DrivenGame game;
        ASSERT_TRUE(game.Start(home, runFolder, display.Name())) << game.Problem();
        e2erun::StoryPlayer player(game);
        bool stopped = false;
        player.interlude = [&](e2erun::StoryPlayer&, const std::string& at, int n) {
            stopped = at == where && n == count;
            return !stopped;
        };
        const bool played = player.Begin() && player.PlayUntil([&] { return where.empty(); }, 60);
        ASSERT_TRUE(stopped || (played && where.empty())) << player.Failure();
        EXPECT_EQ(game.Quit(), 0);
        for (const fs::path& log : game.Logs())
            for (const std::string& error : e2erun::ErrorLines(ReadText(log)))
                ADD_FAILURE() << error;
        e2erun::WriteText(fs::path(folder) / name, ReadText(userFolder / "GameInfo.xml"));
    }
};

TEST_F(PointerProfiles, DISABLED_Search) { Make("", "search Bug2", 1, "standard-search.xml"); }
TEST_F(PointerProfiles, DISABLED_Quest) { Make("", "quest Iter1History2", 1, "standard-quest.xml"); }
TEST_F(PointerProfiles, DISABLED_Workshop) { Make("standard-quest.xml", "ispy Ch3", 5, "standard-workshop.xml"); }
TEST_F(PointerProfiles, DISABLED_Shop) { Make("standard-quest.xml", "", 0, "standard-shop.xml"); }
TEST_F(PointerProfiles, DISABLED_PremiumQuest)
{
    UsePremiumEdition();
    Make("", "quest Iter1History2", 1, "premium-quest.xml");
}
TEST_F(PointerProfiles, DISABLED_PremiumWorkshop)
{
    UsePremiumEdition();
    Make("premium-quest.xml", "ispy Ch3", 3, "premium-workshop.xml");
}

} // namespace
