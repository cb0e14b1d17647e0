/*
 * Covers a change of scene with a still picture of the screen: the functions at the end draw the
 * screen into one render target, and the widget shows that target in a manner chosen by its state.
 * Messages set the state, which is static and so shared by the widgets, while the widget's alpha
 * gives the progress within it. A snapshot must be taken before anything shows, since Draw and
 * DrawPanel return when there is no valid target.
 */
#include "ranch/GardenFade.h"

#include "base/ColorUtils.h"
#include "base/GameInfo.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Spline.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <algorithm>
#include <memory>

int GardenFade::state = GardenFade::Idle;

namespace {

const int kScreenWidth = 1024, kScreenHeight = 768;

// Made by the first snapshot, freed by "ReleaseResource"; main thread only.
std::unique_ptr<RenderTargetHolder> snapshot;
// Kept apart from the pointer because the holder can exist with no picture in it, as after a
// failed BeginRender.
bool snapshotTaken = false;

// Asks the holder each time, so the cover disappears once the target is no longer valid. The
// pointer is borrowed.
Render::Target* SnapshotTarget()
{
    return snapshotTaken && snapshot && snapshot->IsValid() ? snapshot->target : nullptr;
}

float LerpF(float a, float b, float t) { return a + (b - a) * t; }

uint32_t White(int alpha) { return Color(255, 255, 255, uint8_t(std::max(0, std::min(255, alpha)))).ToARGB(); }

// A quad with its corners lower left, lower right, upper left, upper right.
// The corner colours are the picture's own: the widget's alpha is read into
// them, not laid over them.
struct Corner
{
    float x, y;
    uint32_t colour;
};

void Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, float u1, float u2, float v1, float v2)
{
    renderDevice.DrawQuad(Vector3(a.x, a.y, 0.0f), Vector3(b.x, b.y, 0.0f), Vector3(c.x, c.y, 0.0f),
                          Vector3(d.x, d.y, 0.0f), a.colour, b.colour, c.colour, d.colour, u1, u2, v1, v2);
}

// The whole snapshot at (0, 0), opaque.
void DrawWhole(Render::Target* t)
{
    Render::BindTarget(0, t, 0);
    const float u = float(t->width) / float(t->textureWidth), v = float(t->height) / float(t->textureHeight);
    const uint32_t c = White(255);
    Quad({0.0f, 0.0f, c}, {float(t->width), 0.0f, c}, {0.0f, float(t->height), c},
         {float(t->width), float(t->height), c}, 0.0f, u, 0.0f, v);
}

} // namespace

GardenFade::GardenFade(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    state = Idle;
    panel = Core::resourceManager.GetTexture("#GreenLoadPanel");
}

GardenFade::~GardenFade() = default;

float GardenFade::Fraction() const { return std::max(0.0f, std::min(1.0f, float(_color.alpha) / 255.0f)); }

void GardenFade::AcceptMessage(const Message& message)
{
    if (message.is("UPLOADING")) {
        state = Uploading;
        gameInfo.LoadGardenState();
    } else if (message.is("Init")) {
        state = Init;
    } else if (message.is("Finishing")) {
        state = Finishing;
    } else if (message.is("ReleaseResource")) {
        state = Idle;
        ReleaseGardenFadeSnapshot();
    }
}

// In the first half of f the picture grows out of the lower left corner with its three far corners
// clear; in the second it is full size and those corners turn opaque. f = 0.25 gives half the
// width and height, f = 0.75 the full size with the far corners at alpha 127. The target is not
// tested here, so Draw must have found one first.
void GardenFade::DrawGrowing(float f)
{
    Render::Target* t = SnapshotTarget();
    float k = 2.0f * f;
    int far = 0;
    if (k > 1.0f) {
        far = int((k - 1.0f) * 255.0f);
        k = 1.0f;
    }
    const float w = k * float(t->width), h = k * float(t->height);
    Render::BindTarget(0, t, 0);
    const uint32_t near = White(255), rest = White(far);
    Quad({0.0f, 0.0f, near}, {w, 0.0f, rest}, {0.0f, h, rest}, {w, h, rest}, 0.0f, w / float(t->textureWidth), 0.0f,
         h / float(t->textureHeight));
}

