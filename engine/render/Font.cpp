/*
 * Turns font descriptions and their pictures into registered glyph tables, and text into textured
 * quads. FontMetrics parses a description and measures the visible part of the glyph cells;
 * LoadFont moves the result and its texture into a BitmapFont in the registry; selecting a font
 * makes it current and binds its texture. Building text walks the string with the current font and
 * fills one shared vertex array, which the print functions copy into a buffer or hand to a batch.
 * A font therefore has to be loaded and selected before text is built, and a new build replaces
 * the previous result.
 */
#include "render/Font.h"

#include "core/Convert.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/TextCheck.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

namespace {

const uint32_t kSpace = 0x20;
const uint32_t kNoBreakSpace = 0xA0;
const int kMaxVertices = 6 * kMaxTextGlyphs;

// Saturates instead of wrapping: sums of description values are made in 64 bits and brought back
// to int here, so an absurd number in a font file ends at INT_MAX or INT_MIN.
int ClampToInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

struct Registry
{
    // A std::map keeps its entries in place when others are added, so `current` and pointers from
    // FindFont hold until UnloadAllFonts clears the map.
    std::map<std::string, BitmapFont> fonts;
    BitmapFont* current = nullptr;
    // Names asked for that were never registered, reported once each.
    std::set<std::string> reportedUnknown;
    // Goes up when a font is loaded, aliased or the registry is emptied, so a caller that keeps a
    // font pointer or a measured width can tell that it may be stale.
    unsigned version = 0;
};

// The registry lives to the end of the process and is never destroyed:
// releasing font textures during static destruction would reach the texture
// upload queue, which may already be gone by then.
Registry& Fonts()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Added to the width of measured spaces, both when measuring and when building quads, so the two
// stay in step.
int extraSpaceWidth = 0;
// The result of the latest build: the first 6 * builtGlyphCount entries of builtVertices are
// valid, anything after them is left over from longer texts.
int builtGlyphCount = 0;
int builtTextWidth = 0;
Vertex builtVertices[kMaxVertices];

// The print functions' buffer: made on first use, grown only.
VertexBuffer& PrintBuffer()
{
    static VertexBuffer buffer;
    return buffer;
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// The lines of a description; runs of line breaks count as one, as the
// file layer reads lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // For "a\r\n\r\nb" the first line ends at 1 and the next search starts at 5, giving "a"
        // and "b". A break at the very start still yields one empty line, because the skipping
        // happens after a line is taken.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = text.find_first_not_of("\r\n", end);
        if (pos == std::string::npos)
            break;
    }
    return lines;
}

// The whole description file through the file layer; false when it does
// not open.
bool ReadDescriptionFile(const std::string& fileName, std::string& out)
{
    File file(fileName);
    if (!file.IsOpen())
        return false;
    // A file already held in memory is copied in one go; otherwise the handle is read in chunks
    // until fread returns 0.
    if (file.data) {
        out.assign(reinterpret_cast<const char*>(file.data), std::size_t(file.size));
        return true;
    }
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.handle)) > 0)
        out.append(chunk, n);
    return true;
}

// Accepts an optional minus sign followed by at least one digit and nothing else, so "", "-" and
// "+5" are refused. The range is not checked here.
bool IsDecimalNumber(const std::string& text)
{
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Decodes the next character; code points above U+FFFF are looked up by
// their low 16 bits.
uint32_t NextCode(const std::string& text, std::size_t& pos)
{
    return Utf8Decode(text, pos);
}

// Tells whether a character advances by the font's space size rather than by a glyph. While spaces
// are ignored, U+0020 is looked up like other characters and adds nothing if the font has no glyph
// for it; the no-break space is measured either way.
bool IsMeasuredSpace(uint32_t code, bool ignoreSpaces)
{
    return code == kNoBreakSpace || (code == kSpace && !ignoreSpaces);
}

} // namespace

// ---- FontMetrics ----------------------------------------------------------------

