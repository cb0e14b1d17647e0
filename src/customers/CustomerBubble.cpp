// A customer's speech bubble: its settings, phases and drawing.
#include "customers/CustomersWidget.h"

#include "base/BoundedXml.h"
#include "base/TextShowTime.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>

namespace {

typedef rapidxml::xml_node<char> XmlNode;

const char* const kBubbleFile = "Match3Bubble_Settings.xml";
const std::size_t kMaxBubbleFileSize = 1024 * 1024;
const int kMaxBubbleFileDepth = 64;
// The frame pictures are drawn as if they were this size.
const float kFrameWidth = 210.0f;
const float kFrameHeight = 63.0f;

// A null node counts as a missing attribute, so callers can pass the result of first_node
// unchecked. The returned text belongs to the parsed document and must not be used after it.
const char* AttributeText(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

int IntOf(const XmlNode* node, const char* name)
{
    int value = 0;
    const char* text = AttributeText(node, name);
    if (text != nullptr)
        Core::ScanInt(text, value);
    return value;
}

// The fallback covers only a missing node or attribute. Text that ScanFloat rejects gives 0,
// whatever the scan left in value.
float FloatOf(const XmlNode* node, const char* name, float fallback)
{
    float value = 0.0f;
    const char* text = AttributeText(node, name);
    if (text == nullptr)
        return fallback;
    return Core::ScanFloat(text, value) ? value : 0.0f;
}

} // namespace

// Finds the "Bubble" element before it changes any member: when the file cannot be read or parsed,
// or lacks that element, the settings and pictures of an earlier load stay as they were.
void CustomerBubble::LoadSettings()
{
    std::vector<char> bytes;
    bool found = false;
    // rapidxml parses in place, so names and values point into bytes. The buffer is declared
    // before the document and therefore outlives it.
    rapidxml::xml_document<char> document;
    const XmlNode* bubble = nullptr;
    if (ReadBoundedXmlText(kBubbleFile, bytes, kMaxBubbleFileSize, kMaxBubbleFileDepth, found)) {
        try {
            document.parse<0>(bytes.data());
            const XmlNode* root = document.first_node();
            bubble = root ? root->first_node("Bubble") : nullptr;
        } catch (const rapidxml::parse_error& e) {
            appLog.WriteError("CustomerBubble", std::string(kBubbleFile) + ": Error while parsing XML-file: " +
                                                    e.what());
        }
    }
    if (bubble == nullptr) {
        appLog.WriteError("CustomerBubble", std::string(kBubbleFile) +
                                                " is missing or has no \"Bubble\"; the bubbles are not drawn");
        return;
    }
    speed = FloatOf(bubble, "move_scale", 1.0f);
    showTime = 3.0f;
    t = 0.0f;
    // Without this a second load would add its keys to those of the first.
    sizeCurve.Clear();
    for (const XmlNode* key = bubble->first_node("spline_size"); key; key = key->next_sibling("spline_size"))
        sizeCurve.addKey(FloatOf(key, "value", 0.0f));
    if (sizeCurve.keyCount() > 1)
        sizeCurve.CalculateGradient(false);
    frame = Core::resourceManager.GetTexture("#Match3RamkaDialog");
    inner = Core::resourceManager.GetTexture("#Match3InRamkaDialog");
    tail = Core::resourceManager.GetTexture("#Match3RamkaDialog2");
    const XmlNode* insets = bubble->first_node("frame_inner");
    insetTop = IntOf(insets, "top");
    insetBottom = IntOf(insets, "bottom");
    insetRight = IntOf(insets, "right");
    insetLeft = IntOf(insets, "left");
    textId = "WelcomeText";
    text = Core::GetTextTable().GetText(textId);
}

// No keys give size 0 and a single key a constant size, because LoadSettings computes gradients
// only from two keys on. Clamping x lets callers pass a time slightly past the end of the phase.
float CustomerBubble::CurveAt(float x) const
{
    if (sizeCurve.keyCount() == 0)
        return 0.0f;
    if (sizeCurve.keyCount() == 1)
        return sizeCurve.keys.front().value;
    return sizeCurve.getGlobalFrame(std::min(1.0f, std::max(0.0f, x)));
}

void CustomerBubble::Set(const Message& message)
{
    if (message.is("SetCustumerBubble")) {
        t = 0.0f;
        // A new text restarts the bubble from whatever phase it is in. A bubble replaced while it
        // is hiding sends no "OnHideBubble" for its old text.
        state = Appearing;
        customerName = message.getData();
        // Cleared first, so that a message without a string "text_id" does not keep the former id.
        // The pointer form of boost::get answers null for another type instead of throwing.
        textId.clear();
        const auto& values = message.getVariables().values();
        auto found = values.find("text_id");
        if (found != values.end())
            if (const std::string* id = boost::get<std::string>(&found->second))
                textId = *id;
        text = Core::GetTextTable().GetText(textId);
        showTime = GetTextShowTime(text);
        switchProgress = 0.0f;
        switching = false;
    } else if (message.is("Hide")) {
        // A Hide that arrives while the bubble is already hiding is ignored; it would otherwise
        // restart t and put off the report.
        if (state == Appearing || state == Shown) {
            state = Hiding;
            t = 0.0f;
        }
    }
}

// The phases share t, so each change of phase sets it back to 0. Appearing and Hiding advance it
// by dt * speed until it passes 1, while Shown adds plain dt until showTime: a speed of 2 halves
// the way in but leaves the reading time alone.
void CustomerBubble::Update(float dt)
{
    if (switching && switchProgress < 1.0f)
        switchProgress = std::min(1.0f, switchProgress + dt);
    switch (state) {
    case Appearing:
        scale = CurveAt(t);
        // Opaque after a sixth of the phase: t = 0.1 gives 0.6, and t = 0.2 is capped at 1.
        alpha = std::min(1.0f, 6.0f * t);
        t += dt * speed;
        if (t > 1.0f) {
            state = Shown;
            t = 0.0f;
        }
        break;
    case Shown:
        alpha = 1.0f;
        // Appearing takes its scale before advancing t, so its last frame can stop short of the
        // curve's end. This settles the size there.
        scale = CurveAt(1.0f);
        t += dt;
        if (t > showTime)
            Set(Message("Hide"));
        break;
    case Hiding:
        t += dt * speed;
        if (t > 1.0f) {
            t = 0.0f;
            state = Hidden;
            // Built while textId still holds the id of the hidden text; the id is cleared only
            // after the report.
            Message hidden("OnHideBubble", textId);
            hidden.getVariables().setString("customer", customerName);
            if (report)
                report(hidden);
            textId.clear();
        }
        break;
    default:
        break;
    }
}

// Draws the bound texture as a 3 by 3 grid around a w by h middle. The corners keep the inset
// sizes and only the cells between them stretch. With side insets of 20 and w = 100 the columns
// start at 0, 20 and 120 and end at 140, while the texture is cut at 20/210 and 190/210. Row 0
// uses the bottom inset.
void CustomerBubble::DrawFrame(float w, float h)
{
    const float l = float(insetLeft), r = float(insetRight), b = float(insetBottom), top = float(insetTop);
    const float xs[4] = {0.0f, l, l + w, l + w + r};
    const float ys[4] = {0.0f, b, b + h, b + h + top};
    const float us[4] = {0.0f, l / kFrameWidth, (kFrameWidth - r) / kFrameWidth, 1.0f};
    const float vs[4] = {0.0f, b / kFrameHeight, (kFrameHeight - top) / kFrameHeight, 1.0f};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            DrawFloatRectUV(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row], us[column],
                            us[column + 1], vs[row], vs[row + 1]);
}

