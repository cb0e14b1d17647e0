/*
 * Simulates and draws a swinging cloth. MouseMove turns movement across the cloth into swing
 * velocity, Update advances the swing, three waves and the load and writes the vertex mesh, and
 * Draw paints the shadow, the cords and the cloth from that state. Displacement is the one formula
 * behind both the mesh and the cord ends, which keeps them joined. Messages switch visibility and
 * occupation, and while the hammock is hidden or occupied Update leaves the motion as it stands.
 */
#include "ranch/Gamak.h"

#include "base/GameInfo.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const float kHalfPi = 1.57079633f;
// The body's offset from the position, and the mouse area's.
const float kBodyX = 80.0f, kBodyY = 114.0f;

Render::Texture* HammockTexture(const char* name) { return Core::resourceManager.GetTexture(name, true); }

} // namespace

bool HammockHangs()
{
    const std::string ranch = gameInfo.GetActiveRanchId();
    return !gameInfo.HistoryWasNotShow("Foto_Gamak") && (ranch.empty() || ranch == "0");
}

Gamak::Gamak(const GardenXmlNode* element, const std::string& /*name*/) : GardenStaticTexture(element, "Gamak")
{
    LoadTextures();
    shown = HammockHangs();
}

Gamak::Gamak(const std::string& objectName) : GardenStaticTexture(objectName)
{
    LoadTextures();
    x = -110.0f;
    y = -77.0f;
    shown = false;
}

void Gamak::LoadTextures()
{
    texture = HammockTexture("#Gamak");
    cordLeft = HammockTexture("#GamakCordLeft");
    cordRight = HammockTexture("#GamakCordRight");
    shadow = HammockTexture("#GamakShadow");
    branch = HammockTexture("#GamakVetka");
    mesh.assign(std::size_t(kColumns * kRows), Vector3(0.0f, 0.0f, 0.0f));
    // Without the body picture both sizes are 0, which HasBody reports before the cloth's size is
    // used as a divisor.
    W = texture ? texture->textureWidth : 0;
    H = texture ? texture->textureHeight : 0;
}

Vector3 Gamak::Displacement(float a, float b) const
{
    if (!HasBody())
        return Vector3(0.0f, 0.0f, 0.0f);
    const float k = static_cast<float>(H) / static_cast<float>(W);
    // f is 1 where a equals b and about 0 at the corners (0, 1) and (1, 0), where c is 0 too: the
    // cloth hangs from those two corners and swings most along the other diagonal. m runs from 0
    // at the first to 1 at the second and blends wave1 into wave2. With the waves at 0, swing 2, k
    // 0.5 and load 1, the middle (0.5, 0.5) moves by (2, 1).
    const float f = std::cos(kHalfPi * (a - b));
    const float m = (a + 1.0f - b) / 2.0f;
    const float h = m <= 0.0f ? wave1 : m >= 1.0f ? wave2 : wave1 + m * (wave2 - wave1);
    const float c = (a + b) / 2.0f - 0.5f;
    const float dx = f * (3.0f * h + 2.0f * wave3 + swing);
    const float dy = 3.0f * f * h * k + 5.0f * h * c - k * f * wave3 + f * k * swing + 3.0f * c * k * swing;
    return Vector3(dx * load, dy * load, 0.0f);
}

void Gamak::Update(float dt)
{
    if (!shown || occupied)
        return;
    if (!HasBody()) {
        if (!reportedSize) {
            reportedSize = true;
            appLog.WriteError("Gamak", "the hammock has no body picture #Gamak; it is not drawn");
        }
        return;
    }
    // A long frame counts as 0.3 seconds at most, which keeps the swing from leaping after a
    // stall.
    const float h = std::min(dt, 0.3f);
    // A damped spring: the velocity moves the swing, a constant friction of 3 per second works
    // against the velocity, and the pull back grows with the swing. From swing 1 at rest, a step
    // of 0.1 gives velocity -1 and the next one brings the swing to 0.95. Small remainders are set
    // to 0 so that it comes to rest.
    swing += swingVelocity * h / 2.0f;
    if (swingVelocity > h)
        swingVelocity -= 3.0f * h;
    else if (swingVelocity < -h)
        swingVelocity += 3.0f * h;
    swingVelocity -= 10.0f * swing * h;
    if (std::fabs(swing) < 0.02f && std::fabs(swingVelocity) < 0.02f)
        swing = swingVelocity = 0.0f;

    if (underMouse && std::fabs(swing) > 0.1f) {
        if (speedFactor < 3.0f)
            speedFactor += 20.0f * h;
    } else if (speedFactor > 1.0f) {
        speedFactor -= h;
    }
    // The phase is accumulated, so a change of speedFactor alters the pace of the waves without
    // making them jump.
    phase += h * speedFactor;
    wave1 = std::sin(1.2f * phase);
    wave2 = std::sin(0.8f * phase + 0.234f);
    wave3 = std::sin(1.321f * phase + 0.453f);

    if (getting) {
        if (load > 0.0f)
            load -= h / 2.0f;
    } else if (load < 1.0f) {
        load += h / 2.0f;
    }

    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            // The divisors are kColumns - 1 and kRows - 1, so the last vertices land on 1;
            // DrawMesh uses the same ones for its texture coordinates and has to change with them.
            const float a = static_cast<float>(i) / 8.0f, b = static_cast<float>(j) / 6.0f;
            const Vector3 d = Displacement(a, b);
            mesh[std::size_t(i * kRows + j)] = Vector3(a * W + d.x, b * H + d.y, 0.0f);
        }
    appearAlpha = std::min(1.0f, appearAlpha + h / 2.0f);
}

