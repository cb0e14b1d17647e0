#pragma once

#include <map>
#include <string>
#include <vector>

namespace Render {
class Texture;
class PartialTexture;
} // namespace Render

class TiXmlElement;

namespace Core {
class IResourceManager;
}

// Orders names with ASCII letters compared without regard to case.
struct StrLessNoCase
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// One frame of a sprite sheet, in pixels: the rectangle in the sheet image
// (y from the top), where that rectangle lies inside the full frame, and the
// full frame's size.
struct SheetFrame
{
    int x = 0, y = 0, width = 0, height = 0;
    int innerX = 0, innerY = 0;
    int frameWidth = 0, frameHeight = 0;
};

// A sprite sheet: one image holding many frames, with a frame description
// file beside it. Textures of its group whose file names are frame names
// become partial textures of the sheet.
class SheetTextures
{
public:
    SheetTextures() = default;
    ~SheetTextures();
    SheetTextures(const SheetTextures&) = delete;
    SheetTextures& operator=(const SheetTextures&) = delete;

    bool HasFrame(const std::string& name) const;
    // A new partial texture for the named frame (the caller owns it), or none.
    Render::PartialTexture* CreateFrameTexture(const std::string& name) const;
    // The frame at a position of the table (names in their case-free order),
    // made at the first request and kept; none past the end.
    Render::PartialTexture* GetFrame(size_t index);

    // Sets the sheet's image; an owned one is deleted with the sheet.
    void SetTexture(Render::Texture* sheetTexture, bool owned);

    std::vector<Render::PartialTexture*> frames;
    std::map<std::string, SheetFrame, StrLessNoCase> frameTable;
    Render::Texture* texture = nullptr;
    std::string path;
    bool loaded = false;

private:
    Render::PartialTexture* MakeFrame(const SheetFrame& frame) const;

    bool ownsTexture = false;
};

// One "sheet" element of a "Sheets" section; none when "path" or "xml" is
// missing. The sheet is not yet added to its group's list.
SheetTextures* ReadSheetEntry(Core::IResourceManager& manager, TiXmlElement* element,
                              const std::string& defaultGroup, std::string* groupOut = nullptr);

// A sheet from an image file and a frame description file.
SheetTextures* CreateSheet(Core::IResourceManager& manager, const std::string& imageFile,
                           const std::string& descriptionFile, const std::string& group, bool compress);

// Fills the sheet's frame table from a frame description file read from
// disk. A file that does not open, or whose root is not "Frames", leaves the
// table empty. Malformed XML raises the parser's error. Frames that do not
// lie inside the sheet's image are refused with a log line.
void ReadSheetDescription(SheetTextures& sheet, const std::string& file);
