/*
 * Flies one plane at a time and tows a cloth banner behind it. The field time drives it: NewFlight
 * sets it below 0 for the wait, Update runs it up to duration, moving current along the trajectory
 * and taking the heading from the step since previous, and past the end calls NewFlight again. On
 * a flight with a banner, Update also renders its texture, which Draw lays on the waving mesh
 * before the plane. The trajectories must be filled before the constructor runs: an empty list
 * leaves trajectory at -1, and Update then returns at once.
 */
#include "frontend/LSPlane.h"

#include "base/GameInfo.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
// Steps narrower than this count as straight up.
const float kLeastStep = 0.00001f;
const char* const kBannerFont = "TextInPanel";

} // namespace

LSPlane::LSPlane(const LSNode* node, const std::vector<LSTrajectory>* trajectories_)
    : LSObject(LSXml::Float(node, "bound")), delay(LSXml::Float(node, "delay")), banner(0, 0),
      bannerMesh(kBannerColumns, kBannerRows, true), trajectories(trajectories_)
{
    planeTexture = Core::resourceManager.GetTexture("plane", true);
    propellerTexture = Core::resourceManager.GetTexture("plane_plopeller", true);
    flagTexture = Core::resourceManager.GetTexture("plane_flag", true);
    if (flagTexture) {
        flagWidth = flagTexture->GetBitmapRect().width;
        flagHeight = flagTexture->GetBitmapRect().height;
    }
    banner.width = flagWidth;
    banner.height = flagHeight;

    const LSNode* info = LSXml::RequiredChild(LSXml::Child(node, "Plane"), "FlagInfo");
    const float zone = LSXml::Float(info, "flagStaticZone");
    // The zone is given in pixels of the flag picture and kept as a share of its width: 100 of 400
    // gives 0.25.
    staticZone = flagWidth > 0 ? zone / static_cast<float>(flagWidth) : 0.0f;
    for (const LSNode* h = LSXml::Child(info, "Harmonic"); h; h = h->next_sibling("Harmonic")) {
        Harmonic harmonic;
        harmonic.amplitude = LSXml::Float(h, "amplitude");
        harmonic.frequency = LSXml::Float(h, "frequency");
        harmonic.phase = LSXml::Float(h, "phase") * kPi;
        harmonics.push_back(harmonic);
    }
    NewFlight();
}

LSPlane::~LSPlane()
{
    banner.Release();
}

const LSTrajectory* LSPlane::Current() const
{
    if (!trajectories || trajectory < 0 || trajectory >= static_cast<int>(trajectories->size()))
        return nullptr;
    return &(*trajectories)[static_cast<std::size_t>(trajectory)];
}

bool LSPlane::TowsBanner() const
{
    const LSTrajectory* t = Current();
    // The sizes stay 0 without a flag picture, so true here also tells RenderBanner that
    // flagTexture is there.
    return t && t->flag && flagWidth > 0 && flagHeight > 0;
}

void LSPlane::NewFlight()
{
    time = -RandomFloat(delay / 2.0f, delay);
    const int count = trajectories ? static_cast<int>(trajectories->size()) : 0;
    if (count == 0) {
        trajectory = -1;
        return;
    }
    trajectory = std::min(RandomIntBelow(count), count - 1);
    const LSTrajectory& t = (*trajectories)[static_cast<std::size_t>(trajectory)];
    // A speed of 150 gives about 6.7 seconds, spread by the factor to between 5.3 and 8. The
    // path's length plays no part, so at equal speed a longer path is flown faster.
    duration = 1000.0f / t.speed * RandomFloat(0.8f, 1.2f);
    offsetStart = RandomFloat(-100.0f, 100.0f);
    offsetEnd = RandomFloat(-100.0f, 100.0f);
    current = t.path.getGlobalFrame(0.0f);
}

void LSPlane::Update(float dt)
{
    const LSTrajectory* t = Current();
    if (!t)
        return;
    time += dt;
    // During the wait current stays at the path's first point, where Draw goes on drawing the
    // plane.
    if (time < 0.0f)
        return;
    if (time > duration) {
        NewFlight();
        return;
    }
    previous = current;
    const float along = time / duration;
    current = t->path.getGlobalFrame(along);
    // The offset slides from one end value to the other: from 50 to -30 it is 10 halfway.
    current.y += Math::Lerp(offsetStart, offsetEnd, along);
    const float dx = current.x - previous.x;
    const float dy = current.y - previous.y;
    // The arctangent below loses the direction of flight, so it is kept here: a level step to the
    // left has heading 0, and Draw adds pi.
    facingLeft = previous.x > current.x;
    // No sideways step: straight up.
    heading = std::fabs(dx) < kLeastStep ? kPi / 2.0f : std::atan(dy / dx);
    // Only a towed banner is ever shown.
    if (TowsBanner())
        RenderBanner(dt);
}

std::string LSPlane::BannerText()
{
    if (gameInfo.NoPlayers())
        return "Brevant";
    return gameInfo.getName() + " the best";
}

