// The reading time of a laid-out text: the characters of its words as the
// layout holds them (a word keeps the space that follows it; a UTF-8
// character counts once) times the text-speed setting, in three bands.
#include "base/TextShowTime.h"

#include "base/GameInfo.h"

#include "render/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SpeedScope
{
    float saved = gameInfo.GetTextSpeed();
    explicit SpeedScope(float speed) { gameInfo.SetTextSpeed(speed); }
    ~SpeedScope() { gameInfo.SetTextSpeed(saved); }
};

TEST(TextShowTime, LettersOfTheWordsInThreeBands)
{
    struct Case
    {
        std::string text;
        int letters;
        float seconds; // at text speed 2
    };
    const Case cases[] = {
        {"", 0, 0.0f},
        {"abc de", 6, 6 * 2 / 5.0f},
        {std::string(19, 'a'), 19, 19 * 2 / 5.0f},
        {std::string(10, 'a') + " " + std::string(9, 'b'), 20, 20 * 2 / 10.0f},
        {std::string(49, 'a'), 49, 49 * 2 / 10.0f},
        {std::string(25, 'a') + "\n" + std::string(25, 'b'), 50, 50 * 2 * 0.09f},
        {"\xC3\xA9t\xC3\xA9", 3, 3 * 2 / 5.0f}, // two-byte letters count once
    };
    SpeedScope speed(2.0f);
    for (const Case& c : cases) {
        TText text(TextStyle(), c.text);
        EXPECT_EQ(CountTextLetters(&text), c.letters) << c.text;
        EXPECT_NEAR(GetTextShowTime(&text), c.seconds, 1e-4f) << c.text;
    }
}

TEST(TextShowTime, NoTextReadsInNoTime)
{
    SpeedScope speed(3.0f);
    EXPECT_EQ(CountTextLetters(nullptr), 0);
    EXPECT_EQ(GetTextShowTime(nullptr), 0.0f);
}

} // namespace
