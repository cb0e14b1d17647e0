/*
 * Shows a picture with a mesh over it and lets the mouse edit that mesh. Node positions are kept
 * in texels: ToViewPoint takes a mouse point out of the zoomed view, and ToScreen takes a texel
 * into it. MouseDown records what was pressed, MouseMove and MouseUp act on that record, and
 * Update counts the holding time that tells a click from a drag. Focus changes and picks are sent
 * to the editor widget of the same layer, and commands come back through AcceptMessage.
 */
#include "trophies/MorphingGrid.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const int kMargin = 20;
const int kPickMargin = 3;
const float kDragTime = 0.2f;
const float kLabelTime = 0.8f;
const float kWheelStep = 0.05f;
// Compared with a cross product, which is twice a triangle's area, so a drag may not shrink a
// triangle below 0.9 square texels.
const float kMinDoubledArea = 1.8f;
const float kTolerance = 0.0001f;

float Clamp(float low, float high, float value) { return value < low ? low : (value > high ? high : value); }

} // namespace

MorphingGrid::MorphingGrid(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    if (element) {
        if (TiXmlElement* rect = element->FirstChildElement("clientrect"))
            clientRect = IRect(rect);
    }
    // The client area without its margin stands in as the picture size until a texture is set, so
    // clientRect has to be read first. The corners are added after the last resize and so belong
    // to the final size.
    Resize(clientRect.width - kMargin, clientRect.height - kMargin);
    if (!laidOut) {
        // Nothing fits: a one-texel grid keeps the mesh arithmetic sound.
        width = height = 1;
        viewRect = clientRect;
    }
    if (element) {
        if (TiXmlElement* background = element->FirstChildElement("background")) {
            if (const char* texture = background->Attribute("texture"))
                SetTexture(texture);
        }
    }
    AddCorners();
    mode = Viewing;
    selected = -1;
}

MorphingGrid::~MorphingGrid() {}

const char* MorphingGrid::ModeName(int mode)
{
    static const char* const kNames[] = {"adding nodes", "removing nodes", "adding edges",
                                         "erasing edges", "moving nodes", "viewing"};
    return mode >= 0 && mode <= Viewing ? kNames[mode] : "";
}

// `selected` means the first end of an edge in one mode and the node for the wheel in another, so
// it does not survive a change.
void MorphingGrid::SetMode(int newMode)
{
    mode = newMode;
    selected = -1;
}

void MorphingGrid::Resize(int w, int h)
{
    if (w <= 0 || h <= 0 || clientRect.width <= kMargin || clientRect.height <= kMargin) {
        appLog.LogError("MorphingGrid \"" + _name + "\": no layout for an image of " + std::to_string(w) + " x " +
                        std::to_string(h) + " in a client area of " + std::to_string(clientRect.width) + " x " +
                        std::to_string(clientRect.height));
        return;
    }
    // The smaller ratio makes the whole picture fit. A client area of 420 x 320 and an 800 x 400
    // picture give min(400/800, 300/400) = 0.5, a view of 400 x 200 and offsets of 10 and 60.
    scale = std::min(float(clientRect.width - kMargin) / float(w), float(clientRect.height - kMargin) / float(h));
    viewRect.width = int(float(w) * scale);
    viewRect.height = int(float(h) * scale);
    viewRect.x = clientRect.x + (clientRect.width - viewRect.width) / 2;
    viewRect.y = clientRect.y + (clientRect.height - viewRect.height) / 2;
    if (!laidOut) {
        laidOut = true;
        width = w;
        height = h;
        return;
    }
    // The old size is kept because the nodes scale by new over old: x = 100 at width 200 becomes
    // 200 at width 400. The first layout has no old size and returns above.
    const int oldWidth = width, oldHeight = height;
    width = w;
    height = h;
    for (Node& node : nodes) {
        node.position.x = Clamp(0.0f, float(w - 1), node.position.x * float(w) / float(oldWidth));
        node.position.y = Clamp(0.0f, float(h - 1), node.position.y * float(h) / float(oldHeight));
        SnapToCorners(node);
    }
}

