/*
 * Turns a marked-up string into lines of measured words and draws them with bitmap fonts. A source
 * first has its variable and text references replaced, then is cut at line feeds into paragraphs,
 * each paragraph into styled runs, and each run is wrapped into words on lines; justified text
 * gets its spaces widened last. Layout appends to the existing lines, so callers clear them before
 * laying out afresh. Repeated layout is lazy: a refresh just marks the text, and the next draw
 * does the work, as it does when the font registry has changed since a word was measured without
 * its font. Measuring and glyph building share one global extra space width, which must be set
 * before and put back after each use.
 */
#include "render/Text.h"

#include "core/Convert.h"
#include "core/GameInfo.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "render/TextTable.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextCheck.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <set>

namespace {

// floor(value) as an int; out-of-range values are clamped and NaN gives 0,
// so that a wild scale in a text cannot overflow the conversion.
int FloorToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Floor and a plain cast differ below zero: -0.5 gives -1 here, but 0 in TruncateToInt.
    const double f = std::floor(value);
    if (f >= double(INT_MAX))
        return INT_MAX;
    if (f <= double(INT_MIN))
        return INT_MIN;
    return int(f);
}

// (int)value, truncated toward zero, clamped.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// An unknown value gives the centre, so a misspelt spec still changes the style; the XML reader
// leaves the field alone instead.
int AlignFromSpec(const std::string& value)
{
    if (value == "center")
        return TextStyle::AlignCenter;
    if (value == "left")
        return TextStyle::AlignLeft;
    if (value == "right")
        return TextStyle::AlignRight;
    if (value == "width")
        return TextStyle::AlignWidth;
    return TextStyle::AlignCenter;
}

// Both "center" and unknown values reach the final return.
int VAlignFromSpec(const std::string& value)
{
    if (value == "top")
        return TextStyle::AlignTop;
    if (value == "bottom")
        return TextStyle::AlignBottom;
    return TextStyle::AlignCenter;
}

// Position of the next brace at or after `from` that no backslash escapes.
std::size_t FindBrace(const std::string& text, char brace, std::size_t from)
{
    // Just the one character before the brace is looked at, so two backslashes in front of a brace
    // still count as an escape.
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == brace && (i == 0 || text[i - 1] != '\\'))
            return i;
    return std::string::npos;
}

// Removes the backslash of every escaped brace from the start of the text;
// the scan stops at the first backslash that escapes something else.
void RemoveEscapes(std::string& text)
{
    // Example: in "a\{b" the backslash is at 1; erasing it gives "a{b", and the search resumes at
    // 2, behind the brace.
    std::size_t pos = 0;
    while ((pos = text.find('\\', pos)) != std::string::npos) {
        if (pos + 1 >= text.size() || (text[pos + 1] != '{' && text[pos + 1] != '}'))
            return;
        text.erase(pos, 1);
        ++pos; // past the brace
    }
}

// Replaces every marker pair "<mark>name<mark>" by value(name); an empty
// name stands for the mark itself. The search goes on with the character
// after each inserted value, so inserted text is never scanned again.
template <class ValueOf>
void ReplaceMarkers(std::string& text, char mark, ValueOf valueOf)
{
    // Example: "a#hp#b" with the value "10" has marks at 1 and 4; those four characters are
    // replaced, giving "a10b", and the search resumes at 3, on the "b".
    std::size_t pos = 0;
    while (pos < text.size() && (pos = text.find(mark, pos)) != std::string::npos) {
        const std::size_t end = text.find(mark, pos + 1);
        // A mark without a partner stays in the text as an ordinary character.
        if (end == std::string::npos)
            return;
        const std::string name = text.substr(pos + 1, end - pos - 1);
        const std::string value = name.empty() ? std::string(1, mark) : valueOf(name);
        text.replace(pos, end - pos + 1, value);
        pos += value.size();
    }
}

// Tells which characters Justify may widen. The no-break space (0xA0) counts in both modes, the
// plain blank only while blanks are not ignored.
bool IsJustifiedSpace(uint32_t code, bool ignoreSpaces)
{
    return code == 0xA0 || (code == 0x20 && !ignoreSpaces);
}

// The unscaled height of a registered font, 0 for an unknown name.
int RegisteredFontHeight(const std::string& name)
{
    const BitmapFont* font = FindFont(name);
    return font ? font->height : 0;
}

} // namespace

