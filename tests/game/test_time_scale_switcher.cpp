/*
 * Feeds key codes to a fresh switcher and checks the text, scale and index it then reports. Both
 * keys move one shared position, so an expected value depends on the presses before it as well as
 * on the last key.
 */
#include "match3/TimeScaleSwitcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text is read after each press, so the starting entry is not in the list.
std::vector<std::string> Steps(int key, int count)
{
    TimeScaleSwitcher switcher;
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) {
        switcher.OnKey(key);
        seen.push_back(switcher.GetText());
    }
    return seen;
}

} // namespace

TEST(TimeScaleSwitcher, ScrollLockStepsThroughTheFastOnesAndPauseThroughTheSlowOnes)
{
    EXPECT_EQ(Steps(TimeScaleSwitcher::kScrollLockKey, 5),
              (std::vector<std::string>{"3.0", "10.0", "30.0", "100.0", "1.0"}));
    EXPECT_EQ(Steps(TimeScaleSwitcher::kPauseKey, 4), (std::vector<std::string>{"0.5", "0.2", "0.1", "1.0"}));
}

TEST(TimeScaleSwitcher, ScaleFollowsTheEntryAndOtherKeysDoNothing)
{
    TimeScaleSwitcher switcher;
    EXPECT_FLOAT_EQ(switcher.GetScale(), 1.0f);
    switcher.OnKey(-146);
    switcher.OnKey(145);
    EXPECT_EQ(switcher.GetIndex(), 0);
    switcher.OnKey(TimeScaleSwitcher::kScrollLockKey);
    EXPECT_FLOAT_EQ(switcher.GetScale(), 3.0f);
    // From a fast entry, Pause goes on to the next slow one after it.
    switcher.OnKey(TimeScaleSwitcher::kPauseKey);
    EXPECT_EQ(switcher.GetText(), "1.0");
}
