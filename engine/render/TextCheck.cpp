/*
 * Collects the boxes of texts, tool-tips and covers while a frame is drawn, compares them when the
 * frame ends and sends one line for each fault not yet reported. The scopes write who is drawing
 * into one shared state, and the Record calls copy that context next to the box, so a scope has to
 * be open before the drawing it describes. BeginFrame empties the lists and opens recording;
 * EndFrame closes it, runs the checks and empties them again. The reported keys and the last
 * frame's cut boxes live on between frames. The state has no lock, so calls must not run at the
 * same time.
 */
#include "render/TextCheck.h"

#include "core/Log.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <vector>

namespace TextCheck {

namespace detail {
// Start sets this last, once the state is filled, and Stop clears it before the state is reset.
bool on = false;
}

namespace {

// Whole pixels with y up. Right and top are edges, not the last pixel covered, so a box from 0 to
// 100 just fits a window 100 wide.
struct Box
{
    int left = 0, bottom = 0, right = 0, top = 0;
};

// A text or tool-tip with the context of the moment it was drawn. The scopes may have closed by
// the time EndFrame runs, so what the checks need is copied here.
struct Drawn
{
    std::string text;
    Box box;
    // EndFrame compares this address and does not read the string behind it; the readable name is
    // already copied into owner.
    const std::string* layer = nullptr;
    const void* widget = nullptr;
    std::string owner;   // "layer/widget" as the reports name it
    bool toolTip = false;
    bool onPlate = false;
    // Has a meaning only while onPlate is true.
    Box plate;
    const void* cover = nullptr; // the cover that drew it
    bool speech = false;
};

struct Cover
{
    const void* id = nullptr;
    std::string what;
    Box box;
};

// Start and Stop both assign a fresh State, so a new field needs a default that means "nothing
// yet".
struct State
{
    int width = 0, height = 0;
    Sink sink;
    long frame = 0;
    bool inFrame = false;
    const std::string* layer = nullptr;
    const void* widget = nullptr;
    const std::string* widgetName = nullptr;
    // The scopes that only switch something on are counted, so nested ones need no saved value;
    // the others save and restore what they replace.
    int toolTipDepth = 0;
    int uncheckedDepth = 0;
    bool hasPlate = false;
    Box plate;
    const void* cover = nullptr;
    int speechDepth = 0;
    std::vector<Cover> covers;
    std::vector<Drawn> texts;
    std::vector<Drawn> toolTips;
    // These keys hold no box, so a fault that moves about is still reported once.
    std::set<std::string> reported;
    // The texts and tool-tips of the last frame that stood partly outside
    // the window, by text, owner and box.
    std::set<std::string> outside;
};

State& state()
{
    static State s;
    return s;
}

int Round(float value)
{
    // Infinity and NaN have no whole number to round to. NaN is not below zero, so it ends at
    // 1000000.
    if (!std::isfinite(value))
        return value < 0.0f ? -1000000 : 1000000;
    // Clamping before the conversion keeps the result within the range of int.
    return int(std::lround(std::max(-1.0e6f, std::min(1.0e6f, value))));
}

// The box through the current world matrix (row vectors), as the smallest
// upright box around its four corners, rounded to whole pixels.
Box ToScreen(float left, float bottom, float right, float top)
{
    float m[16];
    renderDevice.GetDevice().GetTransform(Platform::TransformWorld, m);
    const float xs[2] = {left, right}, ys[2] = {bottom, top};
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The low bit of i picks the side and the high bit picks bottom or top: 0 is left bottom, 1
    // right bottom, 2 left top, 3 right top. All four are needed because a turned box can have any
    // of them outermost: a quarter turn takes (0,0)-(10,4) to (-4,0)-(0,10).
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i & 1], y = ys[i >> 1];
        const float sx = x * m[0] + y * m[4] + m[12];
        const float sy = x * m[1] + y * m[5] + m[13];
        // The first corner sets all four extremes; starting from the zeros would stretch each box
        // to the origin.
        if (i == 0 || sx < x0) x0 = sx;
        if (i == 0 || sx > x1) x1 = sx;
        if (i == 0 || sy < y0) y0 = sy;
        if (i == 0 || sy > y1) y1 = sy;
    }
    return Box{Round(x0), Round(y0), Round(x1), Round(y1)};
}