// ---- styles ----------------------------------------------------------------------

void ApplyStyleSpec(TextStyle& style, const std::string& spec)
{
    // Items apply from left to right, so the order matters: "scale=2 xScale=1" ends with xScale 1
    // and yScale 2, while "xScale=1 scale=2" ends with 2 for both. The split at blanks comes
    // first, so a blank beside the "=" tears an item apart and its value is lost.
    for (const std::string& rawItem : SplitAtChar(spec, ' ')) {
        const std::string item = TrimSpaces(rawItem);
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = TrimSpaces(item.substr(0, eq));
        const std::string value = TrimSpaces(item.substr(eq + 1));
        if (key == "font") {
            style.font = value;
        } else if (key == "scale") {
            style.xScale = style.yScale = StringToFloat(value);
        } else if (key == "yScale") {
            style.yScale = StringToFloat(value);
        } else if (key == "xScale") {
            style.xScale = StringToFloat(value);
        } else if (key == "shift") {
            style.shift = StringToFloat(value);
        } else if (key == "width") {
            style.width = StringToFloat(value);
        } else if (key == "color") {
            style.color = Color(value);
        } else if (key == "align") {
            style.align = AlignFromSpec(value);
        } else if (key == "valign") {
            style.valign = VAlignFromSpec(value);
        }
    }
}

void ReadTextStyleFromXml(const TiXmlElement* element, TextStyle& style)
{
    if (!element)
        return;
    if (const char* v = element->Attribute("font"))
        style.font = v;
    // The common scale is read before xScale and yScale, so the specific attributes win whatever
    // their order in the element.
    if (const char* v = element->Attribute("scale"))
        style.xScale = style.yScale = StringToFloat(v);
    if (const char* v = element->Attribute("xScale"))
        style.xScale = StringToFloat(v);
    if (const char* v = element->Attribute("yScale"))
        style.yScale = StringToFloat(v);
    if (const char* v = element->Attribute("shift"))
        style.shift = StringToFloat(v);
    if (const char* v = element->Attribute("color"))
        style.color = Color(std::string(v));
    if (const char* v = element->Attribute("width"))
        style.width = StringToFloat(v);
    // A value matching no branch keeps the alignment already in the style, which for a "line"
    // element is the one copied from the whole text.
    if (const char* v = element->Attribute("align")) {
        const std::string a = v;
        if (a == "left")
            style.align = TextStyle::AlignLeft;
        else if (a == "right")
            style.align = TextStyle::AlignRight;
        else if (a == "center")
            style.align = TextStyle::AlignCenter;
        else if (a == "width")
            style.align = TextStyle::AlignWidth;
    }
    if (const char* v = element->Attribute("valign")) {
        const std::string a = v;
        if (a == "top")
            style.valign = TextStyle::AlignTop;
        else if (a == "bottom")
            style.valign = TextStyle::AlignBottom;
        else if (a == "center")
            style.valign = TextStyle::AlignCenter;
    }
}

// ---- markup -----------------------------------------------------------------------------

std::vector<TextRun> SplitTextRuns(const std::string& paragraph)
{
    // Example: "a{font=b}c{}d" has its braces at 1, 8, 10 and 11. It gives ("", "a"), then
    // ("font=b", "c"), and goes on at 12 for ("", "d"). An empty paragraph gives no runs.
    std::vector<TextRun> runs;
    std::size_t p = 0;
    while (p < paragraph.size()) {
        const std::size_t open1 = FindBrace(paragraph, '{', p);
        std::size_t close1 = std::string::npos, open2 = std::string::npos, close2 = std::string::npos;
        bool found = false;
        if (open1 != std::string::npos) {
            close1 = FindBrace(paragraph, '}', open1 + 1);
            if (close1 == std::string::npos) {
                appLog.LogError("syntax error in \"" + paragraph + "\"");
            } else {
                open2 = FindBrace(paragraph, '{', close1 + 1);
                if (open2 != std::string::npos) {
                    close2 = FindBrace(paragraph, '}', open2 + 1);
                    if (close2 == std::string::npos)
                        appLog.LogError("syntax error in \"" + paragraph + "\"");
                    else
                        found = true;
                }
            }
        }
        // Reached by the plain tail behind the last markup as well as by incomplete markup; either
        // way the remainder becomes one run without a spec, braces included.
        if (!found) {
            runs.emplace_back(std::string(), paragraph.substr(p));
            break;
        }
        if (open1 > p)
            runs.emplace_back(std::string(), paragraph.substr(p, open1 - p));
        runs.emplace_back(paragraph.substr(open1 + 1, close1 - open1 - 1),
                          paragraph.substr(close1 + 1, open2 - close1 - 1));
        p = close2 + 1;
    }
    // Escapes go last because FindBrace needs the backslashes to tell literal braces from markup.
    // The specs are left as written.
    for (TextRun& run : runs)
        RemoveEscapes(run.second);
    return runs;
}

