/*
 * Runs a fresh player's profile through its ranch setters and reads the results back: progress
 * digits, purchase lists and ranch records. The setters and getters without an id work on the
 * active ranch and the current edition, so the order of SetPremiumMode, SetActiveRanch and the
 * writes decides which data a check sees. Progress is a string with one digit per purchase kind,
 * and repairs made while storing it are observed through the captured log. Cases in a table share
 * one profile, so state carries over from one to the next.
 */
#include "base/GameInfo.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Ranches : gametest::ProfileTest {
    Ranches() { info.AddNewPlayer("Ann"); }

    // Occurrences of the repair report for a position.
    int Repairs(int position) const
    {
        const std::string text = log.Text();
        // The closing newline keeps position 1 from also matching the report for 12.
        const std::string needle = "Check progress warning. Pepairing number " + std::to_string(position) + "\n";
        int count = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++count;
        return count;
    }
    // The log accumulates over a test, so callers compare this sum before and after a step.
    // Positions 0 to 39 more than cover the 20 digits used here.
    int AllRepairs() const
    {
        int count = 0;
        for (int i = 0; i < 40; ++i)
            count += Repairs(i);
        return count;
    }
};

// A digit above its limit is lowered to it and reported once. In the premium case "32..." against
// "21..." becomes "21...", with repairs at 0 and 1. Positions past the end of the check text have
// no limit, so "2222" against "1" becomes "1222".
TEST_F(Ranches, ProgressCheck)
{
    const std::string zeros19(19, '0');
    struct Case {
        const char* what;
        const char* check;  // null: no "progress_for_check"
        bool premium;
        std::string progress;
        std::string stored;
        std::vector<int> repaired;
    } const cases[] = {
        {"no check text", nullptr, false, "5" + zeros19, "5" + zeros19, {}},
        {"normal edition holds to 3", "99999999999999999999", false, "5" + zeros19, "3" + zeros19, {0}},
        {"normal edition ignores the check text", "00000000000000000000", false, "3" + zeros19, "3" + zeros19, {}},
        {"premium holds to the check text", "21000000000000000000", true, "32" + std::string(18, '0'),
         "21" + std::string(18, '0'), {0, 1}},
        {"short check text keeps the rest", "1", true, "2222", "1222", {0}},
        {"empty check text", "", true, "9", "9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info.SetPremiumMode(c.premium);
        // A missing text and an empty one are separate cases, so null has to erase what an earlier
        // case set. Without the text even the normal edition keeps a 5.
        if (c.check)
            info.setGlobalString("progress_for_check", c.check);
        else
            info.globals.erase("progress_for_check");
        const int before = AllRepairs();
        info.SetGardenProgress(c.progress);
        EXPECT_EQ(info.GetGardenProgress(), c.stored);
        EXPECT_EQ(AllRepairs() - before, static_cast<int>(c.repaired.size()));
        for (int position : c.repaired)
            EXPECT_GE(Repairs(position), 1);
    }
    // Each edition has its own progress.
    info.SetPremiumMode(false);
    // The last premium case stored "9"; the normal edition still holds what the third case wrote.
    EXPECT_EQ(info.GetGardenProgress(), "3" + zeros19);
}

// The table pins both sides of the stage changes at 3 to 4, 11 to 12 and 15 to 16 purchases.
TEST_F(Ranches, StagesFollowTheBoughtKinds)
{
    struct Case {
        int bought;
        int iter;
    } const cases[] = {{0, 1}, {3, 1}, {4, 2}, {11, 3}, {12, 4}, {15, 4}, {16, 5}, {20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought);
        info.SetGardenProgress(std::string(c.bought, '1') + std::string(20 - c.bought, '0'));
        EXPECT_EQ(info.GetNumberOfPurchase(), c.bought);
        EXPECT_EQ(info.getGardenIter(), c.iter);
        EXPECT_EQ(info.IsRanchReady(), c.bought == 20);
        // No stage values read yet.
        EXPECT_EQ(info.GetGardenStageValue(), 120);
    }
    // Counting stops at the first '0': 19 digits are bought here, yet only the leading three
    // count.
    info.SetGardenProgress("1110" + std::string(16, '1'));
    EXPECT_EQ(info.GetNumberOfPurchase(), 3);
    EXPECT_FALSE(info.IsRanchReady());
}

// With nothing stored, a name yields entries at look 0 numbered from 0, such as {0,0}, {0,1},
// {0,2} for "Hive". Names without a count of their own, the empty one included, get one entry.
TEST_F(Ranches, DefaultPurchaseLists)
{
    struct Case {
        const char* name;
        int count;
    } const cases[] = {{"Hive", 3}, {"Lantern", 8}, {"Bridge", 3}, {"Beds", 2}, {"Fence", 1}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameInfo::PurchaseList list = info.GetPurchase(c.name);
        ASSERT_EQ(static_cast<int>(list.size()), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(list[static_cast<std::size_t>(i)], (PurchaseState{0, i}));
    }
    // Reading never enters a list.
    EXPECT_TRUE(info.GetActiveRanch().purchases.empty());
}

TEST_F(Ranches, HiveListsStartingUnboughtAreNotStored)
{
    // The first entry decides: this list is stored although its second object is at look 0, while
    // {{0, 0}, {1, 1}} is dropped.
    const GameInfo::PurchaseList bought = {{1, 0}, {0, 1}};
    info.SetPurchase("Hive", {{0, 0}, {1, 1}});
    info.SetPurchase("Hive", {});
    EXPECT_TRUE(info.GetActiveRanch().purchases.empty());
    info.SetPurchase("Hive", bought);
    EXPECT_EQ(info.GetPurchase("Hive"), bought);
    // A refused list leaves the stored one in place rather than clearing it.
    info.SetPurchase("Hive", {{0, 5}});
    EXPECT_EQ(info.GetPurchase("Hive"), bought);
    // Other names take any list, empty ones too.
    info.SetPurchase("Fence", {});
    EXPECT_TRUE(info.GetPurchase("Fence").empty());
    // A stored empty list differs from no list: once cleared, "Fence" is back to its single
    // default entry.
    info.ClearPurchases();
    EXPECT_EQ(info.GetPurchase("Fence").size(), 1u);

    // The premium edition keeps its own lists.
    info.SetPremiumMode(true);
    info.SetPurchase("Fence", {{2, 2}});
    EXPECT_EQ(info.GetActiveRanch().premiumPurchases.at("Fence"), (GameInfo::PurchaseList{{2, 2}}));
    EXPECT_TRUE(info.GetActiveRanch().purchases.empty());
}

TEST_F(Ranches, IdsSortAsTextAndCountFinishedRanches)
{
    // The player starts with one ranch, which sorts ahead of these and takes index 0, so ten more
    // make 11 and the last valid index is 10.
    for (int i = 1; i <= 10; ++i)
        info.AddRanch(std::to_string(i));
    EXPECT_EQ(info.GetNumberOfRanches(), 11);
    EXPECT_EQ(info.GetNumberOfRanchesText(), "11");
    EXPECT_EQ(info.GetRanchIdByIndex(1), std::optional<std::string>("1"));
    EXPECT_EQ(info.GetRanchIdByIndex(2), std::optional<std::string>("10"));
    EXPECT_EQ(info.GetRanchIdByIndex(3), std::optional<std::string>("2"));
    EXPECT_EQ(info.GetRanchIdByIndex(11), std::nullopt);

    EXPECT_EQ(info.GetNumberOfFinishedRanches(), 0);
    info.SetGardenProgress(std::string(20, '1'));
    EXPECT_EQ(info.GetNumberOfFinishedRanches(), 1);
    // Progress goes to the active ranch, so the switch finishes a second ranch instead of
    // overwriting the first. Any nonzero digit counts as bought, hence the '2's.
    info.SetActiveRanch("7");
    info.SetGardenProgress(std::string(20, '2'));
    EXPECT_EQ(info.GetNumberOfFinishedRanches(), 2);
    EXPECT_EQ(info.getLocalString("ActiveRanch", ""), "7");
}

TEST_F(Ranches, AnActiveIdWithoutRecordReadsDefaultsAndWritesEnterIt)
{
    // Activating an unknown id and reading through it leaves the count at 1; the first write,
    // SetDogName, creates the record.
    info.SetActiveRanch("new");
    EXPECT_EQ(info.GetDogName(), "Bobik");
    EXPECT_EQ(info.GetGardenProgress(), std::string(20, '0'));
    EXPECT_EQ(info.GetNumberOfRanches(), 1);
    info.SetDogName("Rex");
    EXPECT_EQ(info.GetNumberOfRanches(), 2);
    EXPECT_EQ(info.GetDogName(), "Rex");
    EXPECT_EQ(info.GetRanch("new").id, "new");

    // Naming a ranch without a record enters a default one.
    info.SetRanchName("other", "Hill");
    const GameInfo::RanchRecord other = info.GetRanch("other");
    EXPECT_EQ(other.ranchName, "Hill");
    EXPECT_EQ(other.dogName, "Bobik");
    EXPECT_EQ(info.GetNumberOfRanches(), 3);
}

} // namespace
