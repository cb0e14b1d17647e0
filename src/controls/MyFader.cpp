/*
 * Covers the screen with a black surround, a shrinking or growing square hole and a black veil. A
 * message picks the direction and restarts the clock, Update advances it, and Draw derives both
 * the hole size and the veil from that one elapsed time.
 */
#include "controls/MyFader.h"

#include "controls/WideScreen.h"

#include "core/IResourceManager.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <cmath>

namespace {

// The full-width rectangles start at -208 and are 1440 wide, 208 + 1024 + 208, so they end at
// 1232.
const int kSideWidth = 208;

const float kPi = 3.14159265358979f;

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// a for t <= 0, b for t >= 1, else a + t (b - a) cut towards zero.
int Lerp(int a, int b, float t)
{
    // Written as a negated test so that a NaN also returns a.
    if (!(t > 0.0f))
        return a;
    if (t >= 1.0f)
        return b;
    return a + static_cast<int>(t * static_cast<float>(b - a));
}

float Lerp(float a, float b, float t)
{
    if (!(t > 0.0f))
        return a;
    if (t >= 1.0f)
        return b;
    return a + t * (b - a);
}

} // namespace

MyFader::MyFader(const std::string& name, TiXmlElement*) : GUI::Widget(name)
{
    shade = Core::resourceManager.GetTexture("FaderShade", true);
}

void MyFader::AcceptMessage(const Message& message)
{
    if (message.is("Fade_In"))
        mode = Closing;
    else if (message.is("Fade_Out"))
        mode = Opening;
    else
        return;
    finished = false;
    elapsed = 0.0f;
}

void MyFader::Update(float dt)
{
    if (mode == Idle)
        return;
    elapsed += dt;
    // The mode is kept after the end, so the last look stays on display until another message
    // arrives.
    if (elapsed > kDuration) {
        elapsed = kDuration;
        finished = true;
    }
}

// Closing starts fast and slows down, opening does the reverse. Halfway through, closing gives
// 1500 - 1060 = 440 and opening gives 0.293 * 1500, cut to 439.
int MyFader::HoleHalfSize() const
{
    const float u = elapsed / kDuration;
    if (mode == Closing)
        return Lerp(kOpenSize, 0, std::sin(Clamp01(u) * kPi / 2.0f));
    if (mode == Opening)
        return Lerp(0, kOpenSize, 1.0f + std::sin(Lerp(3.0f * kPi / 2.0f, kPi, u)));
    return 0;
}

float MyFader::VeilAlpha() const
{
    const float u = elapsed / kDuration;
    if (mode == Closing)
        return Clamp01(1.5f * u);
    if (mode == Opening)
        return 1.0f - Clamp01(1.5f * u);
    return 0.0f;
}

void MyFader::Draw()
{
    const int h = HoleHalfSize();
    const float veil = VeilAlpha();
    const int width = renderDevice.GetScreenWidth();
    const int height = renderDevice.GetScreenHeight();
    const int cx = width / 2;
    const int cy = height / 2;
    BeginWideScreenDraw();
    if (shade) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(static_cast<float>(cx), static_cast<float>(cy), 0.0f));
        shade->Bind();
        DrawRectUV(-h, -h, 2 * h, 2 * h, 0.0f, 1.0f, 0.0f, 1.0f);
        renderDevice.PopMatrix();
    }
    // The black surround of the hole, reaching the side bars of a wide
    // screen (208 units each side of the 4:3 area).
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 255));
    // With a width of 1024, cx = 512 and h = 100, the left piece covers -208 to 412 and the right
    // one 612 to 1232.
    DrawIRect(IRect(-kSideWidth, 0, cx - h + kSideWidth, 768));
    DrawIRect(IRect(cx + h, 0, width + kSideWidth - cx - h, 768));
    DrawIRect(IRect(-kSideWidth, 0, 1440, cy - h));
    DrawIRect(IRect(-kSideWidth, cy + h, 1440, height - cy - h));
    PushAlpha(veil);
    DrawIRect(IRect(-kSideWidth, 0, 1440, 768));
    PopAlpha();
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    EndWideScreenDraw();
}

GUI::Widget* CreateMyFader(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<MyFader>(element);
}