namespace {

// Makes the font's texture; `alpha` receives the alpha of every pixel of an
// uncompressed image (rows bottom first), read before the pixels go.
Render::Texture* CreateFontTexture(const std::string& name, bool texturePrint, std::vector<uint8_t>& alpha)
{
    Render::Texture* texture = new Render::Texture();
    texture->name = "font/" + name;
    texture->path = texture->name;
    texture->LoadImage(texture->path);
    texture->SetFilter(1);
    const ImageBuffer& image = texture->image;
    // Alpha can be read only from uncompressed four-byte pixels. For other images `alpha` stays
    // empty, FindGlyphBoxes then returns at once and the glyphs are drawn as whole cells.
    if (texture->HasImage() && !image.ddsFourCC && image.bytesPerPixel == 4 && image.width > 0 &&
        image.height > 0) {
        // An image without pixels of its own has them in the shared buffer, which has to be read
        // before another image load can reuse it.
        const uint8_t* pixels = image.pixels ? image.pixels : SharedImageBuffer();
        alpha.resize(std::size_t(image.width) * std::size_t(image.height));
        for (std::size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = pixels[i * 4 + 3];
    }
    if (texturePrint) {
        texture->image.KeepPixels();
        texture->Upload(false);
    } else {
        texture->Upload(true);
    }
    return texture;
}

// Hands out the lines of a description one at a time; false once all are given.
class LineFeed
{
public:
    explicit LineFeed(const std::string& text) : lines(SplitLines(text)) {}
    bool operator()(std::string& line)
    {
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    }

private:
    std::vector<std::string> lines;
    std::size_t next = 0;
};

} // namespace

// Builds the metrics from the files under font/. With `upload` false no texture is made: just the
// picture's size is looked up, and without alpha no glyph boxes are found. The size has to be
// known before ReadDescription, which uses the image height to turn the rows over, and
// FindGlyphBoxes needs the characters and height that ReadDescription sets.
FontMetrics::FontMetrics(const std::string& fontName, int fontTrack, int spaceSizeAsked, bool print, bool upload)
    : name(fontName), track(fontTrack), texturePrint(print)
{
    std::vector<uint8_t> alpha;
    if (upload) {
        texture = CreateFontTexture(name, texturePrint, alpha);
        imageWidth = texture->image.width;
        imageHeight = texture->image.height;
    } else {
        ImageBuffer facts;
        GetImageInfo("font/" + name, facts);
        imageWidth = facts.width;
        imageHeight = facts.height;
        facts.Release();
    }

    const std::string fileName = "font/" + name + ".txt";
    std::string description;
    // An unreadable file is not fatal: the empty description goes on to ReadDescription, which
    // logs it as incomplete and leaves the font without characters.
    if (!ReadDescriptionFile(fileName, description))
        appLog.LogError("Font " + Quoted(name) + ": the description " + fileName + " cannot be read.");
    ReadDescription(LineFeed(description), spaceSizeAsked);
    FindGlyphBoxes(alpha);
}

// Finds the smallest rectangle of non-zero alpha in each cell, so that less empty area has to be
// drawn. Boxes are counted in pixels from the cell's lower left corner, with right and top
// exclusive. Cells that are skipped keep `boxed` as it was and are drawn whole.
void FontMetrics::FindGlyphBoxes(const std::vector<uint8_t>& alpha)
{
    const long long width = imageWidth, rows = imageHeight;
    // ReadDescription has already taken 2 * yOffset off the height, so adding it back gives the
    // full cell: a header height of 36 with yOffset 2 is stored as 32 and becomes 36 again.
    const long long cellHeight = (long long)height + 2LL * yOffset;
    if (alpha.empty() || (long long)alpha.size() != width * rows || cellHeight <= 0)
        return;
    // Cells of a sound font tile the page; a description whose cells overlap
    // without end gets boxes only until a few pages' worth of pixels are
    // looked at (the rest are drawn whole, which is never wrong).
    long long budget = 8 * width * rows;
    for (FontCharacter& ch : characters) {
        if (ch.b <= 0 || ch.x < 0 || ch.y < 0 || ch.x + (long long)ch.b > width || ch.y + cellHeight > rows)
            continue;   // a cell reaching outside the image is drawn whole
        // On a 256 x 256 page the budget is 524288 pixels, enough for 1024 cells of 16 x 32; the
        // 1025th would make it negative and ends the search.
        budget -= (long long)ch.b * cellHeight;
        if (budget < 0)
            break;
        // The limits start inside out, so the first visible pixel sets all four, and `right` still
        // at -1 afterwards means the cell holds no visible pixel.
        int left = ch.b, right = -1, bottom = int(cellHeight), top = -1;
        for (int r = 0; r < int(cellHeight); ++r) {
            const uint8_t* row = alpha.data() + std::size_t(ch.y + r) * std::size_t(width) + std::size_t(ch.x);
            for (int c = 0; c < ch.b; ++c) {
                if (row[c] != 0) {
                    left = std::min(left, c);
                    right = std::max(right, c);
                    bottom = std::min(bottom, r);
                    top = std::max(top, r);
                }
            }
        }
        ch.boxed = true;
        if (right < 0) {
            // Nothing to see: an empty box at the cell's corner.
            ch.boxLeft = ch.boxRight = ch.boxBottom = ch.boxTop = 0;
            continue;
        }
        // Leaves a margin of one pixel around the visible part, cut off at the cell's edges. With
        // visible columns 3 to 6 in a cell 10 wide, the box runs from 2 to 8, that is columns 2 to
        // 7; the 2 added on the right is one for the margin and one for the exclusive end.
        ch.boxLeft = std::max(left - 1, 0);
        ch.boxRight = std::min(right + 2, ch.b);
        ch.boxBottom = std::max(bottom - 1, 0);
        ch.boxTop = std::min(top + 2, int(cellHeight));
    }
}

// Builds the metrics from a description in memory and a given picture size, without making a
// texture. Boxes are found only if the caller supplies alpha, one byte per pixel, bottom row
// first, exactly width * height of them.
FontMetrics::FontMetrics(const std::string& fontName, const std::string& description, int width, int height,
                         int fontTrack, int spaceSizeAsked, const std::vector<uint8_t>* alpha)
    : name(fontName), track(fontTrack), imageWidth(width), imageHeight(height)
{
    ReadDescription(LineFeed(description), spaceSizeAsked);
    if (alpha)
        FindGlyphBoxes(*alpha);
}

// Frees the texture only if it is still owned here; LoadFont takes it over and clears the pointer.
FontMetrics::~FontMetrics()
{
    if (texture) {
        texture->Release();
        delete texture;
    }
}

// Reads six header lines, taken by position, then one line per character. Bad numbers are logged
// and replaced by 0, so a damaged description still gives a usable object; one that ends inside
// its header gives no characters.
template <class NextLine>
void FontMetrics::ReadDescription(NextLine nextLine, int spaceSizeAsked)
{
    static const char* const keys[6] = {"ascent = ", "descent = ", "height = ",
                                        "xOffset = ", "yOffset = ", "numChars = "};
    int header[6] = {0, 0, 0, 0, 0, 0};
    bool complete = true;
    for (int i = 0; i < 6; ++i) {
        std::string line;
        if (!nextLine(line)) {
            complete = false;
            break;
        }
        RemovePrefix(line, keys[i]);
        const std::string value = TrimSpaces(line);
        if (IsDecimalNumber(value)) {
            header[i] = ParseDecimal(value);
        } else {
            appLog.LogError("Font " + Quoted(name) + ": the header line " + IntToString(i + 1) +
                            " has no number; 0 is used.");
        }
    }
    if (!complete)
        appLog.LogError("Font " + Quoted(name) + ": the description ends inside its header.");

    const long long descent = header[1];
    const long long xOffset = header[3];
    const long long yOffset64 = header[4];
    const int numChars = header[5];
    height = header[2];
    yOffset = header[4];

    for (int index = 0; complete && index < numChars; ++index) {
        std::string line;
        if (!nextLine(line)) {
            appLog.LogError("Font " + Quoted(name) + ". Char coordinates definition at line " + IntToString(index) +
                            " is wrong.");
            break;
        }
        // Zeroed for each line, because sscanf stops at the first mismatch: a malformed line is
        // logged but still stored, with 0 for the numbers not reached.
        int v[6] = {0, 0, 0, 0, 0, 0};
        const int got = std::sscanf(line.c_str(), "char = %d; A = %d; B = %d; C = %d; x = %d; y = %d; ", &v[0],
                                    &v[1], &v[2], &v[3], &v[4], &v[5]);
        if (got != 6)
            appLog.LogError("Font " + Quoted(name) + ". Char coordinates definition at line " + IntToString(index) +
                            " is wrong.");
        FontCharacter ch;
        ch.code = v[0];
        // Widens the cell by xOffset on both sides and takes the same off the spacing before and
        // after it, so the advance is unchanged: A = 1, B = 8, C = 1 with xOffset 2 becomes -1,
        // 12, -1, and both add up to 10.
        ch.a = ClampToInt(v[1] - xOffset);
        ch.b = ClampToInt(v[2] + 2 * xOffset);
        ch.c = ClampToInt(v[3] - xOffset);
        ch.x = v[4];
        // The description counts y downwards while the stored rows run bottom first, so this finds
        // the cell's lowest row. For an image 256 high, y = 20, descent 5 and yOffset 1 it is 256
        // - (20 + 5 + 2) - 1 = 228. A negative result becomes 0.
        const long long y = (long long)imageHeight - ((long long)v[5] + descent + 2 * yOffset64) - 1;
        ch.y = y < 0 ? 0 : ClampToInt(y);
        characters.push_back(ch);
    }

    // From here on the height excludes the yOffset margin at top and bottom; code that needs the
    // full cell adds 2 * yOffset again.
    height = ClampToInt((long long)height - 2 * yOffset64);
    // Zero or a negative request means a quarter of the reduced height, so a height of 32 gives
    // spaces of 8.
    spaceSize = spaceSizeAsked > 0 ? spaceSizeAsked : height / 4;
}

// ---- BitmapFont -----------------------------------------------------------------------

BitmapFont::~BitmapFont()
{
    // An alias draws with a texture that another entry owns, so only the owner may release it.
    if (texture && !sharedTexture) {
        texture->Release();
        delete texture;
    }
    texture = nullptr;
    FreePages();
}

void BitmapFont::FreePages()
{
    for (uint16_t*& page : pages) {
        delete[] page;
        page = nullptr;
    }
    glyphs.clear();
}

// Deep-copies the page tables, since each font deletes its own. The texture pointer is merely
// copied and the one held before is not released, so the caller has to save the old pointer first
// and deal with it, as AliasFont does. The name is not copied either.
BitmapFont& BitmapFont::operator=(const BitmapFont& other)
{
    if (this == &other)
        return *this;
    texture = other.texture;
    height = other.height;
    track = other.track;
    yOffset = other.yOffset;
    spaceSize = other.spaceSize;
    texturePrint = other.texturePrint;
    sharedTexture = other.sharedTexture;
    FreePages();
    glyphs = other.glyphs;
    for (int i = 0; i < 256; ++i) {
        if (other.pages[i]) {
            pages[i] = new uint16_t[256];
            std::memcpy(pages[i], other.pages[i], 256 * sizeof(uint16_t));
        }
    }
    return *this;
}

// Returns the glyph for a code, adding an empty one if needed. Bits 8 to 15 choose a page, made on
// first use, and the low 8 bits a slot holding an index into `glyphs`: U+0416 is page 4, slot
// 0x16. Adding a glyph can move the array, so do not keep the reference across another call.
FontGlyph& BitmapFont::GetGlyph(uint32_t code)
{
    const unsigned pageIndex = (code >> 8) & 0xFF;
    const unsigned slot = code & 0xFF;
    uint16_t*& page = pages[pageIndex];
    if (!page) {
        page = new uint16_t[256];
        std::fill(page, page + 256, kNoGlyph);
    }
    if (page[slot] == kNoGlyph) {
        // The value kNoGlyph marks a free slot and therefore must not be handed out as an index.
        if (glyphs.size() >= kNoGlyph) {
            // Every index is in use; further characters get a scratch glyph
            // that is never stored.
            static FontGlyph scratch;
            scratch = FontGlyph();
            return scratch;
        }
        page[slot] = uint16_t(glyphs.size());
        glyphs.push_back(FontGlyph());
    }
    return glyphs[page[slot]];
}

// Looks a glyph up without creating anything; null means the font has no such character, which the
// measuring and building loops skip.
const FontGlyph* BitmapFont::FindGlyph(uint32_t code) const
{
    const uint16_t* page = pages[(code >> 8) & 0xFF];
    if (!page)
        return nullptr;
    const uint16_t index = page[code & 0xFF];
    if (index == kNoGlyph || index >= glyphs.size())
        return nullptr;
    return &glyphs[index];
}

// Copies the metrics into this font and turns pixel positions into texture coordinates. The
// texture pointer is copied without releasing the previous one, and for the moment both objects
// hold the new one; LoadFont settles both. If a code occurs twice in the metrics, the later entry
// wins.
void BitmapFont::Assign(FontMetrics& metrics)
{
    glyphs.reserve(std::min<std::size_t>(glyphs.size() + metrics.characters.size(), kNoGlyph));
    texture = metrics.texture;
    height = metrics.height;
    track = metrics.track;
    spaceSize = metrics.spaceSize;
    yOffset = metrics.yOffset;
    name = metrics.name;
    texturePrint = metrics.texturePrint;

    // An unknown image size is replaced by 1 so that the divisions below stay defined.
    const float width = metrics.imageWidth > 0 ? float(metrics.imageWidth) : 1.0f;
    const float imageHeight = metrics.imageHeight > 0 ? float(metrics.imageHeight) : 1.0f;
    for (const FontCharacter& ch : metrics.characters) {
        FontGlyph& glyph = GetGlyph(uint32_t(ch.code));
        glyph.a = ch.a;
        glyph.b = ch.b;
        glyph.c = ch.c;
        // With x = 64 and b = 16 in an image 256 wide, u runs from 0.25 to 0.3125.
        glyph.uLeft = float(ch.x) / width;
        glyph.uRight = float((long long)ch.x + ch.b) / width;
        glyph.vBottom = float(ch.y) / imageHeight;
        glyph.vTop = float((long long)height + 2LL * yOffset + ch.y) / imageHeight;
        glyph.boxed = ch.boxed;
        glyph.boxLeft = ch.boxLeft;
        glyph.boxRight = ch.boxRight;
        glyph.boxBottom = ch.boxBottom;
        glyph.boxTop = ch.boxTop;
        glyph.boxULeft = float((long long)ch.x + ch.boxLeft) / width;
        glyph.boxURight = float((long long)ch.x + ch.boxRight) / width;
        glyph.boxVBottom = float((long long)ch.y + ch.boxBottom) / imageHeight;
        glyph.boxVTop = float((long long)ch.y + ch.boxTop) / imageHeight;
    }
}

// ---- registry -------------------------------------------------------------------------------

namespace {

// After a font entry took another texture: frees the one it owned before,
// or, when an alias still draws with it, hands it over to that alias.
void FreeReplacedTexture(Render::Texture* old, const BitmapFont& entry, bool owned)
{
    // Nothing to free if there was no texture, if another entry owns it, or if the entry still
    // uses the same one.
    if (!old || !owned || old == entry.texture)
        return;
    // The entry already holds its new texture, so a match here is another font. The first one
    // found becomes the owner; further aliases keep sharing with it, which leaves exactly one
    // entry to release the texture.
    for (auto& font : Fonts().fonts) {
        if (font.second.texture == old) {
            font.second.sharedTexture = false;
            return;
        }
    }
    old->Release();
    delete old;
}

} // namespace

// Registers the metrics under their name and takes over their texture. Loading a name again is
// logged but still replaces the entry in place, so pointers to it remain valid.
void LoadFont(FontMetrics& metrics)
{
    Registry& registry = Fonts();
    if (IsFontLoaded(metrics.name))
        appLog.WriteError("Font already loaded", metrics.name);
    BitmapFont& entry = registry.fonts[metrics.name];
    // Texture and ownership have to be noted before Assign overwrites the pointer and the flag is
    // reset.
    Render::Texture* old = entry.texture;
    const bool owned = !entry.sharedTexture;
    entry.Assign(metrics);
    entry.sharedTexture = false;
    // Without this the destructor of `metrics` would delete the texture that the registered font
    // now uses.
    metrics.texture = nullptr;
    FreeReplacedTexture(old, entry, owned);
    registry.reportedUnknown.erase(metrics.name);
    ++registry.version;
}

// Registers a copy of a font's glyph table under a second name, sharing the texture. The original
// has to be registered first. Replacing the original later does not update the alias, which keeps
// its copied glyphs.
bool AliasFont(const std::string& alias, const std::string& original)
{
    Registry& registry = Fonts();
    BitmapFont* source = FindFont(original);
    if (!source) {
        appLog.LogError("Font " + Quoted(alias) + " is an alias of " + Quoted(original) +
                        ", which is not registered.");
        return false;
    }
    // Going on would mark the font's own entry as shared, and nobody would own its texture any
    // more.
    if (alias == original)
        return true;
    BitmapFont& entry = registry.fonts[alias];
    Render::Texture* old = entry.texture;
    const bool owned = !entry.sharedTexture;
    entry = *source;
    // The assignment leaves the name alone and copies the source's ownership flag, so both are set
    // here.
    entry.name = alias;
    entry.sharedTexture = true;
    FreeReplacedTexture(old, entry, owned);
    registry.reportedUnknown.erase(alias);
    ++registry.version;
    return true;
}

// Registers the font an XML element describes. With `aliasOf` the other attributes except the name
// are not looked at. A missing `upload` counts as true, a missing `texturePrint` as false, and
// otherwise just the exact text "true" turns them on.
void ReadFontElement(const TiXmlElement* element)
{
    if (!element)
        return;
    const char* nameText = element->Attribute("name");
    const std::string name = nameText ? nameText : "";
    if (const char* aliasOf = element->Attribute("aliasOf")) {
        AliasFont(name, aliasOf);
        return;
    }
    const char* print = element->Attribute("texturePrint");
    const char* upload = element->Attribute("upload");
    int track = 0;
    // Not positive, so ReadDescription derives the space size from the height unless the attribute
    // gives one.
    int spaceSize = -1;
    if (const char* text = element->Attribute("track"))
        track = StringToInt(text);
    if (const char* text = element->Attribute("spaceSize"))
        spaceSize = StringToInt(text);
    FontMetrics metrics(name, track, spaceSize, print && std::strcmp(print, "true") == 0,
                        !upload || std::strcmp(upload, "true") == 0);
    LoadFont(metrics);
}

BitmapFont* FindFont(const std::string& name)
{
    Registry& registry = Fonts();
    auto it = registry.fonts.find(name);
    return it == registry.fonts.end() ? nullptr : &it->second;
}

// Clearing the map destroys the fonts and with them the textures they own, so `current` is reset
// first and pointers obtained from FindFont must not be used afterwards.
void UnloadAllFonts()
{
    Registry& registry = Fonts();
    registry.current = nullptr;
    registry.fonts.clear();
    registry.reportedUnknown.clear();
    ++registry.version;
}

unsigned FontRegistryVersion()
{
    return Fonts().version;
}

// Being registered is not enough: the texture must exist on the device and be uploaded, so a font
// made with upload off counts as not loaded.
bool IsFontLoaded(const std::string& name)
{
    const BitmapFont* font = FindFont(name);
    return font && font->texture && font->texture->deviceTexture != 0 && font->texture->uploaded;
}

bool CheckFontLoaded(const std::string& name)
{
    if (IsFontLoaded(name))
        return true;
    if (!FindFont(name)) {
        // A name that was never registered would otherwise be reported at
        // every draw of every text that uses it.
        if (!Fonts().reportedUnknown.insert(name).second)
            return false;
    }
    appLog.LogError("Font " + Quoted(name) + " is not loaded.");
    return false;
}

namespace {

// The check serves just to log: a registered font with a texture becomes current even if it is not
// uploaded yet. Without a texture `current` becomes null, so later builds give no glyphs rather
// than using the previous font.
void SelectFont(const std::string& name, bool alphaOnly)
{
    CheckFontLoaded(name);
    Registry& registry = Fonts();
    BitmapFont* font = FindFont(name);
    if (!font || !font->texture) {
        registry.current = nullptr;
        return;
    }
    registry.current = font;
    font->texture->SetFilter(1);
    if (alphaOnly)
        font->texture->BindMode2();
    else
        font->texture->Bind(0, 0);
}

} // namespace

void SetCurrentFont(const std::string& name)
{
    SelectFont(name, false);
}

void SetCurrentFontAlphaOnly(const std::string& name)
{
    SelectFont(name, true);
}

BitmapFont* GetCurrentFont()
{
    return Fonts().current;
}

int GetFontHeight(const std::string& name)
{
    CheckFontLoaded(name);
    const BitmapFont* font = FindFont(name);
    return font ? font->height : 0;
}

// Adds up the advances in 64 bits and clamps the sum. Track is counted after the last character
// too, unlike in BuildQuads: two glyphs 10 wide with track 2 measure 24 here, while the built
// width is 22. Characters without a glyph add nothing, and a null font gives 0.
int GetStringWidthInFont(const std::string& text, const BitmapFont* font)
{
    if (!font)
        return 0;
    const bool ignoreSpaces = GetIgnoreSpaces();
    long long width = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t code = NextCode(text, pos);
        if (IsMeasuredSpace(code, ignoreSpaces)) {
            width += (long long)font->spaceSize + font->track + extraSpaceWidth;
        } else if (const FontGlyph* glyph = font->FindGlyph(code)) {
            width += (long long)glyph->a + glyph->b + glyph->c + font->track;
        }
    }
    return ClampToInt(width);
}