bool SubstituteTextReferences(std::string& text)
{
    // Variables are replaced before text references, so a variable's value may itself contain
    // "%id%" and have it resolved by the second pass. A doubled mark does not reach the callbacks
    // and so does not make the text count as having variables.
    bool variables = false;
    ReplaceMarkers(text, '#', [&](const std::string& name) {
        variables = true;
        // Without a game info object the name becomes empty text, yet the variable is still
        // reported, so the text can be laid out again later.
        return gameInfoInstance ? gameInfoInstance->getValueText(name, "") : std::string();
    });
    ReplaceMarkers(text, '%', [&](const std::string& id) {
        const TText* referenced = Core::GetTextTable().GetText(id);
        if (referenced->HasVariables())
            variables = true;
        return referenced->GetSource();
    });
    return variables;
}

void CollectTextVariables(const std::string& text, std::map<std::string, std::string>& table)
{
    std::size_t pos = 0;
    // emplace leaves an existing entry untouched, so a name that occurs twice, or already has a
    // value in the table, keeps what it has.
    while ((pos = text.find('#', pos)) != std::string::npos) {
        const std::size_t end = text.find('#', pos + 1);
        if (end == std::string::npos)
            return;
        // "##" stands for a single mark and names no variable.
        if (end > pos + 1)
            table.emplace(text.substr(pos + 1, end - pos - 1), std::string());
        pos = end + 1;
    }
}

// ---- TWord ----------------------------------------------------------------------------------

TWord::TWord(const TextStyle& wordStyle, const std::string& wordText, const std::string& spec)
    : style(wordStyle), text(wordText)
{
    if (!spec.empty())
        ApplyStyleSpec(style, spec);
    Measure();
}

TextSize TWord::GetSize() const
{
    TextSize size;
    size.width = width;
    size.height = height;
    return size;
}

namespace {

// A text laid out before its font is loaded measures 0 by 0 until the font
// comes and it is laid out again at its next draw: the content loads a text
// table before the fonts it names, or a frame met the text while the loader
// was still reading the fonts. Said once per font.
void NoteTextBeforeFont(const std::string& font, const std::string& text)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        // The inner scope ends the lock before the message is logged, so the mutex guards nothing
        // but the set.
        std::lock_guard<std::mutex> lock(mutex);
        if (!said.insert(font).second)
            return;
    }
    appLog.WriteBlack("Text: \"" + text + "\" is laid out before its font " + font +
                      " is loaded; it measures 0 by 0 until the font comes");
}

} // namespace

void TWord::Measure()
{
    if (IsFontLoaded(style.font)) {
        const BitmapFont* font = FindFont(style.font);
        // The extra width per space is a global setting that the string measurement picks up. It
        // is saved and restored so that measuring one word does not change how others are
        // measured.
        const int saved = GetExtraSpaceWidth();
        SetExtraSpaceWidth(extraSpace);
        width = FloorToInt(double(style.xScale) * GetStringWidthInFont(text, font));
        SetExtraSpaceWidth(saved);
        // The shift is added before rounding and so enlarges the line too: font height 20, yScale
        // 1.5 and shift 3 give 33.
        height = FloorToInt(double(style.yScale) * font->height + style.shift);
        withoutFont = false;
    } else {
        if (!text.empty())
            NoteTextBeforeFont(style.font, text);
        width = 0;
        height = 0;
        // An empty word has no characters to wait for, so it must not make the whole text wait for
        // a font.
        withoutFont = !text.empty();
    }
    rebuild = true;
}

void TWord::SetExtraSpace(int value)
{
    extraSpace = value;
    Measure();
}