// Draws a three by three grid whose middle cell is the window. As f falls from 0.5 to 0 the window
// spreads from the centre to the screen's edges. Like DrawGrowing, it relies on the check in Draw.
void GardenFade::DrawOpening(float f)
{
    Render::Target* t = SnapshotTarget();
    // Stays at 1 up to f = 1/3, then falls evenly to 0 at f = 1; f = 2/3 gives 0.5.
    const float s = 1.5f * f > 0.5f ? 1.5f - 1.5f * f : 1.0f;
    const float zoom = LerpF(1.0f, 1.05f, ease(s, 0.2f, 0.2f));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(400.0f, 300.0f, 0.0f));
    renderDevice.ScaleUniform(zoom);
    renderDevice.Translate(Vector3(-400.0f, -300.0f, 0.0f));
    const float q = f < 0.5f ? 2.0f * f : 1.0f;
    if (q >= 1.0f) {
        DrawWhole(t);
    } else {
        const Color opaque(255, 255, 255, 255), clear(255, 255, 255, 0);
        // The window's corners are clear up to q = 0.7 and turn opaque towards q = 1, which joins
        // smoothly with DrawWhole. The outer corners are clear at q = 0 and opaque from 0.4.
        const Color inner = q > 0.7f ? InterpolateColor(opaque, clear, (1.0f - q) / 0.3f) : clear;
        const Color outer = q < 0.4f ? InterpolateColor(opaque, clear, (0.4f - q) / 0.4f) : opaque;
        const float a = 1.0f - q;
        // At q = 0.5 the inner lines stand at 256 and 768 across, 192 and 576 up.
        const float xs[4] = {0.0f, LerpF(512.0f, 0.0f, a), LerpF(512.0f, 1024.0f, a), 1024.0f};
        const float ys[4] = {0.0f, LerpF(384.0f, 0.0f, a), LerpF(384.0f, 768.0f, a), 768.0f};
        // Texture coordinates follow the screen, scaled to the padded texture.
        const float us = float(t->width) / float(t->textureWidth) / 1024.0f;
        const float vs = float(t->height) / float(t->textureHeight) / 768.0f;
        const auto at = [&](int i, int j) {
            const bool in = i >= 1 && i <= 2 && j >= 1 && j <= 2;
            return Corner{xs[i], ys[j], (in ? inner : outer).ToARGB()};
        };
        Render::BindTarget(0, t, 0);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                Quad(at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1), xs[i] * us, xs[i + 1] * us, ys[j] * vs,
                     ys[j + 1] * vs);
    }
    renderDevice.PopMatrix();
}

void GardenFade::DrawPanel(float t)
{
    Render::Target* target = SnapshotTarget();
    if (state == Idle || !target)
        return;
    // Draw passes negative values until the slide is due: f = 0.5 in Init gives -1.5, which
    // becomes 0 and skips the panel.
    t = std::max(0.0f, std::min(1.0f, t));
    // While the ranch uploads the panel is all the screen shows.
    const bool ownScene = state == Uploading;
    if (ownScene) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        DrawWhole(target);
    }
    if (panel && t > 0.0f) {
        const TextureArea area = TextureAreaOf(panel);
        const int pw = int(area.imageWidth), ph = int(area.imageHeight);
        // Counted from the screen's top edge: centred 30 below it, sliding
        // down from 80 higher.
        const float lift = -LerpF(-80.0f, 0.0f, ease(t, 0.5f, 0.5f));
        const float x = float((kScreenWidth - pw) / 2);
        // For a panel 60 high, a lift of 80 puts the lower edge at 788, above the screen; with no
        // lift it rests at 708.
        const float y = float(kScreenHeight - 30 - ph / 2) + lift;
        const uint32_t c = White(int(t * 255.0f));
        panel->Bind(0, 0);
        Quad({x, y, c}, {x + float(pw), y, c}, {x, y + float(ph), c}, {x + float(pw), y + float(ph), c}, area.uv.xStart,
             area.uv.xEnd, area.uv.yStart, area.uv.yEnd);
    }
    if (ownScene) {
        renderDevice.End2D();
        renderDevice.EndScene();
    }
}

void GardenFade::Draw()
{
    if (state == Idle || !SnapshotTarget())
        return;
    const float f = Fraction();
    switch (state) {
    case Init:
        DrawGrowing(f);
        // The slide takes the last fifth of f, so f = 0.9 is halfway; in Finishing it takes the
        // last 0.4.
        DrawPanel((f - 0.8f) / 0.2f);
        break;
    case Uploading:
        DrawWhole(SnapshotTarget());
        DrawPanel((f - 0.8f) / 0.2f);
        break;
    case Finishing:
        DrawOpening(f);
        DrawPanel((f - 0.6f) / 0.4f);
        break;
    default: break;
    }
}

GUI::Widget* CreateGardenFade(TiXmlElement* element) { return GUI::CreateWidgetOf<GardenFade>(element); }

// ---- the snapshot ----------------------------------------------------------------------

bool DrawGardenFadeSnapshot(const std::function<void()>& draw)
{
    if (!snapshot)
        snapshot.reset(new RenderTargetHolder(kScreenWidth, kScreenHeight));
    snapshot->BeginRender(Color(0, 0, 0, 255));
    // The target can be judged only after BeginRender. On failure an earlier picture is given up
    // too.
    if (!snapshot->target) {
        appLog.WriteError("GardenFade", "no render target for the snapshot");
        snapshotTaken = false;
        return false;
    }
    // On a first take snapshotTaken is still false here, so a GardenFade among the drawn layers
    // stays out of the picture.
    draw();
    snapshot->EndRender();
    snapshotTaken = snapshot->IsValid();
    return snapshotTaken;
}

bool TakeGardenFadeSnapshot()
{
    return DrawGardenFadeSnapshot([] { Core::screen().Draw(); });
}

// May be called with nothing taken. Pointers from GardenFadeSnapshot must not be used afterwards.
void ReleaseGardenFadeSnapshot()
{
    if (snapshot)
        snapshot->Release();
    snapshot.reset();
    snapshotTaken = false;
}

RenderTargetHolder* GardenFadeSnapshot() { return snapshotTaken ? snapshot.get() : nullptr; }
