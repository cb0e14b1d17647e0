#pragma once

// The text-layout check of unattended runs: while it is on, every text
// drawn on the screen is recorded with its box (the layout box of its lines,
// through the current world matrix, in the logical screen's pixels, y up),
// the layer and the widget that drew it. At the end of each frame the
// frame's texts are checked:
//   - a text whose box is cut by the window's edge and stands still there
//     (the same box as in the frame before: a text sliding in or out with
//     its panel, or waiting wholly off the screen, is not a fault),
//   - two texts of one layer whose boxes overlap, unless one widget drew
//     both (a widget lays its own texts out on purpose; the lines of one
//     text are one box),
//   - a tool-tip whose box is cut by the window's edge in the same way
//     (the texts inside a tool-tip
//     are checked through its box alone: the tip covers what lies under
//     it),
//   - a text drawn on a plate (inside a PlateScope) whose box leaves the
//     plate's box: the words stand beside their board, on the frame or
//     the scene behind it,
//   - a character's words (drawn inside a SpeechScope) whose box overlaps
//     a cover's box (RecordCover: a dialogue's bubble or portrait): two
//     speakers' words on one spot, of whatever layers.
// Each fault is reported once, as one line, to the sink: by default a plain
// line of the log starting "Text layout fault:".
//
// Texts drawn into a render target, drawn hidden (under a layer that covers
// the screen), fully transparent, or without a visible character are not
// recorded. Off (the default) every entry point returns at once.

#include <functional>
#include <string>

namespace TextCheck {

namespace detail {
extern bool on;
}

inline bool IsOn() { return detail::on; }

using Sink = std::function<void(const std::string& line)>;

// Starts checking for a window of the logical size; a null sink writes to
// the log. Starting again forgets the faults reported so far.
void Start(int width, int height, Sink sink = nullptr);
void Stop();

// The frame bracket: texts recorded between them are checked at the end.
// Frame numbers only name the frame in the reports.
void BeginFrame(long frame);
void EndFrame();

// Who draws: the innermost scope of each kind counts. Names are kept by
// reference and must outlive the scope; `id` tells widgets of one name apart.
class LayerScope
{
public:
    explicit LayerScope(const std::string& name);
    ~LayerScope();
    LayerScope(const LayerScope&) = delete;
    LayerScope& operator=(const LayerScope&) = delete;

private:
    const std::string* saved = nullptr;
    const void* savedWidget = nullptr;
    const std::string* savedWidgetName = nullptr;
};

class WidgetScope
{
public:
    WidgetScope(const void* id, const std::string& name);
    ~WidgetScope();
    WidgetScope(const WidgetScope&) = delete;
    WidgetScope& operator=(const WidgetScope&) = delete;

private:
    const void* saved = nullptr;
    const std::string* savedName = nullptr;
};

// Texts drawn inside belong to a tool-tip.
class ToolTipScope
{
public:
    ToolTipScope();
    ~ToolTipScope();
    ToolTipScope(const ToolTipScope&) = delete;
    ToolTipScope& operator=(const ToolTipScope&) = delete;
};

// Texts drawn inside stand on a plate: the box given in the current world
// coordinates (a board, a plank). The innermost scope counts.
class PlateScope
{
public:
    PlateScope(float left, float bottom, float right, float top);
    ~PlateScope();
    PlateScope(const PlateScope&) = delete;
    PlateScope& operator=(const PlateScope&) = delete;

private:
    bool active = false;
    bool savedHas = false;
    int saved[4] = {0, 0, 0, 0};
};

// Texts drawn inside are a character's words (a speech bubble).
class SpeechScope
{
public:
    SpeechScope();
    ~SpeechScope();
    SpeechScope(const SpeechScope&) = delete;
    SpeechScope& operator=(const SpeechScope&) = delete;
};

// Texts drawn inside belong to the cover `id` (its RecordCover boxes leave
// them alone). The innermost scope counts.
class CoverScope
{
public:
    explicit CoverScope(const void* id);
    ~CoverScope();
    CoverScope(const CoverScope&) = delete;
    CoverScope& operator=(const CoverScope&) = delete;

private:
    bool active = false;
    const void* saved = nullptr;
};

// A box that the cover of the innermost CoverScope lays over the screen
// in this frame, in the current world coordinates; `what` names it in the
// reports.
void RecordCover(const std::string& what, float left, float bottom, float right, float top);

// Texts and tool-tips drawn inside are not recorded (a screen change's
// slide or zoom moves whole layers through the window on purpose).
class UncheckedScope
{
public:
    UncheckedScope();
    ~UncheckedScope();
    UncheckedScope(const UncheckedScope&) = delete;
    UncheckedScope& operator=(const UncheckedScope&) = delete;
};

// A text drawn now with its box in the current world coordinates.
void RecordText(const std::string& text, float left, float bottom, float right, float top);
// A tool-tip's box drawn now, in the current world coordinates.
void RecordToolTip(const std::string& text, float left, float bottom, float right, float top);

} // namespace TextCheck