// A field changes only while it still equals the old style's value, which preserves what a run's
// own spec has set: with the old yScale 1 and the new one 2, a word at 1.5 stays at 1.5. Wrapping
// width and alignment are not touched here, as they belong to the layout of the text.
void TWord::ReplaceStyle(const TextStyle& oldStyle, const TextStyle& newStyle)
{
    if (style.font == oldStyle.font)
        style.font = newStyle.font;
    if (style.yScale == oldStyle.yScale)
        style.yScale = newStyle.yScale;
    if (style.xScale == oldStyle.xScale)
        style.xScale = newStyle.xScale;
    if (style.shift == oldStyle.shift)
        style.shift = newStyle.shift;
    if (style.color == oldStyle.color)
        style.color = newStyle.color;
    Measure();
}

void TWord::Draw(float x, float y)
{
    // Selecting the font reports a font that is not loaded; one without a
    // texture selects nothing and the word is not drawn.
    SetCurrentFont(style.font);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y + style.shift, 0.0f));
    renderDevice.Scale(style.xScale, style.yScale, 1.0f);
    // Position and scale come from the matrix, so moving a word needs no new quads; they are built
    // again only after a new measure.
    if (rebuild) {
        SetExtraSpaceWidth(extraSpace);
        PrintTextToBuffer(style.color, text, glyphBuffer);
        if (glyphBuffer.GetVertexCount() > 0)
            glyphBuffer.Upload();
        // Unlike Measure, this sets the global width to 0 instead of restoring the former value.
        SetExtraSpaceWidth(0);
    }
    if (glyphBuffer.GetVertexCount() > 0)
        glyphBuffer.DrawModulated();
    renderDevice.PopMatrix();
    rebuild = false;
}

// ---- TLine ------------------------------------------------------------------------------------

TLine::TLine(const TextStyle& lineStyle) : style(lineStyle) {}

std::string TLine::GetText() const
{
    std::string text;
    for (const TWord& word : words)
        text += word.GetText();
    return text;
}

void TLine::Draw(float x, float y)
{
    // Each word starts where the measured, rounded widths of those before it end, so drawing
    // agrees with the sizes that wrapping and alignment used.
    long long offset = 0;
    for (TWord& word : words) {
        word.Draw(x + float(offset), y);
        offset += word.GetSize().width;
    }
}

void TLine::ReplaceStyle(const TextStyle& oldStyle, const TextStyle& newStyle)
{
    for (TWord& word : words)
        word.ReplaceStyle(oldStyle, newStyle);
}

TextSize TLine::GetSize() const
{
    TextSize size;
    if (words.empty()) {
        // A line without words still takes up vertical space, so a blank paragraph shows as a gap.
        size.height = RegisteredFontHeight(style.font);
        return size;
    }
    long long width = 0;
    // Starting from the lowest int lets a negative height through: font height 20 with shift -30
    // gives -10, which a start at 0 would hide.
    int height = INT_MIN;
    for (const TWord& word : words) {
        const TextSize w = word.GetSize();
        width += w.width;
        height = std::max(height, w.height);
    }
    size.width = int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, width)));
    size.height = height;
    return size;
}

void TLine::Refresh()
{
    for (TWord& word : words)
        word.Refresh();
}

void TLine::SetExtraSpace(int width)
{
    // Only the words present now are changed; AddWord does not pass this value on to later ones.
    extraSpace = width;
    for (TWord& word : words)
        word.SetExtraSpace(width);
}

// ---- layout ------------------------------------------------------------------------------------

