#pragma once

// Marked-up text: a source string with style runs, game-variable references
// and references to other texts, laid out into lines of words for a style
// and a wrapping width, and drawn with the bitmap fonts.
//
// Markup (after substitution):
//   {spec}text{anything}  draws "text" in the style changed by spec; the
//                         content of the closing braces is ignored.
//   spec                  key=value items separated by blanks: font, scale,
//                         xScale, yScale, shift, width, color, align
//                         (left, right, center, width), valign (top,
//                         bottom, center).
//   \{ \}                 braces that are not markup.
// Substitution (before layout):
//   #name#                the game variable's text ("##" is one "#").
//   %id%                  the source of the loaded text of that id ("%%" is
//                         one "%").

#include "core/Types.h"
#include "render/VertexBuffer.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;

struct TextStyle
{
    std::string font = "default";
    float yScale = 1.0f;
    float xScale = 1.0f;
    float shift = 0.0f;      // added to the y position of words and to their height
    Color color;             // opaque white
    float width = 0.0f;      // wrapping width in pixels, 0 for none
    int align = 2;           // 0 left, 1 right, 2 centre, 5 justified
    int valign = 3;          // 2 centre, 3 top, 4 bottom

    enum { AlignLeft = 0, AlignRight = 1, AlignCenter = 2, AlignTop = 3, AlignBottom = 4, AlignWidth = 5 };
};

// Changes the style by a spec string (see above). Unknown keys and items
// without "=" are ignored.
void ApplyStyleSpec(TextStyle& style, const std::string& spec);
// Changes the style by the attributes "font", "scale", "xScale", "yScale",
// "shift", "color", "width", "align" and "valign" of a layer element;
// absent attributes and unknown alignments leave the field as it is.
void ReadTextStyleFromXml(const TiXmlElement* element, TextStyle& style);

// A paragraph split into (spec, text) runs, escapes removed from the texts.
// Unbalanced braces are logged as "syntax error in" and the rest of the
// paragraph stays plain text.
typedef std::pair<std::string, std::string> TextRun;
std::vector<TextRun> SplitTextRuns(const std::string& paragraph);

// Replaces "#name#" by the game variable's text and then "%id%" by the
// source of the loaded text. True when a variable was replaced or a
// referenced text has variables.
bool SubstituteTextReferences(std::string& text);
// Enters every "#name#" of the text in the table with an empty value.
void CollectTextVariables(const std::string& text, std::map<std::string, std::string>& table);

struct TextSize
{
    int width = 0;
    int height = 0;
};

// What texts, lines and words have in common.
class TElement
{
public:
    virtual std::string GetText() const = 0;
    virtual void Draw(float x, float y) = 0;
    virtual void ReplaceStyle(const TextStyle& oldStyle, const TextStyle& newStyle) = 0;
    virtual TextStyle GetStyle() const = 0;
    virtual TextSize GetSize() const = 0;
    virtual void Refresh() = 0;

protected:
    TElement() = default;
    TElement(const TElement&) = default;
    ~TElement() = default;
};

// A run of characters in one style, with its own glyph quads.
class TWord final : public TElement
{
public:
    TWord(const TextStyle& style, const std::string& text, const std::string& spec);
    TWord(const TWord&) = default;
    TWord& operator=(const TWord&) = delete;

    std::string GetText() const override { return text; }
    void Draw(float x, float y) override;
    void ReplaceStyle(const TextStyle& oldStyle, const TextStyle& newStyle) override;
    TextStyle GetStyle() const override { return style; }
    TextSize GetSize() const override;
    void Refresh() override {}

    // Width and height in pixels after scaling; 0 by 0 when the font is not
    // loaded. The quads are built again at the next draw.
    void Measure();
    // Whether the last measure found the font of this word's characters
    // not loaded.
    bool MeasuredWithoutFont() const { return withoutFont; }
    void SetExtraSpace(int width);
    int GetExtraSpace() const { return extraSpace; }
    int GetQuadVertexCount() const { return glyphBuffer.GetVertexCount(); }

private:
    TextStyle style;
    std::string text;
    int width = 0;
    int height = 0;
    VertexBuffer glyphBuffer;
    bool rebuild = true;
    int extraSpace = 0;
    bool withoutFont = false;
};