// Whether anything drawn now reaches the window.
bool DrawsOnScreen()
{
    if (state().uncheckedDepth > 0)
        return false;
    if (Render::IsRenderingToTarget() || renderDevice.GetDevice().BackBufferDrawsHidden())
        return false;
    return renderDevice.GetColor().alpha != 0;
}

bool HasVisibleCharacter(const std::string& text)
{
    // The cast matters because isspace is undefined for negative values, which a plain char above
    // 127 may have.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

Drawn Make(const std::string& text, float left, float bottom, float right, float top)
{
    State& s = state();
    Drawn d;
    d.text = text;
    d.box = ToScreen(left, bottom, right, top);
    d.layer = s.layer;
    d.widget = s.widget;
    d.owner = (s.layer ? *s.layer : std::string("-")) + "/" + (s.widgetName ? *s.widgetName : std::string("-"));
    d.toolTip = s.toolTipDepth > 0;
    d.onPlate = s.hasPlate;
    d.plate = s.plate;
    d.cover = s.cover;
    d.speech = s.speechDepth > 0;
    return d;
}

std::string Describe(const Drawn& d)
{
    std::string text = d.text;
    // Line breaks become spaces so that a report stays on one line.
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    // A text of 61 bytes or more keeps its first 57 and gets three dots, 60 in all.
    if (text.size() > 60)
        text = text.substr(0, 57) + "...";
    return "\"" + text + "\" of " + d.owner + " at (" + std::to_string(d.box.left) + "," +
           std::to_string(d.box.bottom) + ")-(" + std::to_string(d.box.right) + "," + std::to_string(d.box.top) +
           ")";
}

// Cut by an edge of the window: partly inside, partly outside. A box wholly
// outside shows nothing (a panel waiting off the screen).
bool Cut(const Box& b, int width, int height)
{
    // In a window 800 wide, a box from 790 to 820 leaves and still shows, so it is cut; one from
    // 800 to 830 leaves but shows nothing.
    const bool leaves = b.left < 0 || b.bottom < 0 || b.right > width || b.top > height;
    const bool shows = b.right > 0 && b.top > 0 && b.left < width && b.bottom < height;
    return leaves && shows;
}

// The box is part of this key, so a text that moved by one pixel since the last frame no longer
// matches. That is how EndFrame tells a standing text from a sliding one.
std::string Where(const Drawn& d)
{
    return d.text + "|" + d.owner + "|" + std::to_string(d.box.left) + "," + std::to_string(d.box.bottom) + "," +
           std::to_string(d.box.right) + "," + std::to_string(d.box.top);
}

// Boxes that only share an edge do not overlap, since both comparisons are strict.
bool Overlap(const Box& a, const Box& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) && std::min(a.top, b.top) > std::max(a.bottom, b.bottom);
}

void Report(const std::string& key, const std::string& line)
{
    State& s = state();
    if (!s.reported.insert(key).second)
        return;
    const std::string full = "Text layout fault: " + line + " in frame " + std::to_string(s.frame);
    if (s.sink)
        s.sink(full);
    else
        appLog.WritePlain(LogSafeText(full));
}

} // namespace

void Start(int width, int height, Sink sink)
{
    State& s = state();
    s = State();
    s.width = width;
    s.height = height;
    s.sink = std::move(sink);
    detail::on = true;
}

void Stop()
{
    detail::on = false;
    state() = State();
}

void BeginFrame(long frame)
{
    if (!detail::on)
        return;
    State& s = state();
    s.frame = frame;
    s.inFrame = true;
    s.texts.clear();
    s.toolTips.clear();
    s.covers.clear();
}

