/*
 * Blends colours one channel at a time and cuts text into pieces at delimiter characters.
 */
#include "base/ColorUtils.h"

namespace {

int Channel(int from, int to, float t)
{
    // From 10 to 0 at t = 0.25 the change of -2.5 is cut to -2, which gives 8.
    return from + static_cast<int>(t * static_cast<float>(to - from));
}

} // namespace

Color InterpolateColor(const Color& from, const Color& to, float t)
{
    // A plain t <= 0 would be false for a NaN and let it reach the cast in Channel.
    if (!(t > 0.0f))
        return from;
    if (t >= 1.0f)
        return to;
    return Color(Channel(from.red, to.red, t), Channel(from.green, to.green, t), Channel(from.blue, to.blue, t),
                 Channel(from.alpha, to.alpha, t));
}

void SplitString(const std::string& text, std::vector<std::string>& out, const std::string& delimiters)
{
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        // For "a,,b" and ",": start 0 and end 1 give "a", then start 3 without an end gives "b".
        const std::string::size_type end = text.find_first_of(delimiters, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}