void MorphingGrid::SetTexture(const std::string& name)
{
    textureName = name;
    texture = Core::resourceManager.GetTexture(name, true);
    int w = 0, h = 0;
    uScale = vScale = 1.0f;
    if (texture) {
        w = texture->GetBitmapRect().width;
        h = texture->GetBitmapRect().height;
        const IRect full = texture->GetTextureRect();
        if (full.width > 0 && full.height > 0) {
            uScale = float(w) / float(full.width);
            vScale = float(h) / float(full.height);
        }
    }
    centre = FPoint(0.5f, 0.5f);
    zoom = 1.0f;
    Resize(w, h);
}

// Gives the place the point would have with the whole picture in view. `zoom` is the visible
// share, so smaller means closer. With a view at x 10 of width 400, zoom 0.5 and centre 0.5,
// screen x 310 becomes 10 + 100 * 0.5 + 200 = 260.
FPoint MorphingGrid::ToViewPoint(const IPoint& s) const
{
    const float x = float(viewRect.x) + (float(s.x) - float(viewRect.width) / 2.0f - float(viewRect.x)) * zoom +
                    float(viewRect.width) * centre.x;
    const float y = float(viewRect.y) + (float(s.y) - float(viewRect.height) / 2.0f - float(viewRect.y)) * zoom +
                    float(viewRect.height) * centre.y;
    return FPoint(x, y);
}

// The added 0.5 puts a node in the middle of its texel. Unzoomed, with the view at x 10 and scale
// 2, texel 49 lands on 10 + 2 * 49.5 = 109.
FPoint MorphingGrid::ToScreen(const Vector3& p) const
{
    const float x = float(viewRect.x) +
                    scale * ((p.x + 0.5f - centre.x * float(width)) / zoom + float(width) / 2.0f);
    const float y = float(viewRect.y) +
                    scale * ((p.y + 0.5f - centre.y * float(height)) / zoom + float(height) / 2.0f);
    return FPoint(x, y);
}

void MorphingGrid::Zoom(float factor)
{
    // A changed view would make the same mouse point map elsewhere, so pressPoint and pressTexel
    // would no longer match it during a press.
    if (pressed)
        return;
    const float z = zoom * factor;
    if (z > 0.1f) {
        zoom = z;
        ClampView();
    }
}

void MorphingGrid::Pan(float du, float dv)
{
    if (pressed)
        return;
    // Multiplying by `zoom` makes the step a share of what is visible: 0.2 at zoom 0.5 moves by
    // 0.1 of the picture.
    centre.x += du * zoom;
    centre.y += dv * zoom;
    ClampView();
}

void MorphingGrid::ClampView()
{
    // Snapping to exactly 1 absorbs the rounding of repeated zoom steps, and Draw compares `zoom`
    // with 1.0f to decide on clipping.
    if (zoom > 0.9999f) {
        zoom = 1.0f;
        centre = FPoint(0.5f, 0.5f);
        return;
    }
    float* axes[2] = {&centre.x, &centre.y};
    for (float* c : axes) {
        // Slides the visible window back into 0..1: zoom 0.5 at centre 0.9 reaches 1.15, so the
        // centre becomes 0.75. The window is narrower than 1 here, so at most one end sticks out.
        const float low = *c - zoom / 2.0f, high = *c + zoom / 2.0f;
        if (low < 0.0f)
            *c -= low;
        else if (high > 1.0f)
            *c -= high - 1.0f;
    }
}

void MorphingGrid::SendToEditor(const Message& message)
{
    Core::GUIManager& layers = Core::guiManager();
    if (getLayerName().empty() || !layers.HasLayer(getLayerName()))
        return;
    if (Layer* layer = layers.getLayer(getLayerName()))
        if (GUI::Widget* editor = layer->getWidget("MorphingEditor"))
            editor->AcceptMessage(message);
}

void MorphingGrid::SetFocus(bool focus)
{
    // Set before the message goes out, because the editor asks this grid for its focus while
    // handling it.
    focused = focus;
    SendToEditor(Message("focus changed", _name));
}

