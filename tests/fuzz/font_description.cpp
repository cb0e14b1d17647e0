// Reads arbitrary font descriptions: headers with any values, character
// lines of any shape, any number of them. Reading, boxing the glyphs in
// their page, registering and measuring must neither crash nor hang,
// whatever the numbers say.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string description(reinterpret_cast<const char*>(data), size);
    {
        // A page whose pixels are clear in places, so that cells anywhere
        // (inside the page, across its edges, outside) get boxed.
        static const std::vector<uint8_t> alpha = [] {
            std::vector<uint8_t> a(256 * 128);
            for (size_t i = 0; i < a.size(); ++i)
                a[i] = (i % 256 + i / 256) % 5 == 0 ? 0 : 200;
            return a;
        }();
        FontMetrics metrics("fuzz", description, 256, 128, 1, 0, &alpha);
        LoadFont(metrics);
    }
    // Refilling over the same glyphs, and an alias with copied pages.
    {
        FontMetrics again("fuzz", description, 7, 0, -2, 5);
        LoadFont(again);
    }
    AliasFont("alias", "fuzz");

    static const char* const samples[] = {
        "", "Hello, world", "\xC2\xA0\xC2\xA0 x", "\xF0\x9F\x98\x80\xE2\x98\xBA", "\xFF\xFE\x80",
    };
    volatile long long total = 0;
    for (const char* text : samples) {
        total = total + GetStringWidthInFont(text, FindFont("fuzz"));
        total = total + GetStringWidth(text, "alias");
    }
    (void)total;
    UnloadAllFonts();
    return 0;
}
