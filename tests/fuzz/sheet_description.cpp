// Fuzzes the sprite-sheet frame description reader: the input is written to
// a scratch file and read into a sheet whose image is 64 x 32 pixels; then
// every frame is made. Malformed XML raises the parser's error by design.
#include "render/SheetTextures.h"
#include "render/PartialTexture.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/hm_fuzz_sheet_" + std::to_string(getpid()) + ".xml";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Render::Texture image;
    image.imageWidth = 64;
    image.imageHeight = 32;
    SheetTextures sheet;
    sheet.SetTexture(&image, false);
    try {
        ReadSheetDescription(sheet, path);
    } catch (const rapidxml::parse_error&) {
        return 0;
    }
    for (size_t i = 0; i < sheet.frameTable.size(); ++i)
        sheet.GetFrame(i);
    for (const auto& item : sheet.frameTable) {
        const SheetFrame& frame = item.second;
        if (frame.x < 0 || frame.y < 0 || frame.width < 0 || frame.height < 0 ||
            (long long)frame.x + frame.width > 64 || (long long)frame.y + frame.height > 32)
            __builtin_trap(); // a frame outside the image got through
    }
    return 0;
}