bool MorphingGrid::MouseDown(const IPoint& point)
{
    pressed = moved = false;
    if (point.x < clientRect.x || point.x >= clientRect.x + clientRect.width || point.y < clientRect.y ||
        point.y >= clientRect.y + clientRect.height)
        return false;
    if (!focused) {
        SetFocus(true);
        return true;
    }
    IRect grown = viewRect;
    grown.Inflate(kPickMargin);
    pressed = mode != Viewing && point.x >= grown.x && point.x <= grown.x + grown.width && point.y >= grown.y &&
              point.y <= grown.y + grown.height;
    if (!pressed)
        return true;
    pressPoint = ToViewPoint(point);
    holdTime = 0.0f;
    // Reverses ToScreen for the unzoomed view: with the view at x 10 and scale 2, point 109 gives
    // (109 - 1 - 10) / 2 = 49. Clamping pulls presses in the pick margin onto the picture.
    pressTexel.x = (Clamp(float(viewRect.x), float(viewRect.x + viewRect.width - 1), pressPoint.x - scale / 2.0f) -
                    float(viewRect.x)) /
                   scale;
    pressTexel.y = (Clamp(float(viewRect.y), float(viewRect.y + viewRect.height - 1), pressPoint.y - scale / 2.0f) -
                    float(viewRect.y)) /
                   scale;
    // The square of 3 view units expressed in texels: at scale 2 it is 2.25, a reach of 1.5
    // texels.
    picked = FindNode(pressTexel, 9.0f / (scale * scale));
    links.clear();
    if (picked >= 0) {
        SendToEditor(Message("node click", picked));
        pickedCopy = nodes[std::size_t(picked)];
        std::vector<int> neighbours;
        for (const Edge& e : edges) {
            if (e.a == picked)
                neighbours.push_back(e.b);
            else if (e.b == picked)
                neighbours.push_back(e.a);
        }
        std::sort(neighbours.begin(), neighbours.end());
        const FPoint P = At(picked);
        // Two neighbours that are joined to each other form a triangle with the picked node. The
        // sign of its cross product is stored now, so that MouseMove can tell when a drag would
        // turn the triangle over.
        for (std::size_t i = 0; i < neighbours.size(); ++i) {
            for (std::size_t j = i + 1; j < neighbours.size(); ++j) {
                const int n1 = neighbours[i], n2 = neighbours[j];
                if (!HasEdge(n1, n2))
                    continue;
                const FPoint N1 = At(n1), N2 = At(n2);
                const double c = double(N1.x - P.x) * (N2.y - P.y) - double(N1.y - P.y) * (N2.x - P.x);
                links.push_back(Link{n1, n2, c > 0.0});
            }
        }
    }
    return true;
}

void MorphingGrid::MouseMove(const IPoint& point)
{
    if (!pressed || mode != MovingNodes || picked < 0 || picked >= int(nodes.size()))
        return;
    const FPoint mapped = ToViewPoint(point);
    if (mapped == pressPoint || !(holdTime > kDragTime))
        return;
    moved = true;
    Vector3 candidate;
    // Adds the pointer's travel to the starting position, so the node does not jump to the
    // pointer. With the numbers above, a node at 50 and a pointer moved from 109 to 119 give 50 +
    // 54.5 - 49 - 0.5 = 55.
    candidate.x = pickedCopy.position.x + (mapped.x - float(viewRect.x)) / scale - pressTexel.x - 0.5f;
    candidate.y = pickedCopy.position.y + (mapped.y - float(viewRect.y)) / scale - pressTexel.y - 0.5f;
    candidate.x = Clamp(0.0f, float(width - 1), candidate.x);
    candidate.y = Clamp(0.0f, float(height - 1), candidate.y);
    // One failing triangle rejects the whole step, and the node stays at its last accepted place.
    // Neighbours at (0,0) and (10,0) with a candidate at (5,0.1) give 1.0, which is below 1.8.
    for (const Link& link : links) {
        const FPoint N1 = At(link.n1), N2 = At(link.n2);
        const double c = double(N1.x - candidate.x) * (N2.y - candidate.y) -
                         double(N1.y - candidate.y) * (N2.x - candidate.x);
        if (!(std::fabs(c) >= kMinDoubledArea) || (c > 0.0) != link.positive)
            return; // the move would fold or flatten a triangle
    }
    nodes[std::size_t(picked)].position = candidate;
}