float CustomerBubble::FrameWidth() const
{
    const TextSize size = text ? text->GetSize() : TextSize();
    return float(size.width) + float(insetLeft + insetRight);
}

float CustomerBubble::SwitchShare() const { return std::min(1.0f, std::max(0.0f, switchProgress)); }

// How far the frame extends left of the bubble's origin, matching the translations in Draw. For a
// frame 200 wide at scale 1 it is 200 at share 0, 70 at share 0.5 and -60 at share 1, where the
// whole frame lies right of the origin.
float CustomerBubble::LeftReach() const
{
    const float p = SwitchShare();
    return scale * (FrameWidth() * (1.0f - p) - 60.0f * p);
}

float CustomerBubble::RightReach() const { return scale * SwitchShare() * (60.0f + FrameWidth()); }

void CustomerBubble::Draw()
{
    // Without its settings the bubble runs its phases unseen.
    if (state == Hidden || frame == nullptr || inner == nullptr || tail == nullptr)
        return;
    const TextSize size = text ? text->GetSize() : TextSize();
    const float w = float(size.width), h = float(size.height);
    const float x = FrameWidth();
    const float p = SwitchShare();

    renderDevice.PushMatrix();
    PushAlpha(alpha);
    // Scaling comes before the translations, so the offsets shrink with the picture. That is why
    // both reach methods multiply by scale.
    renderDevice.Scale(scale, scale, 1.0f);
    renderDevice.Translate(Vector3(60.0f * p, 0.0f, 0.0f));
    renderDevice.Translate(Vector3(-x * (1.0f - p), 0.0f, 0.0f));

    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0.0f, 13.0f, 0.0f));
    frame->Bind();
    DrawFrame(w, h);
    renderDevice.PopMatrix();

    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x * (1.0f - p), 0.0f, 0.0f));
    // The shift before this puts the tail 60 * p from the origin, whatever the frame's width. The
    // factor runs from -1 to 1, so the tail is mirrored at share 0, has no width halfway and is
    // unmirrored at share 1.
    renderDevice.Scale(2.0f * p - 1.0f, 1.0f, 1.0f);
    tail->Draw(IPoint(7, 0));
    renderDevice.PopMatrix();

    // Drawn after the tail, so the inner picture covers the tail where they overlap. It repeats
    // the frame's offset and grid to line up with it.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0.0f, 13.0f, 0.0f));
    inner->Bind();
    DrawFrame(w, h);
    if (text != nullptr) {
        renderDevice.Translate(Vector3(float(insetLeft) + w / 2.0f, float(insetBottom) + h / 2.0f, 0.0f));
        text->Draw(0.0f, 0.0f);
    }
    renderDevice.PopMatrix();

    PopAlpha();
    renderDevice.PopMatrix();
}