bool AddRunToLine(std::string* rest, TLine& line, const std::string& text, const std::string& spec,
                  const TextStyle& style)
{
    TextStyle runStyle = style;
    if (!spec.empty())
        ApplyStyleSpec(runStyle, spec);
    // An empty run adds no word and counts as placed.
    if (text.empty())
        return true;
    if (runStyle.width == 0.0f || !rest) {
        line.AddWord(TWord(runStyle, text, std::string()));
        return true;
    }

    const bool ignoreSpaces = GetIgnoreSpaces();
    const BitmapFont* font = FindFont(runStyle.font);
    // Taken once, before this run adds anything; `used` then counts the run's own pieces on top of
    // it.
    const long long lineWidth = line.GetSize().width;
    std::size_t pos = 0;
    std::size_t lastBreak = 0;
    long long used = 0;
    for (;;) {
        std::size_t next;
        if (ignoreSpaces) {
            // Decoding moves `next` past one whole character, so a break cannot fall inside a
            // multi-byte sequence.
            next = pos;
            Utf8Decode(text, next);
        } else {
            // Searching from pos + 1 skips the blank that the piece starts with: "ab cd ef" is
            // measured as "ab", " cd", " ef".
            next = text.find(' ', pos + 1);
        }
        const std::string piece =
            text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        used += FloorToInt(double(runStyle.xScale) * GetStringWidthInFont(piece, font));

        // Example: with width 100 on an empty line and pieces of 40, 35 and 30, `used` runs 40,
        // 75, 105. The third piece is too much, so the text is cut at the end of the second. A sum
        // of exactly 100 still fits.
        if (double(runStyle.width) < double(lineWidth + used)) {
            if (lastBreak > 0) {
                line.AddWord(TWord(runStyle, text.substr(0, lastBreak), std::string()));
                std::size_t after = lastBreak;
                // The blank at the break is dropped, so the next line does not start with it; of
                // several blanks in a row, the others stay.
                if (!ignoreSpaces && after < text.size() && text[after] == ' ')
                    ++after;
                *rest = text.substr(after);
                return false;
            }
            // Not even the first piece fits behind the words already there, so the whole run moves
            // down. The caller retries on an empty line, where this branch cannot be taken again.
            if (!line.words.empty()) {
                *rest = text;
                return false;
            }
            // The first word alone is wider than the box: it overflows on
            // its own, and what follows it is broken as usual.
            if (next != std::string::npos && next + 1 < text.size()) {
                std::size_t after = next;
                line.AddWord(TWord(runStyle, text.substr(0, next), std::string()));
                if (!ignoreSpaces && text[after] == ' ')
                    ++after;
                *rest = text.substr(after);
                return false;
            }
            line.AddWord(TWord(runStyle, text, std::string()));
            return true;
        }
        // The text ends here. A single trailing blank stays on this line instead of opening a new
        // one.
        if (next == std::string::npos || next + 1 >= text.size()) {
            line.AddWord(TWord(runStyle, text, std::string()));
            return true;
        }
        lastBreak = next;
        pos = next;
    }
}

// ---- TText ---------------------------------------------------------------------------------------

TText::TText() {}

TText::TText(const std::string& spec, const std::string& text)
{
    if (!spec.empty())
        ApplyStyleSpec(style, spec);
    source = text;
    LayoutSource(true);
    // The names must come from the source, since the laid-out lines hold the values in their
    // place.
    CollectTextVariables(source, variables);
}

TText::TText(const TextStyle& textStyle, const std::string& text)
{
    style = textStyle;
    source = text;
    LayoutSource(true);
    CollectTextVariables(source, variables);
}

// The copy starts with `listed` false and enters the list by itself if it has variables. Copying
// the flag would make its destructor remove an entry that it never made.
TText::TText(const TText& other) : TElement()
{
    Assign(other);
}

