/*
 * Builds sprite sheets: it obtains the sheet image, reads the frame description beside it into a
 * table of rectangles, and makes partial textures from that table. ReadSheetEntry and CreateSheet
 * are the two ways in, and both get the image first and the description second, because frames are
 * checked against the image's size. The image is either owned by the sheet and uploaded at once,
 * or registered with the resource manager under a group. Frame textures are made on request,
 * either new for the caller or kept by the sheet under their position in the table.
 */
#include "render/SheetTextures.h"

#include <cstdlib>
#include <memory>

#include <rapidxml.hpp>
#include <tinyxml.h>

#include "core/Convert.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/ResourceHooks.h"
#include "core/IResourceManager.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "render/PartialTexture.h"
#include "render/Texture.h"

namespace {

// Changes A to Z alone and does not depend on the locale, so the order of the frame table is the
// same on every machine; bytes above 127 pass unchanged.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// An integer attribute of a frame description, or the fallback when the
// frame does not have it (or has it empty).
int FrameInt(rapidxml::xml_node<>* node, const char* name, int fallback)
{
    rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    if (!attribute || attribute->value_size() == 0)
        return fallback;
    return ParseDecimal(std::string(attribute->value(), attribute->value_size()));
}

// True when the frame's rectangle lies inside an image of the given size.
bool FrameInsideImage(const SheetFrame& f, int imageWidth, int imageHeight)
{
    if (f.x < 0 || f.y < 0 || f.width < 0 || f.height < 0)
        return false;
    // Summed in 64 bits, since an x near the top of the int range plus a width would overflow. The
    // right and bottom edges may touch the border: x 192 with width 64 fits an image 256 wide, x
    // 193 does not.
    return static_cast<long long>(f.x) + f.width <= imageWidth &&
           static_cast<long long>(f.y) + f.height <= imageHeight;
}

} // namespace

// "Walk" and "WALK" are equal here and so share one table entry, and a name that begins another
// sorts before it ("run" before "run1"). Bytes are compared as unsigned, which puts those above
// 127 after the ASCII ones whatever the sign of char.
bool StrLessNoCase::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

// The frames were built on the texture, so they go first; a texture registered with the manager is
// left alone.
SheetTextures::~SheetTextures()
{
    for (Render::PartialTexture* frame : frames)
        delete frame;
    if (ownsTexture)
        delete texture;
}

void SheetTextures::SetTexture(Render::Texture* sheetTexture, bool owned)
{
    // Setting the same texture again must not delete it; then only the ownership changes. Frames
    // already kept are not rebuilt here, so the texture has to be set before the first GetFrame.
    if (ownsTexture && texture != sheetTexture)
        delete texture;
    texture = sheetTexture;
    ownsTexture = owned;
}

bool SheetTextures::HasFrame(const std::string& name) const
{
    return frameTable.find(name) != frameTable.end();
}

Render::PartialTexture* SheetTextures::MakeFrame(const SheetFrame& f) const
{
    return new Render::PartialTexture(texture, f.x, f.y, f.width, f.height, f.innerX, f.innerY, f.frameWidth,
                                      f.frameHeight);
}

Render::PartialTexture* SheetTextures::CreateFrameTexture(const std::string& name) const
{
    auto it = frameTable.find(name);
    return it == frameTable.end() ? nullptr : MakeFrame(it->second);
}

Render::PartialTexture* SheetTextures::GetFrame(size_t index)
{
    if (index >= frameTable.size())
        return nullptr;
    // `frames` runs parallel to the table's order, with null for a frame not made yet. An entry
    // added to the table would shift the positions behind it, which is why ReadSheetDescription
    // drops the kept frames. The sheet deletes these textures, not the caller.
    if (frames.size() < frameTable.size())
        frames.resize(frameTable.size(), nullptr);
    if (!frames[index]) {
        auto it = frameTable.begin();
        std::advance(it, index);
        frames[index] = MakeFrame(it->second);
    }
    return frames[index];
}

SheetTextures* ReadSheetEntry(Core::IResourceManager& manager, TiXmlElement* element,
                              const std::string& defaultGroup, std::string* groupOut)
{
    const char* path = element->Attribute("path");
    const char* xml = element->Attribute("xml");
    if (!path || !xml)
        return nullptr;
    const char* groupAttr = element->Attribute("group");
    const std::string group = groupAttr ? groupAttr : defaultGroup;
    const char* uploadAttr = element->Attribute("upload");
    // Without the attribute the sheet is uploaded at once, even when it has a group; it takes
    // upload="false" and a group to have the manager hold the image.
    const bool upload = uploadAttr ? StringToBool(uploadAttr) : true;
    const char* compressAttr = element->Attribute("compress");
    const bool compress = compressAttr ? StringToBool(compressAttr) : false;

    std::unique_ptr<SheetTextures> sheet(new SheetTextures());
    sheet->path = path;
    {
        std::lock_guard<Core::ResourceLock> guard(manager.Lock());
        if (upload || group.empty()) {
            // The sheet's own image, outside the id tables, uploaded at once.
            Render::Texture* texture = new Render::Texture("", true, 1);
            // Handed to the sheet straight away, so that an exception in the loading below frees
            // the texture along with the sheet.
            sheet->SetTexture(texture, true);
            texture->compress = compress;
            texture->LoadImage(path);
            texture->name = path;
            texture->path = path;
            texture->group = group;
            Core::UploadTimePause pause;
            texture->Upload(true);
        } else {
            // Registered in its group and uploaded with it; its size is read
            // now, so that the frames can be laid out before that.
            manager.LoadTexture(path, group, path, true);
            Render::Texture* texture = manager.GetTexture(path, true);
            sheet->SetTexture(texture, false);
            texture->compress = compress;
            texture->ReadImageInfo(path);
        }
    }
    sheet->loaded = true;
    // Comes after the image's size was read, and outside the resource lock. If the parser throws,
    // the unique_ptr still deletes the sheet.
    ReadSheetDescription(*sheet, xml);
    if (groupOut)
        *groupOut = group;
    return sheet.release();
}