// One laid-out line.
class TLine final : public TElement
{
public:
    explicit TLine(const TextStyle& style);
    TLine(const TLine&) = default;
    TLine& operator=(const TLine&) = delete;

    std::string GetText() const override;
    void Draw(float x, float y) override;
    void ReplaceStyle(const TextStyle& oldStyle, const TextStyle& newStyle) override;
    TextStyle GetStyle() const override { return style; }
    // Width: the words' widths; height: the tallest word, or the unscaled
    // height of the style's font for a line without words.
    TextSize GetSize() const override;
    void Refresh() override;

    // Gives every word the extra width per space and measures it again.
    void SetExtraSpace(int width);
    void AddWord(const TWord& word) { words.push_back(word); }

    std::vector<TWord> words;
    TextStyle style;
    int extraSpace = 0;
};

// Adds a run to the line, breaking it at blanks (at every character with
// ignoreSpaces) to fit the run style's width. False when the rest of the
// text goes on the next line; `rest` is then set. Without a width, or
// without `rest`, the run is added whole.
bool AddRunToLine(std::string* rest, TLine& line, const std::string& text, const std::string& spec,
                  const TextStyle& style);

// A whole text.
class TText final : public TElement
{
public:
    TText();
    // The default style changed by the style text, laid out at once.
    TText(const std::string& spec, const std::string& text);
    // The given style, laid out at once.
    TText(const TextStyle& textStyle, const std::string& text);
    TText(const TText& other);
    TText& operator=(const TText& other);
    // Leaves the list of texts with variables.
    ~TText();

    // Drops the lines and lays out the other's source in its style.
    void Assign(const TText& other);

    std::string GetText() const override;
    // Lays the text out again first when it was marked, or when a font that
    // was missing as it was laid out may have arrived since.
    void Draw(float x, float y) override;
    void ReplaceStyle(const TextStyle& oldStyle, const TextStyle& newStyle) override;
    TextStyle GetStyle() const override { return style; }
    TextSize GetSize() const override;
    // Marks a text with variables to be laid out again at its next draw.
    void Refresh() override;

    // Appends the lines of one paragraph (the first paragraph of a text
    // whose lines were cleared starts its layout afresh).
    void Layout(const std::string& paragraph, const std::string& spec, const TextStyle& paragraphStyle);
    // Lays out again from the source when marked.
    void Relayout();
    // After a relayout at draw time: lays out again with the variables'
    // values from the table.
    void RelayoutFromTable();
    // Spreads the extra width of every line but the last over its spaces.
    void Justify();

    // No line holds a character.
    bool IsEmpty() const;
    const std::string& GetSource() const { return source; }
    bool HasVariables() const { return hasVariables; }
    bool IsDirty() const { return dirty; }
    // True while the text stands in the list of texts with variables.
    bool IsListed() const { return listed; }

    std::vector<TLine> lines;
    TextStyle style;
    std::map<std::string, std::string> variables;

private:
    friend void ReadTextFromXml(const TiXmlElement* element, TText& text);

    // Copies and substitutes the source and lays it out in the text's style.
    void LayoutSource(bool enterList);
    // Lays out the paragraphs of an already substituted string.
    void LayoutParagraphs(const std::string& text);
    // Enters the text in the list of texts with variables, once.
    void EnterList();
    void Reset();
    // Lays the paragraphs out again as they were laid out, now that the
    // fonts may be there.
    void LayoutForArrivedFonts();

    std::string source;
    bool hasVariables = false;
    bool dirty = false;
    bool laidOutAgain = false;
    bool listed = false;

    // The paragraphs of the layout as Layout was given them, and whether one
    // of their words was measured while its font was missing (the registry's
    // version then); such a text measures 0 by 0 there until it is laid out
    // again.
    struct Paragraph
    {
        std::string text, spec;
        TextStyle style;
    };
    std::vector<Paragraph> paragraphs;
    bool waitsForFont = false;
    unsigned fontVersion = 0;
};

// A layer element's text: its attributes give the style; each "line" child
// is a paragraph in its own style, otherwise the element's text is the
// source. A text with variables is entered in the list and laid out again
// at its first draw.
void ReadTextFromXml(const TiXmlElement* element, TText& text);
