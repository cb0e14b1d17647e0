/*
 * Turns the length of a laid-out text into a reading time.
 */
#include "base/TextShowTime.h"

#include "base/GameInfo.h"

#include "render/Text.h"

namespace {

int Utf8Length(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

} // namespace

int CountTextLetters(const TText* text)
{
    if (text == nullptr) {
        return 0;
    }
    int n = 0;
    for (const TLine& line : text->lines) {
        for (const TWord& word : line.words) {
            n += Utf8Length(word.GetText());
        }
    }
    return n;
}

// At a speed setting of 1, 10 letters give 2, 40 give 4 and 100 give 9.
float GetTextShowTime(const TText* text)
{
    const int n = CountTextLetters(text);
    const float t = static_cast<float>(n) * gameInfo.GetTextSpeed();
    if (n < 20) {
        return t / 5.0f;
    }
    if (n < 50) {
        return t / 10.0f;
    }
    return t * 0.09f;
}