int GetStringWidth(const std::string& text, const std::string& name)
{
    CheckFontLoaded(name);
    return GetStringWidthInFont(text, FindFont(name));
}

int GetCurrentStringWidth(const std::string& text)
{
    return GetStringWidthInFont(text, Fonts().current);
}

void SetExtraSpaceWidth(int width)
{
    extraSpaceWidth = width;
}

int GetExtraSpaceWidth()
{
    return extraSpaceWidth;
}

namespace {

// Whether pixels of texture alpha 0 leave the frame as it is under the
// device's states: the alpha test drops them, or blending weighs the source
// by its alpha and keeps the destination. Then glyph boxes may stand in for
// whole cells.
bool TransparentPixelsChangeNothing()
{
    using namespace Platform;
    const GlDevice& gl = renderDevice.GetDevice();
    // With a reference of 1 or more, alpha 0 fails "greater or equal" and the pixel is dropped; a
    // reference of 0 would let it through.
    if (gl.GetRenderState(RenderState::AlphaTestEnable) && gl.GetRenderState(RenderState::AlphaRef) >= 1 &&
        gl.GetRenderState(RenderState::AlphaFunc) == CmpGreaterEqual)
        return true;
    // At source alpha 0 the source adds nothing and the destination is multiplied by 1 - 0 or by
    // 1, so it stays the same either way.
    const uint32_t dest = gl.GetRenderState(RenderState::DestBlend);
    return gl.GetRenderState(RenderState::AlphaBlendEnable) &&
           gl.GetRenderState(RenderState::SrcBlend) == BlendSrcAlpha && (dest == BlendInvSrcAlpha || dest == BlendOne);
}

// Lays the text out from x = 0 along the baseline and writes six vertices per glyph. The counts
// are reset first, so without a current font the result is an empty text.
void BuildQuads(const std::string& text, uint32_t color)
{
    builtGlyphCount = 0;
    builtTextWidth = 0;
    const BitmapFont* font = Fonts().current;
    if (!font)
        return;
    // Boxes stand for the glyphs of the font's own picture: drawn with
    // another texture bound (the font not selected again) the cells show.
    const bool boxes = TransparentPixelsChangeNothing() && font->texture &&
                       renderDevice.boundTexture == font->texture && font->texture->boundMark;
    const bool ignoreSpaces = GetIgnoreSpaces();
    // The quad covers the whole cell, margin included: with height 32 and yOffset 2 it runs from
    // -2 to 34, matching the 36 rows between vBottom and vTop.
    const float bottom = float(-font->yOffset);
    const float top = float((long long)font->height + font->yOffset);
    long long pen = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t code = NextCode(text, pos);
        if (IsMeasuredSpace(code, ignoreSpaces)) {
            pen += (long long)font->spaceSize + font->track + extraSpaceWidth;
            continue;
        }
        const FontGlyph* glyph = font->FindGlyph(code);
        if (!glyph)
            continue;
        pen += glyph->a;
        // Stops once kMaxTextGlyphs quads are stored; the glyphs before that are kept and still
        // drawn.
        if (6 * builtGlyphCount + 5 >= kMaxVertices) {
            appLog.WriteError("String is too long", text);
            break;
        }
        Vertex* v = builtVertices + 6 * builtGlyphCount;
        if (boxes && glyph->boxed) {
            const float left = float(pen + glyph->boxLeft);
            const float right = float(pen + glyph->boxRight);
            // Box rows count from the cell's lower edge, which lies yOffset below the baseline:
            // row 5 with yOffset 2 is drawn at 3.
            const float boxBottom = float((long long)glyph->boxBottom - font->yOffset);
            const float boxTop = float((long long)glyph->boxTop - font->yOffset);
            v[0] = Vertex(left, boxBottom, 0.0f, color, glyph->boxULeft, glyph->boxVBottom);
            v[1] = Vertex(right, boxBottom, 0.0f, color, glyph->boxURight, glyph->boxVBottom);
            v[2] = Vertex(left, boxTop, 0.0f, color, glyph->boxULeft, glyph->boxVTop);
            v[5] = Vertex(right, boxTop, 0.0f, color, glyph->boxURight, glyph->boxVTop);
        } else {
            const float left = float(pen);
            const float right = float(pen + glyph->b);
            v[0] = Vertex(left, bottom, 0.0f, color, glyph->uLeft, glyph->vBottom);
            v[1] = Vertex(right, bottom, 0.0f, color, glyph->uRight, glyph->vBottom);
            v[2] = Vertex(left, top, 0.0f, color, glyph->uLeft, glyph->vTop);
            v[5] = Vertex(right, top, 0.0f, color, glyph->uRight, glyph->vTop);
        }
        // The two triangles are 0, 1, 2 and 3, 4, 5; they share the edge from top left to bottom
        // right, so those corners are repeated.
        v[3] = v[2];
        v[4] = v[1];
        pen += (long long)glyph->b + glyph->c + font->track;
        ++builtGlyphCount;
    }
    // Takes off the track added after the last character, so aligned text is not shifted by it.
    builtTextWidth = ClampToInt(pen > 0 ? pen - font->track : pen);
}

} // namespace

