// Feeds arbitrary bytes to the text and number parsers and the UTF-8 and
// wildcard helpers; none of them may read outside the text or hang.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Convert.h"
#include "core/StringUtils.h"
#include "core/Types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text lives in its own exact-size heap block so that a read past
    // its end is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The results are kept apart: their sum may not fit an int.
    volatile float f[] = {ParseFloat(text), ParseExactFloat(text), StringToFloat(text)};
    volatile int i[] = {ParseDecimal(text), OctalStringToInt(text), StringToInt(text),
                        static_cast<int>(HexStringToInt(text))};
    (void)f;
    (void)i;

    Color c(text);
    (void)c;

    std::size_t pos = 0;
    while (pos < text.size())
        Utf8Decode(text, pos);
    const int length = Utf8Length(text);
    Utf8Substr(text, length / 2, length);
    Utf8Substr(text, 0, 1);
    Utf8ToLower(text);
    SplitAtChar(text, ';', true);
    RemoveExtension(NormalizePath(text));
    ToBackslashPath(text);
    MultiByteToWide(text, 65001);
    CodePageToUtf8(text, 1251);

    // Split the input into a name and a pattern at the first NUL.
    const std::size_t split = text.find('\0');
    if (split != std::string::npos)
        WildcardMatch(text.substr(0, split), text.substr(split + 1));
    return 0;
}