SheetTextures* CreateSheet(Core::IResourceManager& manager, const std::string& imageFile,
                           const std::string& descriptionFile, const std::string& group, bool compress)
{
    std::unique_ptr<SheetTextures> sheet(new SheetTextures());
    sheet->path = imageFile;
    {
        std::lock_guard<Core::ResourceLock> guard(manager.Lock());
        // Here the group alone decides who holds the image; there is no upload switch as in
        // ReadSheetEntry.
        if (group.empty()) {
            Render::Texture* texture = new Render::Texture("", true, 1);
            sheet->SetTexture(texture, true);
            texture->compress = compress;
            texture->LoadImage(imageFile);
            texture->name = imageFile;
            texture->path = imageFile;
            Core::UploadTimePause pause;
            texture->Upload(true);
        } else {
            manager.LoadTexture(imageFile, group, imageFile, true);
            Render::Texture* texture = manager.GetTexture(imageFile, true);
            sheet->SetTexture(texture, false);
            texture->compress = compress;
            texture->ReadImageInfo(imageFile);
        }
    }
    sheet->loaded = true;
    ReadSheetDescription(*sheet, descriptionFile);
    return sheet.release();
}

void ReadSheetDescription(SheetTextures& sheet, const std::string& file)
{
    int size = 0;
    // One byte more than the file is asked for, to hold the NUL that the parser needs at the end.
    std::unique_ptr<char[]> text = ReadWholeFile(file, &size, 1);
    if (text && !Xml::CheckNesting(text.get(), size_t(size), file))
        text.reset();
    if (text) {
        text[size] = '\0';
        rapidxml::xml_document<> document;
        // rapidxml parses in place and its nodes point into `text`, so the buffer has to outlive
        // the document.
        document.parse<0>(text.get());
        rapidxml::xml_node<>* root = document.first_node();
        if (root && std::string(root->name(), root->name_size()) == "Frames") {
            const int defaultWidth = FrameInt(root, "frameWidth", 0);
            const int defaultHeight = FrameInt(root, "frameHeight", 0);
            // The image's size is known once it was read; an unknown size
            // (a missing image) cannot refuse anything.
            const int imageWidth = sheet.texture ? sheet.texture->imageWidth : 0;
            const int imageHeight = sheet.texture ? sheet.texture->imageHeight : 0;
            for (rapidxml::xml_node<>* node = root->first_node("frame"); node; node = node->next_sibling("frame")) {
                SheetFrame frame;
                frame.x = FrameInt(node, "x", 0);
                frame.y = FrameInt(node, "y", 0);
                frame.width = FrameInt(node, "width", 0);
                frame.height = FrameInt(node, "height", 0);
                frame.innerX = FrameInt(node, "innerX", 0);
                frame.innerY = FrameInt(node, "innerY", 0);
                frame.frameWidth = FrameInt(node, "frameWidth", defaultWidth);
                frame.frameHeight = FrameInt(node, "frameHeight", defaultHeight);
                rapidxml::xml_attribute<>* pathAttr = node->first_attribute("path");
                // A frame without a path is named by the number of entries so far: "0", "1" and so
                // on, and a skipped frame uses up no number. The table sorts these as text, so
                // with eleven of them GetFrame(2) is "10", not "2".
                const std::string name = pathAttr
                    ? RemoveExtension(std::string(pathAttr->value(), pathAttr->value_size()))
                    : std::to_string(sheet.frameTable.size());
                if (name.empty())
                    continue;
                if (imageWidth > 0 && imageHeight > 0 && !FrameInsideImage(frame, imageWidth, imageHeight)) {
                    appLog.WriteError("Sprite sheet", file + ": frame \"" + name + "\" (" +
                                                          std::to_string(frame.x) + ", " + std::to_string(frame.y) +
                                                          ", " + std::to_string(frame.width) + " x " +
                                                          std::to_string(frame.height) + ") lies outside the image " +
                                                          sheet.path + " and is not used");
                    continue;
                }
                // For a repeated name the later rectangle wins, while the key keeps its first
                // spelling.
                sheet.frameTable[name] = frame;
            }
        }
    }
    // Positions may have moved, so the kept frames are deleted even when no file was read.
    // Pointers got from GetFrame before this call are invalid afterwards.
    for (Render::PartialTexture* old : sheet.frames)
        delete old;
    sheet.frames.assign(sheet.frameTable.size(), nullptr);
}
