#pragma once

// Bitmap fonts: one texture holds the glyph images, a text file beside it
// ("font/<name>.txt") gives the metrics of every character. Fonts are
// registered by name while resource descriptions are read; from then on
// text is measured and drawn by font name.
//
// The registry, the current font and the glyph array of the last string
// built are process-wide: measuring and drawing run on one thread at a time.

#include "core/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Render { class Texture; }
class TiXmlElement;
class VertexBuffer;
struct Vertex;

// One character line of a description, after the cell margins are taken off.
struct FontCharacter
{
    int code = 0;
    int a = 0, b = 0, c = 0;   // space before, glyph width, space after
    int x = 0, y = 0;          // glyph cell in the image (y from the bottom)
    // The part of the cell worth drawing (see FontGlyph), in pixels from the
    // cell's left and bottom edges; the whole cell unless `boxed`.
    bool boxed = false;
    int boxLeft = 0, boxRight = 0, boxBottom = 0, boxTop = 0;
};

// A font description as loaded, handed to the registry by LoadFont.
class FontMetrics
{
public:
    // Makes and uploads the texture "font/<name>" when `upload` is true (with
    // texturePrint the decoded pixels stay in memory), otherwise only reads
    // the image's size; then reads the description file. spaceSize <= 0
    // gives a quarter of the height.
    FontMetrics(const std::string& name, int track, int spaceSize, bool texturePrint, bool upload);
    // Reads the description from text already in memory, for an image of
    // the given size and no texture (used by tools and tests). With the
    // alpha of the image's pixels (rows bottom first) the glyphs are boxed
    // as those of an uploaded font.
    FontMetrics(const std::string& name, const std::string& description, int imageWidth, int imageHeight,
                int track = 0, int spaceSize = 0, const std::vector<uint8_t>* alpha = nullptr);
    // Frees a texture that no font took over.
    ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    std::string name;
    Render::Texture* texture = nullptr;
    int height = 0;
    int track = 0;
    int spaceSize = 0;
    int yOffset = 0;
    bool texturePrint = false;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<FontCharacter> characters;

private:
    // Reads the header and the character lines; `lines` yields the next
    // line and false at the end of the text.
    template <class NextLine> void ReadDescription(NextLine nextLine, int spaceSizeAsked);
    // Boxes every cell that lies inside the image around its pixels that
    // are not fully transparent, one pixel of margin kept (with bilinear
    // filtering the margin is what the edge pixels blend with).
    void FindGlyphBoxes(const std::vector<uint8_t>& alpha);
};

struct FontGlyph
{
    int a = 0, b = 0, c = 0;
    float uLeft = 0.0f, uRight = 0.0f, vBottom = 0.0f, vTop = 0.0f;
    // The box drawn in place of the cell: what lies outside it is fully
    // transparent, so leaving it out changes no pixel while the alpha test
    // or alpha blending drops such pixels, and spares their fill. Offsets
    // from the cell's left and bottom edges (the right and top ones are
    // exclusive) and the box's texture coordinates. Without `boxed` the
    // whole cell is drawn.
    bool boxed = false;
    int boxLeft = 0, boxRight = 0, boxBottom = 0, boxTop = 0;
    float boxULeft = 0.0f, boxURight = 0.0f, boxVBottom = 0.0f, boxVTop = 0.0f;
};

class BitmapFont
{
public:
    static constexpr uint16_t kNoGlyph = 0xFFFF;

    BitmapFont() = default;
    // Releases and deletes the texture unless it is shared, frees the pages.
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    // Copies everything but the name (for aliases); the caller sets the
    // shared flag so that the alias never frees the texture.
    BitmapFont& operator=(const BitmapFont& other);

    // Takes the metrics' texture and fills the glyphs of its characters;
    // glyphs of other characters stay as they were.
    void Assign(FontMetrics& metrics);
    // The glyph of the code's low 16 bits, made (all zero) when missing.
    FontGlyph& GetGlyph(uint32_t code);
    // The glyph when the font has one, otherwise null; never makes one.
    const FontGlyph* FindGlyph(uint32_t code) const;

    Render::Texture* texture = nullptr;
    int height = 0;
    int track = 0;
    int yOffset = 0;
    int spaceSize = 0;
    std::string name;
    bool texturePrint = false;
    bool sharedTexture = false;
    uint16_t* pages[256] = {};
    std::vector<FontGlyph> glyphs;

private:
    void FreePages();
};

// ---- registry -------------------------------------------------------------------

// Registers (or refills) the font under the metrics' name. A font that is
// loaded already is reported as "Font already loaded" and filled again; the
// texture it had is freed unless an alias still uses it. The texture passes
// to the font; the caller keeps the metrics.
void LoadFont(FontMetrics& metrics);
// The registry entry of the alias becomes a copy of the registered font
// `original`, sharing its texture. False (with a log line) when there is no
// font of that name.
bool AliasFont(const std::string& alias, const std::string& original);
// One "font" element of a resource description: the attributes "name",
// "aliasOf", "texturePrint", "track", "spaceSize" and "upload".
void ReadFontElement(const TiXmlElement* element);

// Registered, with a texture that is uploaded.
bool IsFontLoaded(const std::string& name);
// A number that changes whenever a font is registered, filled again or
// aliased: a text measured while one of its fonts was missing is laid out
// again once it has changed.
unsigned FontRegistryVersion();
// IsFontLoaded; when false, logs that the font is not loaded (a name that
// was never registered is reported once).
bool CheckFontLoaded(const std::string& name);
// The registered font, or null. Never registers anything.
BitmapFont* FindFont(const std::string& name);
// Drops every font (tests; the program keeps its fonts to the end).
void UnloadAllFonts();

// Selects the font for the print functions and binds its texture on stage 0
// (normal combine mode, or for the alpha-only form the vertex colour with
// the texture's alpha). A font without a texture selects nothing, and the
// print functions then draw nothing.
void SetCurrentFont(const std::string& name);
void SetCurrentFontAlphaOnly(const std::string& name);
BitmapFont* GetCurrentFont();

int GetFontHeight(const std::string& name);

// Advance widths of UTF-8 strings, the track after the last character
// included. Characters the font lacks add nothing.
int GetStringWidthInFont(const std::string& text, const BitmapFont* font);
int GetStringWidth(const std::string& text, const std::string& name);
int GetCurrentStringWidth(const std::string& text);

// Extra advance of every space while a justified word is built or measured.
void SetExtraSpaceWidth(int width);
int GetExtraSpaceWidth();

// Fills the static glyph array for the current font in the colour, or in
// the current drawing colour.
void BuildTextQuads(const std::string& text);
void BuildTextQuads(const std::string& text, const Color& color);
// Glyph count and width of the last string built, and its vertices.
int GetBuiltGlyphCount();
int GetBuiltTextWidth();
const Vertex* GetBuiltVertices();
// Most glyphs one string can hold.
const int kMaxTextGlyphs = 400;

// Builds the string and copies its vertices into the buffer (resized to the
// glyph count); the owner uploads and draws it.
void PrintTextToBuffer(const Color& color, const std::string& text, VertexBuffer& buffer);

// Draws with the current font and drawing colour at (x, y): align 0 left,
// 1 right, 2 centre; vcenter moves the text down by half the font height.
void PrintTextAt(float x, float y, const std::string& text, float scale, int align, bool vcenter);
void PrintText(int x, int y, const std::string& text, float scale, int align, bool vcenter);
void PrintTextAtPoint(const IPoint& point, const std::string& text, float scale, int align, bool vcenter);