TText& TText::operator=(const TText& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

TText::~TText()
{
    if (listed) {
        if (Core::TextTable* table = Core::TextTable::Live())
            table->UnregisterText(this);
    }
}

// `listed` is deliberately kept: the entry in the text table still exists, and the destructor
// needs the flag to remove it.
void TText::Reset()
{
    lines.clear();
    paragraphs.clear();
    waitsForFont = false;
    style = TextStyle();
    source.clear();
    hasVariables = false;
    variables.clear();
    dirty = false;
    laidOutAgain = false;
}

void TText::EnterList()
{
    // The destructor removes one entry, so a text stands in the list once.
    if (listed || Core::TextTable::Gone())
        return;
    Core::GetTextTable().RegisterText(this);
    listed = true;
}

void TText::Assign(const TText& other)
{
    // Layout appends, and takes an empty line list as the sign to forget the old paragraphs, so
    // the clearing must come first.
    lines.clear();
    dirty = other.dirty;
    style = other.style;
    source = other.source;
    LayoutSource(true);
    CollectTextVariables(source, variables);
}

void TText::LayoutParagraphs(const std::string& text)
{
    std::size_t start = 0;
    for (;;) {
        // Example: "a\n\nb" gives the paragraphs "a", "" and "b"; the empty one still gets a line
        // of its own.
        const std::size_t end = text.find('\n', start);
        Layout(text.substr(start, end == std::string::npos ? std::string::npos : end - start), std::string(),
               style);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (lines.empty())
        lines.emplace_back(style);
    if (style.align == TextStyle::AlignWidth)
        Justify();
}

void TText::LayoutSource(bool enterList)
{
    // Works on a copy so that the source keeps its marks and can be substituted again with newer
    // values.
    std::string text = source;
    hasVariables = SubstituteTextReferences(text);
    if (hasVariables && enterList)
        EnterList();
    laidOutAgain = false;
    LayoutParagraphs(text);
}

void TText::Layout(const std::string& paragraph, const std::string& spec, const TextStyle& baseStyle)
{
    if (lines.empty()) {
        paragraphs.clear();
        waitsForFont = false;
    }
    // Recorded as given, before the spec is applied, so that LayoutForArrivedFonts can repeat the
    // same call.
    paragraphs.push_back(Paragraph{paragraph, spec, baseStyle});
    const std::size_t firstLine = lines.size();
    TextStyle paragraphStyle = baseStyle;
    if (!spec.empty())
        ApplyStyleSpec(paragraphStyle, spec);
    lines.emplace_back(paragraphStyle);
    for (const TextRun& run : SplitTextRuns(paragraph)) {
        std::string text = run.second;
        std::string rest;
        // Each refusal either shortens the text or moves it to an empty line, so the loop ends.
        // lines.back() is fetched anew every time because emplace_back may move the lines in
        // memory. The run's spec is passed again so the remainder keeps its style.
        while (!AddRunToLine(&rest, lines.back(), text, run.first, paragraphStyle) && !rest.empty()) {
            lines.emplace_back(paragraphStyle);
            text = rest;
            rest.clear();
        }
    }
    // Looks only at the lines this call added; earlier paragraphs have already set the flag if
    // they needed to.
    for (std::size_t i = firstLine; i < lines.size(); ++i)
        for (const TWord& word : lines[i].words)
            if (word.MeasuredWithoutFont()) {
                waitsForFont = true;
                fontVersion = FontRegistryVersion();
            }
}

void TText::LayoutForArrivedFonts()
{
    // Moved out first, because Layout clears and refills `paragraphs` while this loop runs. The
    // stored texts are already substituted, so variables keep the values of the former layout.
    const std::vector<Paragraph> laid = std::move(paragraphs);
    lines.clear();
    for (const Paragraph& paragraph : laid)
        Layout(paragraph.text, paragraph.spec, paragraph.style);
    if (lines.empty())
        lines.emplace_back(style);
    if (style.align == TextStyle::AlignWidth)
        Justify();
}

std::string TText::GetText() const
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i].GetText();
    }
    return text;
}

// Blanks count as characters, so a text of nothing but spaces is not empty.
bool TText::IsEmpty() const
{
    for (const TLine& line : lines)
        for (const TWord& word : line.words)
            if (!word.GetText().empty())
                return false;
    return true;
}

TextSize TText::GetSize() const
{
    TextSize size;
    long long height = 0;
    for (const TLine& line : lines) {
        const TextSize l = line.GetSize();
        size.width = std::max(size.width, l.width);
        height += l.height;
    }
    size.height = int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, height)));
    return size;
}

void TText::Draw(float x, float y)
{
    // The marked relayout goes first, as it also measures with the present fonts; the font check
    // then finds work only if the version still differs. The size must be taken after both.
    Relayout();
    if (waitsForFont && fontVersion != FontRegistryVersion())
        LayoutForArrivedFonts();
    const TextSize size = GetSize();
    // y grows upward, and this finds the top edge. Example: two lines of 20 centred on 100 start
    // from 120 and are drawn at 100 and 80.
    if (style.valign == TextStyle::AlignCenter)
        y += float(size.height / 2);
    else if (style.valign == TextStyle::AlignBottom)
        y += float(size.height);
    // The lines' layout boxes, as one box, for the text-layout check.
    const bool checked = TextCheck::IsOn();
    const float top = y;
    float left = 0.0f, right = 0.0f;
    bool any = false;
    for (TLine& line : lines) {
        const TextSize l = line.GetSize();
        float lx = x;
        if (style.align == TextStyle::AlignRight)
            lx = x - float(l.width);
        else if (style.align == TextStyle::AlignCenter)
            lx = x - float(l.width / 2);
        // A line is drawn from the lower edge of its box, so y moves down before the draw. After
        // the loop it is the bottom of the whole text.
        y -= float(l.height);
        line.Draw(lx, y);
        if (checked && l.width > 0) {
            left = any ? std::min(left, lx) : lx;
            right = any ? std::max(right, lx + float(l.width)) : lx + float(l.width);
            any = true;
        }
    }
    if (checked && any)
        TextCheck::RecordText(GetText(), left, y, right, top);
}