void MorphingGrid::MouseUp(const IPoint& point)
{
    if (!pressed)
        return;
    pressed = moved = false;
    SendToEditor(Message("node click", -1));
    // A quick release counts as a click even if the pointer moved, and so does a long hold that
    // ends exactly where it began.
    const bool click = ToViewPoint(point) == pressPoint || holdTime <= kDragTime;
    if (!click)
        return;
    switch (mode) {
    case AddingNodes:
        if (picked < 0) {
            Node node;
            node.position = Vector3(pressTexel.x, pressTexel.y, 0.0f);
            AddNode(node);
        }
        break;
    case RemovingNodes:
        if (picked >= 0)
            RemoveNode(picked);
        break;
    case AddingEdges:
    case ErasingEdges:
        if (picked >= 0) {
            // The first click picks the starting node. It is not changed here afterwards, so
            // further clicks can join or separate several nodes from the same start.
            if (selected >= 0) {
                if (mode == AddingEdges)
                    AddEdge(selected, picked);
                else
                    RemoveEdge(selected, picked);
            } else {
                selected = picked;
            }
        }
        break;
    case MovingNodes:
        // A click beside the nodes stores -1 and so deselects. The label timer starts as expired,
        // and the wheel sets it back to show the label.
        selected = picked;
        labelTime = kLabelTime;
        break;
    default:
        break;
    }
}

void MorphingGrid::MouseWheel(int steps)
{
    if (!focused || mode != MovingNodes || selected < 0 || selected >= int(nodes.size()))
        return;
    labelTime = 0.0f;
    Node& node = nodes[std::size_t(selected)];
    float& value = Core::IsControlDown() ? node.q : node.p;
    value += float(steps) * kWheelStep;
    // Steps of 0.05 up and down can leave a tiny remainder. It is cut to 0 because the editor and
    // Draw compare p and q with exactly 0.
    if (std::fabs(value) < kTolerance)
        value = 0.0f;
}

void MorphingGrid::Update(float dt)
{
    if (pressed)
        holdTime += dt;
    if (mode == MovingNodes && selected >= 0 && labelTime < kLabelTime)
        labelTime += dt;
}

void MorphingGrid::AcceptMessage(const Message& message)
{
    static const char* const kModes[] = {"add nodes", "del nodes", "connect nodes", "disconnect nodes",
                                         "move nodes"};
    for (int m = 0; m < 5; ++m) {
        // The position in kModes is the mode number, in the same order as in ModeName. Viewing
        // cannot be reached by a message.
        if (message.is(kModes[m])) {
            SetMode(m);
            return;
        }
    }
    if (message.is("auto edges"))
        AutoEdges();
    else if (message.is("change texture"))
        SetTexture(message.getData());
    else if (message.is("node click"))
    {
        const int n = message.getIntegerParam();
        // The index comes from the other grid, which may hold more nodes than this one; one that
        // does not fit clears the highlight.
        highlighted = n >= 0 && n < int(nodes.size()) ? n : -1;
    }
    else if (message.is("zoom in"))
        Zoom(0.8f);
    else if (message.is("zoom out"))
        Zoom(1.25f);
    else if (message.is("cliprect left"))
        Pan(-0.2f, 0.0f);
    else if (message.is("cliprect right"))
        Pan(0.2f, 0.0f);
    else if (message.is("cliprect down"))
        Pan(0.0f, -0.2f);
    else if (message.is("cliprect up"))
        Pan(0.0f, 0.2f);
}

namespace {

// "p: 0.25, q: -0.10" in the "C" locale.
std::string PathLabel(float p, float q)
{
    return "p: " + Core::FormatDouble("%.2f", double(p)) + ", q: " + Core::FormatDouble("%.2f", double(q));
}

} // namespace