void LSPlane::RenderBanner(float)
{
    if (flagWidth <= 0 || flagHeight <= 0)
        return;
    banner.BeginRender(Color(0, 0, 0, 0));
    renderDevice.PushMatrix();
    // Mirrors the flag, x becoming flagWidth - x. The text is printed after the matrix is popped
    // and so stays readable.
    if (facingLeft) {
        renderDevice.Translate(Vector3(static_cast<float>(flagWidth), 0.0f, 0.0f));
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    }
    flagTexture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
    SetCurrentFont(kBannerFont);
    const std::string text = BannerText();
    const int x = static_cast<int>(static_cast<float>(flagWidth - GetCurrentStringWidth(text)) / 2.0f);
    const int y = static_cast<int>(static_cast<float>(flagHeight - GetFontHeight(kBannerFont)) / 2.0f);
    PrintText(x, y, text, 1.0f, 0, false);
    banner.EndRender();
    FPoint low(0.0f, 0.0f), high(1.0f, 1.0f);
    if (banner.target) {
        banner.target->ScaleToTexture(low);
        banner.target->ScaleToTexture(high);
    }
    bannerMesh.SetRect(IRect(0, 0, flagWidth, flagHeight), low.x, high.x, low.y, high.y);
}

void LSPlane::WavingColumns(int& first, int& last) const
{
    const int n = kBannerColumns;
    // The still zone in whole columns, kept within the banner.
    const float columns = staticZone * static_cast<float>(n);
    // The limits are tested before rounding, so a huge zone does not reach the conversion to int.
    // With staticZone 0.5 the zone is 21 columns: flying right, columns 0 to 20 wave; flying left,
    // 21 to 41.
    const int zone = columns > static_cast<float>(n) ? n : columns < 0.0f ? 0 : Math::Round(columns);
    if (facingLeft) {
        first = zone;
        last = n - 1;
    } else {
        first = 0;
        last = n - 1 - zone;
    }
}

void LSPlane::DrawBanner()
{
    const int n = kBannerColumns;
    const float s = facingLeft ? 1.0f : -1.0f;
    const float k = s * kPi / 1024.0f;
    const float colW = static_cast<float>(flagWidth) / static_cast<float>(n);
    int first = 0, last = -1;
    WavingColumns(first, last);
    // Columns of the still zone rest (a turn may have left them waved).
    for (int c = 0; c < n; ++c)
        if (c < first || c > last)
            for (int row = 0; row < kBannerRows; ++row) {
                bannerMesh.SetVertexOffset(c, row, 0.0f, 0.0f, 0);
                bannerMesh.SetVertexColor(c, row, 0xFFFFFFFFu);
            }
    // The waves run with the plane's x and not with the clock: 1024 units move this phase by pi.
    float phase = k * current.x;
    float previousY = 0.0f;
    for (int c = first; c <= last; ++c) {
        const float u = facingLeft ? static_cast<float>(c) / static_cast<float>(n - 1)
                                   : static_cast<float>(last - c) / static_cast<float>(n - 1);
        const float u2 = facingLeft ? u : 1.0f - u;
        float y = 0.0f;
        // The first sine holds the cloth at u = 0 and gives the wave its full height at u = 1.
        for (const Harmonic& h : harmonics)
            y += h.amplitude * std::sin(kPi * u / 2.0f) *
                 std::sin(h.phase + kPi * u2 + h.frequency * (1.0f + 0.25f * u2) * phase);
        phase += colW * k;
        // Waves out of all measure leave the cloth flat.
        if (!std::isfinite(y))
            y = 0.0f;
        // A slope of pi/16 is the brightest, and the divisor is the greatest distance from it, at
        // -pi/2. A flat column has t = 1/9 and grey 227.
        const float t = std::fabs(std::atan2(y - previousY, colW) - kPi / 16.0f) / (kPi / 2.0f + kPi / 16.0f);
        const int grey = t <= 0.0f ? 255 : t >= 1.0f ? 0 : 255 - static_cast<int>(255.0f * t);
        const uint32_t colour = Color(grey, grey, grey, 255).ToARGB();
        for (int row = 0; row < kBannerRows; ++row) {
            bannerMesh.SetVertexOffset(c, row, y, y, 0);
            bannerMesh.SetVertexColor(c, row, colour);
        }
        previousY = y;
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(current.x, current.y, 0.0f));
    renderDevice.Rotate(kZAxis, heading * 180.0f / kPi);
    // The cloth trails behind the plane: it reaches back to -flagWidth when flying right and
    // starts at 0 when flying left, as heading leaves out the half turn.
    renderDevice.Translate(
        Vector3(facingLeft ? 0.0f : -static_cast<float>(flagWidth), -static_cast<float>(flagHeight / 2), 0.0f));
    banner.Bind();
    bannerMesh.Draw();
    renderDevice.PopMatrix();
}

void LSPlane::Draw()
{
    const LSTrajectory* t = Current();
    if (!t)
        return;
    if (TowsBanner() && banner.IsValid())
        DrawBanner();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(current.x, current.y, 0.0f));
    renderDevice.Rotate(kZAxis, (heading + (facingLeft ? kPi : 0.0f)) * 180.0f / kPi);
    // The half turn of a leftward flight puts the plane on its head, and flipping y rights it. The
    // flag holds for the whole path, so a loop rolls the plane over instead of flipping it midway.
    if (t->leftwards)
        renderDevice.Scale(1.0f, -1.0f, 1.0f);
    const float w = propellerTexture ? static_cast<float>(propellerTexture->GetBitmapRect().width) : 0.0f;
    renderDevice.Translate(Vector3(-w / 2.0f, 0.0f, 0.0f));
    if (propellerTexture)
        propellerTexture->Draw(IPoint(43, -10));
    if (planeTexture)
        planeTexture->Draw(IPoint(0, -15));
    renderDevice.PopMatrix();
}