void TText::Refresh()
{
    // Repeated refreshes between two draws cost a single layout.
    if (hasVariables)
        dirty = true;
}

void TText::Relayout()
{
    if (!dirty)
        return;
    dirty = false;
    lines.clear();
    LayoutSource(false);
    // Set after the layout because LayoutSource clears it.
    laidOutAgain = true;
}

void TText::RelayoutFromTable()
{
    // The flag is cleared below, so this works once after each relayout made at draw time.
    if (!hasVariables || !laidOutAgain)
        return;
    lines.clear();
    std::string text = source;
    ReplaceMarkers(text, '#', [&](const std::string& name) {
        auto it = variables.find(name);
        // A name missing from the table appears as itself, without its marks.
        return it == variables.end() ? name : it->second;
    });
    LayoutParagraphs(text);
    dirty = false;
    laidOutAgain = false;
}

void TText::ReplaceStyle(const TextStyle& oldStyle, const TextStyle& newStyle)
{
    // Must come before the words are restyled: a new layout replaces the words and would discard
    // their changes.
    if (newStyle.width != style.width) {
        style.width = newStyle.width;
        RelayoutFromTable();
    }
    for (TLine& line : lines)
        line.ReplaceStyle(oldStyle, newStyle);
}

void TText::Justify()
{
    if (style.align != TextStyle::AlignWidth || !(style.width > 0.0f))
        return;
    const bool ignoreSpaces = GetIgnoreSpaces();
    // Only the last line of the whole text is left out, so the closing lines of earlier paragraphs
    // are stretched too.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        TLine& line = lines[i];
        // Example: width 200 and a line of 185 leave 15; with 4 spaces each is given 15 / 4 = 3,
        // and the remaining 3 are not spread.
        const int extra = TruncateToInt(double(style.width) - line.GetSize().width);
        const std::string text = line.GetText();
        int count = 0;
        std::size_t pos = 0;
        // Counts decoded characters, not bytes, because the byte 0xA0 also occurs inside other
        // UTF-8 sequences.
        while (pos < text.size())
            if (IsJustifiedSpace(Utf8Decode(text, pos), ignoreSpaces))
                ++count;
        // Guards the division; a line without spaces keeps its natural width.
        if (count > 0)
            line.SetExtraSpace(extra / count);
    }
}

// ---- layer elements -----------------------------------------------------------------------------

namespace {

std::string FirstChildValue(const TiXmlElement* element)
{
    const TiXmlNode* child = element->FirstChild();
    return child && child->Value() ? std::string(child->Value()) : std::string();
}

} // namespace

void ReadTextFromXml(const TiXmlElement* element, TText& text)
{
    // Done before the null check, so a missing element leaves an empty text rather than the former
    // content.
    text.Reset();
    if (!element)
        return;
    ReadTextStyleFromXml(element, text.style);
    bool variables = false;
    if (const TiXmlElement* line = element->FirstChildElement("line")) {
        for (; line; line = line->NextSiblingElement("line")) {
            // Each line starts from the text's style, not from the line before it.
            TextStyle lineStyle = text.style;
            ReadTextStyleFromXml(line, lineStyle);
            std::string lineText = FirstChildValue(line);
            text.source += lineText;
            if (SubstituteTextReferences(lineText))
                variables = true;
            text.Layout(lineText, std::string(), lineStyle);
        }
    } else {
        std::string value = FirstChildValue(element);
        text.source = value;
        variables = SubstituteTextReferences(value);
        text.Layout(value, std::string(), text.style);
    }
    if (text.style.align == TextStyle::AlignWidth)
        text.Justify();
    // Layout receives text that is already substituted and cannot see the variables, so the flag
    // is set here. The mark makes the first draw fetch the values current at that time.
    text.hasVariables = variables;
    if (variables) {
        text.EnterList();
        text.dirty = true;
    }
}