void EndFrame()
{
    if (!detail::on)
        return;
    State& s = state();
    if (!s.inFrame)
        return;
    // A second EndFrame without a new BeginFrame returns above, and recording stops here.
    s.inFrame = false;
    const std::string window = std::to_string(s.width) + "x" + std::to_string(s.height);
    // A box cut by the window's edge is a fault once it stands still there
    // (the same box two frames running): on its way in or out, sliding
    // with its panel, it is not. A tool-tip's texts are checked through its
    // box.
    std::set<std::string> outside;
    for (const Drawn& d : s.toolTips) {
        if (!Cut(d.box, s.width, s.height))
            continue;
        const std::string where = "tip|" + Where(d);
        if (s.outside.count(where))
            Report("tip|" + d.text + "|" + d.owner, "the tool-tip " + Describe(d) + " leaves the window " + window);
        // Remembered whether or not it was reported. A box first cut in frame 5 is only stored; if
        // it is the same in frame 6, it is reported then.
        outside.insert(where);
    }
    for (const Drawn& d : s.texts) {
        if (d.toolTip || !Cut(d.box, s.width, s.height))
            continue;
        const std::string where = "text|" + Where(d);
        if (s.outside.count(where))
            Report("out|" + d.text + "|" + d.owner, "the text " + Describe(d) + " leaves the window " + window);
        outside.insert(where);
    }
    // Only this frame's boxes are kept, so one that is gone for a frame has to stand still for two
    // frames again.
    s.outside.swap(outside);
    // A unit of rounding is allowed on every side.
    for (const Drawn& d : s.texts) {
        if (!d.onPlate || d.toolTip)
            continue;
        // With a plate starting at 100, a text starting at 99 passes and one starting at 98 is
        // reported.
        if (d.box.left >= d.plate.left - 1 && d.box.bottom >= d.plate.bottom - 1 && d.box.right <= d.plate.right + 1 &&
            d.box.top <= d.plate.top + 1)
            continue;
        Report("plate|" + d.text + "|" + d.owner,
               "the text " + Describe(d) + " leaves its plate (" + std::to_string(d.plate.left) + "," +
                   std::to_string(d.plate.bottom) + ")-(" + std::to_string(d.plate.right) + "," +
                   std::to_string(d.plate.top) + ")");
    }
    for (const Cover& c : s.covers)
        for (const Drawn& d : s.texts) {
            // Recorded covers have a non-null id, so words drawn outside any CoverScope are
            // compared with all of them.
            if (!d.speech || d.cover == c.id || !Overlap(d.box, c.box))
                continue;
            Report("cover|" + d.text + "|" + d.owner + "|" + c.what,
                   "the words " + Describe(d) + " lie under or on " + c.what + " (" + std::to_string(c.box.left) +
                       "," + std::to_string(c.box.bottom) + ")-(" + std::to_string(c.box.right) + "," +
                       std::to_string(c.box.top) + ")");
        }
    for (std::size_t i = 0; i < s.texts.size(); ++i) {
        const Drawn& a = s.texts[i];
        if (a.toolTip)
            continue;
        // Starting after i visits each pair once and never compares a text with itself.
        for (std::size_t j = i + 1; j < s.texts.size(); ++j) {
            const Drawn& b = s.texts[j];
            // Two texts drawn outside any WidgetScope both have a null widget and so count as
            // drawn by one.
            if (b.toolTip || a.layer != b.layer || a.widget == b.widget || !Overlap(a.box, b.box))
                continue;
            Report("both|" + a.text + "|" + a.owner + "|" + b.text + "|" + b.owner,
                   "the texts " + Describe(a) + " and " + Describe(b) + " overlap");
        }
    }
    s.texts.clear();
    s.toolTips.clear();
    s.covers.clear();
}

LayerScope::LayerScope(const std::string& name)
{
    if (!detail::on)
        return;
    State& s = state();
    saved = s.layer;
    savedWidget = s.widget;
    savedWidgetName = s.widgetName;
    s.layer = &name;
    // A new layer starts without a widget, so texts drawn straight into it are not credited to a
    // widget of the layer around it.
    s.widget = nullptr;
    s.widgetName = nullptr;
}