void Gamak::MouseMove(const IPoint& m)
{
    if (appearAlpha == 0.0f || occupied) {
        underMouse = false;
        return;
    }
    const float c = std::cos(40.0f), s = std::sin(40.0f);
    float sweep = std::fabs(static_cast<float>(lastMouse.x - m.x) * c - static_cast<float>(lastMouse.y - m.y) * s);
    const int left = GardenTrunc(x) + static_cast<int>(kBodyX);
    const int bottom = GardenTrunc(y) + static_cast<int>(kBodyY);
    const IPoint centre(left + W / 2, bottom + H / 2);
    const float across =
        std::fabs(static_cast<float>(centre.x - m.x) * c - static_cast<float>(centre.y - m.y) * s);
    const IPoint local(m.x - left, m.y - bottom);
    if (local.x > 0 && local.x < W && local.y > 0 && local.y < H && across < 20.0f) {
        sweep = std::min(sweep, 20.0f);
        if (sweep < 5.0f)
            sweep = 0.0f;
        // The push is strongest through the centre line: across 0 with sweep 10 gives 40, across
        // 10 with sweep 5 gives 15. The velocity is then held within 20 either way, so quick
        // sweeps can't add up without limit.
        const float push = (40.0f - across) / 10.0f * sweep;
        swingVelocity += lastMouse.x > m.x ? -push : push;
        swingVelocity = std::max(-20.0f, std::min(20.0f, swingVelocity));
        underMouse = true;
    } else {
        underMouse = false;
    }
    lastMouse = m;
    mouseOver = underMouse;
}

void Gamak::AcceptMessage(const Message& message)
{
    if (message.is("Init")) {
        shown = HammockHangs();
    } else if (message.is("SitGamak")) {
        occupied = true;
    } else if (message.is("StandGamak")) {
        occupied = false;
    } else if (message.is("GetGamak")) {
        if (!occupied)
            getting = true;
    } else if (message.is("GamakDissappearForQuest")) {
        shown = false;
        appearAlpha = 0.0f;
    } else if (message.is("GamakAppearForQuest")) {
        shown = true;
        // Just above 0, because MouseMove ignores the hammock at exactly 0; Update fades it in
        // from here.
        appearAlpha = 0.01f;
    }
}

void Gamak::DrawMesh(Render::Texture* picture) const
{
    if (!picture)
        return;
    picture->Bind();
    for (int i = 0; i + 1 < kColumns; ++i)
        for (int j = 0; j + 1 < kRows; ++j)
            DrawQuadUV(Vertex(i, j), Vertex(i + 1, j), Vertex(i, j + 1), Vertex(i + 1, j + 1),
                       static_cast<float>(i) / 8.0f, static_cast<float>(i + 1) / 8.0f, static_cast<float>(j) / 6.0f,
                       static_cast<float>(j + 1) / 6.0f);
}

void Gamak::DrawCord(Render::Texture* cord, const FPoint& lowLeft, const FPoint& lowRight) const
{
    if (!cord)
        return;
    const float w = static_cast<float>(cord->textureWidth), h = static_cast<float>(cord->textureHeight);
    // The lower edge follows the cloth at two of its points, given in cloth pixels, while the
    // upper edge stays fixed.
    const Vector3 a = Displacement(lowLeft.x / W, lowLeft.y / H);
    const Vector3 b = Displacement(lowRight.x / W, lowRight.y / H);
    cord->Bind();
    DrawQuadUV(a, Vector3(b.x + w, b.y, 0.0f), Vector3(0.0f, h, 0.0f), Vector3(w, h, 0.0f), 0.0f, 1.0f, 0.0f, 1.0f);
}

void Gamak::Draw()
{
    if (!shown || occupied || !HasBody())
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    PushAlpha(appearAlpha);
    renderDevice.Translate(Vector3(x, y, 0.0f));
    // Pieces are painted in call order, so the cloth covers the left cord and the right cord
    // covers the cloth. Each cord's offset is the body's plus its lowLeft point: 80 + 3 and 114 +
    // 47 give (83, 161), 80 + 79 and 114 + 3 give (159, 117). Move them together.
    auto piece = [](float px, float py, const std::function<void()>& draw) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(px, py, 0.0f));
        draw();
        renderDevice.PopMatrix();
    };
    piece(75.0f, 72.0f, [this] { DrawMesh(shadow); });
    piece(83.0f, 161.0f, [this] { DrawCord(cordLeft, FPoint(3.0f, 47.0f), FPoint(30.0f, 55.0f)); });
    piece(kBodyX, kBodyY, [this] { DrawMesh(texture); });
    piece(159.0f, 117.0f, [this] { DrawCord(cordRight, FPoint(79.0f, 3.0f), FPoint(102.0f, 12.0f)); });
    PopAlpha();
    renderDevice.PopMatrix();
}

void Gamak::DrawOverlay()
{
    // The branch needs neither the body picture nor an empty hammock, so it is still drawn while
    // the hammock is occupied.
    if (!shown || !branch)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(GardenTrunc(x + 170.0f)), static_cast<float>(GardenTrunc(y + 136.0f)), 0.0f));
    branch->Bind();
    branch->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

GardenObject* CreateGamak(const GardenXmlNode* element, const std::string& name) { return new Gamak(element, name); }