void BuildTextQuads(const std::string& text)
{
    BuildQuads(text, renderDevice.GetColorARGB());
}

void BuildTextQuads(const std::string& text, const Color& color)
{
    BuildQuads(text, color.ToARGB());
}

int GetBuiltGlyphCount()
{
    return builtGlyphCount;
}

int GetBuiltTextWidth()
{
    return builtTextWidth;
}

// The array is reused, so the contents last until the next build; read no more than 6 *
// GetBuiltGlyphCount() vertices.
const Vertex* GetBuiltVertices()
{
    return builtVertices;
}

// Stores the text in a buffer the caller keeps, sized to exactly the glyphs built. An empty text
// leaves no quads, and the buffer is marked dirty then too.
void PrintTextToBuffer(const Color& color, const std::string& text, VertexBuffer& buffer)
{
    BuildTextQuads(text, color);
    buffer.ResizeQuads(builtGlyphCount);
    if (builtGlyphCount > 0)
        std::memcpy(buffer.GetVertices().data(), builtVertices, std::size_t(6 * builtGlyphCount) * sizeof(Vertex));
    buffer.dirty = true;
}

// Draws text with the current font in the device's current colour. Align 1 ends the text at x, 2
// centres it on x, and other values start it there.
void PrintTextAt(float x, float y, const std::string& text, float scale, int align, bool vcenter)
{
    BuildTextQuads(text);
    if (builtGlyphCount == 0)
        return;
    // Cannot be null here, because glyphs are built only with a current font.
    const BitmapFont* font = Fonts().current;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    if (vcenter)
        renderDevice.Translate(Vector3(0.0f, float(-(font->height / 2)), 0.0f));
    renderDevice.Scale(scale, scale, 1.0f);
    // builtTextWidth is in unscaled units, so this shift comes after Scale to grow with the text.
    // Centring halves as an integer: a width of 25 moves by 12.
    if (align == 1)
        renderDevice.Translate(Vector3(float(-builtTextWidth), 0.0f, 0.0f));
    else if (align == 2)
        renderDevice.Translate(Vector3(float(-(builtTextWidth / 2)), 0.0f, 0.0f));

    if (TextCheck::IsOn())
        TextCheck::RecordText(text, 0.0f, 0.0f, float(builtTextWidth), float(font->height));

    const int count = 6 * builtGlyphCount;
    // When the batch takes the vertices there is nothing left to draw here, but the pushed matrix
    // has to be popped on this path as well.
    if (renderDevice.IsBatching() && VertexBuffer::BatchVertices(builtVertices, count)) {
        renderDevice.PopMatrix();
        return;
    }
    VertexBuffer& buffer = PrintBuffer();
    if (buffer.GetVertexCount() < count)
        buffer.Resize(count);
    std::memcpy(buffer.GetVertices().data(), builtVertices, std::size_t(count) * sizeof(Vertex));
    // The buffer may be larger than this text, so the count is passed on to keep vertices of an
    // earlier, longer text from being drawn.
    buffer.Upload(count);
    buffer.Draw(count);
    renderDevice.PopMatrix();
}

void PrintText(int x, int y, const std::string& text, float scale, int align, bool vcenter)
{
    PrintTextAt(float(x), float(y), text, scale, align, vcenter);
}

void PrintTextAtPoint(const IPoint& point, const std::string& text, float scale, int align, bool vcenter)
{
    PrintTextAt(float(point.x), float(point.y), text, scale, align, vcenter);
}