LayerScope::~LayerScope()
{
    if (!detail::on)
        return;
    State& s = state();
    s.layer = saved;
    s.widget = savedWidget;
    s.widgetName = savedWidgetName;
}

WidgetScope::WidgetScope(const void* id, const std::string& name)
{
    if (!detail::on)
        return;
    State& s = state();
    saved = s.widget;
    savedName = s.widgetName;
    // The id decides whether two texts share a widget; the name only goes into the owner shown in
    // reports.
    s.widget = id;
    s.widgetName = &name;
}

WidgetScope::~WidgetScope()
{
    if (!detail::on)
        return;
    State& s = state();
    s.widget = saved;
    s.widgetName = savedName;
}

ToolTipScope::ToolTipScope()
{
    if (detail::on)
        ++state().toolTipDepth;
}

ToolTipScope::~ToolTipScope()
{
    // Start resets the depth to 0, so a scope that was open at that moment must not count below it
    // when it closes.
    if (detail::on && state().toolTipDepth > 0)
        --state().toolTipDepth;
}

PlateScope::PlateScope(float left, float bottom, float right, float top)
{
    if (!detail::on)
        return;
    State& s = state();
    // Marks that the old plate was saved. If checking is switched on while this scope is open, the
    // destructor has nothing to put back.
    active = true;
    savedHas = s.hasPlate;
    saved[0] = s.plate.left;
    saved[1] = s.plate.bottom;
    saved[2] = s.plate.right;
    saved[3] = s.plate.top;
    s.hasPlate = true;
    // Converted with the world matrix of this moment; later changes to the matrix do not move the
    // plate.
    s.plate = ToScreen(left, bottom, right, top);
}

PlateScope::~PlateScope()
{
    if (!detail::on || !active)
        return;
    State& s = state();
    s.hasPlate = savedHas;
    s.plate = Box{saved[0], saved[1], saved[2], saved[3]};
}

SpeechScope::SpeechScope()
{
    if (detail::on)
        ++state().speechDepth;
}

SpeechScope::~SpeechScope()
{
    if (detail::on && state().speechDepth > 0)
        --state().speechDepth;
}

CoverScope::CoverScope(const void* id)
{
    if (!detail::on)
        return;
    active = true;
    saved = state().cover;
    state().cover = id;
}

CoverScope::~CoverScope()
{
    if (detail::on && active)
        state().cover = saved;
}

void RecordCover(const std::string& what, float left, float bottom, float right, float top)
{
    State& s = state();
    // A box recorded outside any CoverScope is dropped, because no id would tell its own words
    // from another speaker's.
    if (!detail::on || !s.inFrame || !s.cover || !DrawsOnScreen())
        return;
    // Written as a negated "greater" so that NaN edges are refused along with empty and reversed
    // boxes.
    if (!(right > left) || !(top > bottom))
        return;
    s.covers.push_back(Cover{s.cover, what, ToScreen(left, bottom, right, top)});
}

UncheckedScope::UncheckedScope()
{
    if (detail::on)
        ++state().uncheckedDepth;
}

UncheckedScope::~UncheckedScope()
{
    if (detail::on && state().uncheckedDepth > 0)
        --state().uncheckedDepth;
}

void RecordText(const std::string& text, float left, float bottom, float right, float top)
{
    // The device is asked last, after the tests that need only the state and the text.
    if (!detail::on || !state().inFrame || !HasVisibleCharacter(text) || !DrawsOnScreen())
        return;
    if (!(right > left) || !(top > bottom))
        return;
    state().texts.push_back(Make(text, left, bottom, right, top));
}

// Takes a tip without visible characters too, since the box is what is checked and the text only
// names it.
void RecordToolTip(const std::string& text, float left, float bottom, float right, float top)
{
    if (!detail::on || !state().inFrame || !DrawsOnScreen())
        return;
    state().toolTips.push_back(Make(text, left, bottom, right, top));
}

} // namespace TextCheck