void MorphingGrid::Draw()
{
    if (texture) {
        texture->Bind(0, 0);
        // The visible window in picture shares, scaled to the part of the texture the bitmap
        // fills: zoom 0.5 at centre 0.5 shows 0.25 to 0.75 of it.
        float u1 = (centre.x - zoom / 2.0f) * uScale, v1 = (centre.y - zoom / 2.0f) * vScale;
        float u2 = (centre.x + zoom / 2.0f) * uScale, v2 = (centre.y + zoom / 2.0f) * vScale;
        texture->AdjustUV(u1, v1);
        texture->AdjustUV(u2, v2);
        DrawIRectUVOriented(viewRect, u1, u2, v1, v2, 0);
    }
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(focused ? 0xFF0000FFu : 0xFF808080u));
    DrawRectOutline(clientRect.x, clientRect.y, clientRect.width, clientRect.height);
    DrawRectOutline(viewRect.x, viewRect.y, viewRect.width, viewRect.height);
    // Zoomed in, nodes and edges can lie outside the view, so they are clipped to it with one unit
    // to spare for the frame. The flag also pairs the push with the pop.
    const bool clip = zoom != 1.0f;
    if (clip)
        renderDevice.PushClipRect(float(viewRect.x - 1), float(viewRect.y - 1), float(viewRect.width + 2),
                                  float(viewRect.height + 2), 0x01010101u);
    const int count = int(nodes.size());
    for (const Edge& e : edges) {
        if (e.a < 0 || e.b < 0 || e.a >= count || e.b >= count)
            continue;
        const FPoint a = ToScreen(nodes[std::size_t(e.a)].position), b = ToScreen(nodes[std::size_t(e.b)].position);
        DrawLine(a.x, a.y, b.x, b.y);
    }
    PopColor();
    for (int i = 0; i < count; ++i) {
        const Node& node = nodes[std::size_t(i)];
        const FPoint s = ToScreen(node.position);
        // Moves the centre to a half position so that the 4 x 4 square keeps its shape: 109.2
        // becomes round(109.7) - 0.5 = 109.5.
        const float x = std::round(s.x + 0.5f) - 0.5f, y = std::round(s.y + 0.5f) - 0.5f;
        const uint32_t colour = i == selected ? 0xFF0000FFu : (valid ? nodeColor : 0xFFFF0000u);
        PushColor(Color(colour));
        DrawSizedRect(x - 2.0f, y - 2.0f, 4.0f, 4.0f);
        PopColor();
        std::string label;
        // A pressed node shows its index until a drag starts; otherwise the selected node shows p
        // and q for a moment after the wheel has turned.
        if (pressed && !moved && i == picked) {
            label = "i: " + std::to_string(i);
            if (node.p != 0.0f || node.q != 0.0f)
                label += ", " + PathLabel(node.p, node.q);
        } else if (mode == MovingNodes && i == selected && labelTime < kLabelTime) {
            label = PathLabel(node.p, node.q);
        }
        if (!label.empty()) {
            Render::TextureUploader::SetTexturing(true);
            PushColor(Color(nodeColor));
            SetCurrentFont("arial");
            PrintTextAt(s.x + 1.0f, s.y + 1.0f, label, 1.0f, 0, false);
            PopColor();
            Render::TextureUploader::SetTexturing(false);
        }
        if (i == highlighted) {
            PushColor(Color(0xFFFF00F6u));
            const float hx = std::round(s.x + 0.5f) - 2.0f - 2.5f, hy = std::round(s.y + 0.5f) - 2.0f - 2.5f;
            DrawRectOutline(int(hx), int(hy), 7, 7);
            PopColor();
        }
    }
    if (clip)
        renderDevice.PopClipRect();
    Render::TextureUploader::SetTexturing(true);
    const int right = clientRect.x + clientRect.width - 110;
    const int top = clientRect.y + clientRect.height;
    SetCurrentFont("arial_green");
    PrintText(right, top + 21, "Mode: ", 1.0f, 0, false);
    PrintText(right, top + 3, ModeName(mode), 1.0f, 0, false);
    SetCurrentFont("arial");
    const int middle = clientRect.x + clientRect.width / 2;
    PrintText(middle, clientRect.y - 22, "nodes: " + std::to_string(nodes.size()), 1.0f, 2, false);
    PrintText(middle, clientRect.y - 38, "edges: " + std::to_string(edges.size()), 1.0f, 2, false);
}

GUI::Widget* CreateMorphingGrid(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<MorphingGrid>(element);
}
