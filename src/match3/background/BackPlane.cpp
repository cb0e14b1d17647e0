/*
 * Flies a plane across the backdrop, over and over, along a path picked at random, with a looping
 * engine sound that follows it and, on some paths, a waving banner with text. StartFlight sets up
 * a flight and a negative clock as the wait before it. Update moves the clock, the plane and the
 * sound, starts the next flight when the time is up, and renders the banner's flat picture off
 * screen. Draw bends that picture on a mesh and puts the plane over it. Without a path neither
 * flight nor drawing of the plane takes place.
 */
#include "match3/background/BackPlane.h"

#include "match3/background/BackGroundWidget.h"
#include "base/GameInfo.h"
#include "base/SoundCueTable.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
const int kKeyShift = 16;
// Steps shorter than this keep the last heading.
const float kLeastStep = 0.00001f;
// The left 32 and right 20 units of the flag picture keep their width on the banner; the part
// between them is stretched to fit the text.
const int kFlagLeft = 32;
const int kFlagRight = 20;

} // namespace

// ---- trajectories -----------------------------------------------------------------------------

PlaneTrajectory::PlaneTrajectory(const BackNode* node)
{
    for (const BackNode* p = node->first_node("Point"); p; p = p->next_sibling("Point"))
        path.addKey(FPoint(BackXml::Float(p, "x"), BackXml::Float(p, "y")));
    // The curve is prepared only after every point is added, and before getGlobalFrame is asked
    // for the ends below.
    path.CalculateGradient(false);
    // A missing "flag" or exactly "0" means no banner; every other text, even an empty one, gives
    // one.
    const char* flagText = BackXml::Attribute(node, "flag");
    banner = flagText && std::string(flagText) != "0";
    // The check that follows is written as "not greater than zero" so that a NaN also falls back
    // to 150.
    speed = BackXml::Float(node, "speed", 150.0f);
    // No speed would make the flight endless.
    if (!(speed > 0.0f))
        speed = 150.0f;
    leftward = path.getGlobalFrame(1.0f).x < path.getGlobalFrame(0.0f).x;
}

// ---- the plane ----------------------------------------------------------------------------------

M3BackPlane::M3BackPlane(const BackNode* node, const std::vector<PlaneTrajectory>* paths)
    : M3BackPartition(node), bannerMesh(kBannerColumns, 2, true), trajectories(paths)
{
    delay = BackXml::Float(node, "delay");
    propeller = Core::resourceManager.GetTexture("plane_plopeller");
    texture = Core::resourceManager.GetTexture("plane");
    flag = Core::resourceManager.GetTexture("plane_flag");
    if (flag) {
        flagWidth = static_cast<float>(flag->GetBitmapRect().width);
        bannerHeight = flag->GetBitmapRect().height;
    }
    banner.reset(new RenderTargetHolder(bannerWidth, bannerHeight));
    ReadFlagInfo();
    for (const BackNode* t = node->first_node("text"); t; t = t->next_sibling("text"))
        texts.push_back(Core::GetTextTable().GetText(BackXml::Text(t, "id")));
    // Needs the delay, the banner height and the texts read above, since it draws the wait, sizes
    // the banner and picks a text from them.
    StartFlight();
}

M3BackPlane::~M3BackPlane()
{
    cueSounds().FadeTo(soundId, 0.1f, 0.0f);
    if (banner)
        banner->Release();
}

// Takes the wave settings from the first "Plane" that has a "FlagInfo" and ignores later ones. If
// the file can't be read the harmonics stay empty and the cloth lies flat.
void M3BackPlane::ReadFlagInfo()
{
    // Declared before the document, so it is destroyed after it: the parsed nodes point into this
    // text.
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    harmonics.clear();
    if (!BackGroundWidget::ReadXml("Fon_ObjectsSettings.xml", text, document))
        return;
    const BackNode* root = document.first_node();
    if (!root)
        return;
    for (const BackNode* plane = root->first_node("Plane"); plane; plane = plane->next_sibling("Plane")) {
        const BackNode* info = plane->first_node("FlagInfo");
        if (!info)
            continue;
        staticZone = BackXml::Float(info, "flagStaticZone");
        for (const BackNode* h = info->first_node("Harmonic"); h; h = h->next_sibling("Harmonic")) {
            FlagHarmonic harmonic;
            harmonic.amplitude = BackXml::Float(h, "amplitude");
            harmonic.frequency = BackXml::Float(h, "frequency");
            // The file gives the phase in half turns, so 0.5 becomes a quarter turn in radians.
            harmonic.phase = BackXml::Float(h, "phase") * kPi;
            harmonics.push_back(harmonic);
        }
        return;
    }
}

void M3BackPlane::StartFlight()
{
    // The clock starts below zero and the flight begins when it reaches zero: a delay of 10 gives
    // a wait between 5 and 10.
    time = -RandomFloat(delay / 2.0f, delay);
    const int count = static_cast<int>(trajectories->size());
    const int chosen = RandomIntBelow(count);
    // An index of -1 stands for "no path"; Current then returns null, and Update and Draw stop
    // early.
    currentPath = count > 0 ? std::min(chosen, count - 1) : -1;
    if (const PlaneTrajectory* current = Current()) {
        // The time follows from a nominal length of 1400 and not from the path's own: speed 150
        // gives about 9.3, varied to between 7.5 and 11.2.
        duration = 1400.0f / current->speed * RandomFloat(0.8f, 1.2f);
        shiftStart = RandomFloat(-100.0f, 100.0f);
        shiftEnd = RandomFloat(-100.0f, 100.0f);
        position = current->path.getGlobalFrame(0.0f);
        previous = position;
    }
    cueSounds().FadeTo(soundId, 0.1f, 0.0f);
    // Marks that no loop belongs to this flight, so Update starts a new one once the wait is over.
    soundId = -1;
    const int textCount = static_cast<int>(texts.size());
    currentText = std::min(RandomIntBelow(textCount), std::max(textCount - 1, 0));
    textWidth = (textCount > 0 && texts[static_cast<std::size_t>(currentText)]
                     ? static_cast<float>(texts[static_cast<std::size_t>(currentText)]->GetSize().width)
                     : 0.0f) +
                8.0f;
    // A text 192 wide gives a textWidth of 200 and a banner of 252. The width changes with the
    // text, so the render target is made anew for each flight.
    bannerWidth = static_cast<int>(textWidth + kFlagLeft + kFlagRight);
    if (banner)
        banner->Release();
    banner.reset(new RenderTargetHolder(bannerWidth, bannerHeight));
    bannerPictureDrawn = false;
}

// Full volume holds over the middle two thirds of a 1024 wide screen, then fades to silence at its
// edges. At x = 512 the pan is 0 and the doubled cosine is cut to 1; at x = 1024 the pan is 1 and
// the volume 0.
void M3BackPlane::PanAndVolume(float x, float& pan, float& volume)
{
    pan = Math::Clamp(-1.0f, 1.0f, (x - 512.0f) / 512.0f);
    volume = Math::Clamp(0.0f, 1.0f, 2.0f * std::cos(pan * kPi / 2.0f));
}

// Looks the path up by index on each call, with a range check, because the list belongs to the
// caller and must outlive the plane.
const PlaneTrajectory* M3BackPlane::Current() const
{
    if (currentPath < 0 || currentPath >= static_cast<int>(trajectories->size()))
        return nullptr;
    return &(*trajectories)[static_cast<std::size_t>(currentPath)];
}

void M3BackPlane::Update(float dt)
{
    const PlaneTrajectory* current = Current();
    if (!current)
        return;
    time += dt;
    if (time < 0.0f) {
        if (gameInfo.getGlobalBool("DevMode", false) && Core::InputState::IsKeyDown(kKeyShift))
            time = 0.0f;
        else
            return;
    }
    if (time > duration) {
        StartFlight();
        return;
    }
    if (soundId == -1)
        soundId = cueSounds().PlayLoop("Plane", 1.0f);
    float pan = 0.0f, volume = 0.0f;
    PanAndVolume(position.x, pan, volume);
    cueSounds().SetPan(soundId, pan);
    cueSounds().SetVolume(soundId, volume);

    previous = position;
    const float t = duration > 0.0f ? time / duration : 1.0f;
    position = current->path.getGlobalFrame(t);
    // The random height offsets blend along the flight, so one path looks different each time:
    // from 40 to -60 the offset halfway is -10.
    position.y += Math::Lerp(shiftStart, shiftEnd, t);
    const float dx = position.x - previous.x;
    // A step with almost no sideways movement would divide by nearly zero, so the last direction
    // and angle stay. The arctangent only covers a quarter turn either way; movingLeft holds the
    // rest of the heading.
    if (std::fabs(dx) >= kLeastStep) {
        movingLeft = position.x < previous.x;
        angle = std::atan((position.y - previous.y) / dx);
    }
    if (ParticleEffect* effect = Effect())
        effect->SetPosition(position);
    // The picture is rendered again for a new flight, after a change of direction, or when the
    // target asks for it.
    if (current->banner &&
        (!bannerPictureDrawn || bannerPictureLeft != movingLeft || !banner || banner->NeedsRedraw()))
        DrawBannerPicture();
}

void M3BackPlane::DrawBannerPicture()
{
    if (!banner || bannerWidth <= 0 || bannerHeight <= 0)
        return;
    banner->BeginRender(Color(0, 0, 0, 0));
    if (flag && flagWidth > 0.0f) {
        renderDevice.PushMatrix();
        // Mirrors the flag alone, so that its left end stays at the tail. The matrix is restored
        // before the text is drawn, which keeps the text readable.
        if (movingLeft) {
            renderDevice.Translate(Vector3(static_cast<float>(bannerWidth), 0.0f, 0.0f));
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        }
        flag->Bind();
        const float h = static_cast<float>(bannerHeight);
        // Each row is x, width, and the start and end of the picture's share. With a flag 100 wide
        // and textWidth 200, the middle row stretches the share 0.32 to 0.8 over x = 32 to 232.
        const float parts[3][4] = {
            {0.0f, static_cast<float>(kFlagLeft), 0.0f, kFlagLeft / flagWidth},
            {static_cast<float>(kFlagLeft), textWidth, kFlagLeft / flagWidth, (flagWidth - kFlagRight) / flagWidth},
            {textWidth + kFlagLeft, static_cast<float>(kFlagRight), (flagWidth - kFlagRight) / flagWidth, 1.0f},
        };
        for (const auto& part : parts) {
            FRect uv(part[2], part[3], 0.0f, 1.0f);
            renderDevice.AdjustBoundTextureRect(uv);
            DrawFloatRectUV(part[0], 0.0f, part[1], h, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
        }
        renderDevice.PopMatrix();
    }
    if (currentText < static_cast<int>(texts.size()) && texts[static_cast<std::size_t>(currentText)])
        texts[static_cast<std::size_t>(currentText)]->Draw(static_cast<float>(static_cast<int>(textWidth) / 2 + 28),
                                                           static_cast<float>(bannerHeight / 2));
    banner->EndRender();
    FPoint low(0.0f, 0.0f), high(1.0f, 1.0f);
    if (banner->target) {
        banner->target->ScaleToTexture(low);
        banner->target->ScaleToTexture(high);
    }
    bannerMesh.SetRect(IRect(0, 0, bannerWidth, bannerHeight), low.x, high.x, low.y, high.y);
    // An invalid target leaves this false, so the next Update in flight tries again.
    bannerPictureDrawn = banner->IsValid();
    bannerPictureLeft = movingLeft;
}

// Turns the still zone's width into mesh columns: a zone of 63 on a banner 252 wide is a quarter
// of them. The result is limited to -1 through n + 1 before rounding, so huge values never reach
// the integer conversion, and a NaN gives 0.
int M3BackPlane::StillColumns(int width) const
{
    const int n = kBannerColumns;
    if (width <= 0)
        return n;
    const float columns = static_cast<float>(n) * staticZone / static_cast<float>(width);
    // Beyond the banner either way every column, or none, is still.
    if (!(columns > -1.0f))
        return columns < 0.0f ? -1 : 0;
    return columns > static_cast<float>(n + 1) ? n + 1 : Math::Round(columns);
}

// The still columns are those next to the plane: the left ones when it flies left, the right ones
// when it flies right. A zone of n or more leaves first above last, so no column waves.
void M3BackPlane::WavingColumns(int width, int& first, int& last) const
{
    const int n = kBannerColumns;
    const int zone = StillColumns(width);
    if (movingLeft) {
        first = std::max(zone, 0);
        last = n - 1;
    } else {
        first = 0;
        last = std::min(n - 1 - zone, n - 1);
    }
}

void M3BackPlane::DrawBanner()
{
    const int n = kBannerColumns;
    const float w = static_cast<float>(bannerWidth);
    // The phase comes from the plane's x and not from a clock, so the cloth ripples only as the
    // plane moves. At frequency 1 a wave is at most 2048 units long.
    const float k = movingLeft ? kPi / 1024.0f : -kPi / 1024.0f;
    const float segment = w / static_cast<float>(n);
    float phase = k * position.x;
    int first = 0, last = -1;
    WavingColumns(bannerWidth, first, last);
    const int zone = StillColumns(bannerWidth);
    // The still columns lie at rest.
    for (int c = 0; c < n; ++c)
        if (c < first || c > last)
            for (int row = 0; row < 2; ++row) {
                bannerMesh.SetVertexOffset(c, row, 0.0f, 0.0f, 0);
                bannerMesh.SetVertexColor(c, row, 0xFFFFFFFFu);
            }
    float previousY = 0.0f;
    for (int c = first; c <= last; ++c) {
        // Grows towards the tail, so the sine of half its angle below keeps the wave small near
        // the plane and lets it swell to full height at the free end.
        const float s = movingLeft ? static_cast<float>(c) / static_cast<float>(n - 1)
                                   : static_cast<float>(n - 1 - zone - c) / static_cast<float>(n - 1);
        phase += segment * k;
        float y = 0.0f;
        for (const FlagHarmonic& h : harmonics) {
            const float b = movingLeft ? kPi * s : kPi * (1.0f - s);
            const float f = h.frequency * (1.0f + 0.25f * (movingLeft ? s : 1.0f - s));
            y += h.amplitude * std::sin(kPi * s / 2.0f) * std::sin(b + h.phase + f * phase);
        }
        // Harmonics out of all measure leave the cloth flat.
        if (!std::isfinite(y))
            y = 0.0f;
        // The slope from the previous column sets the grey, as if lit at a slant: a rise of a
        // sixteenth of a half turn is white, level cloth gives 1/9 and thus 227, and steep falls
        // go towards black.
        const float shade = std::fabs(std::atan2(y - previousY, segment) - kPi / 16.0f) / (kPi / 2.0f + kPi / 16.0f);
        const int g = shade > 0.0f ? (shade < 1.0f ? 255 - static_cast<int>(shade * 255.0f) : 0) : 255;
        const uint32_t grey = 0xFF000000u | (uint32_t(g) << 16) | (uint32_t(g) << 8) | uint32_t(g);
        for (int row = 0; row < 2; ++row) {
            bannerMesh.SetVertexOffset(c, row, y, y, 0);
            bannerMesh.SetVertexColor(c, row, grey);
        }
        previousY = y;
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    renderDevice.Rotate(kZAxis, angle * 180.0f / kPi);
    // The banner trails behind the plane, so it extends right from the position when flying left,
    // and left from it otherwise.
    renderDevice.Translate(Vector3(movingLeft ? 0.0f : -w, -static_cast<float>(bannerHeight / 2), 0.0f));
    banner->Bind();
    bannerMesh.Draw();
    renderDevice.PopMatrix();
}

void M3BackPlane::Draw()
{
    PushAlpha(1.0f);
    M3BackPartition::Draw();
    PopAlpha();
    const PlaneTrajectory* current = Current();
    if (!current)
        return;
    // Drawn before the plane, so that the plane covers the end where the banner meets it.
    if (current->banner && banner && banner->IsValid())
        DrawBanner();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    // The angle alone can't tell left from right, so flying left adds half a turn. That would turn
    // the picture upside down, which the vertical flip for leftward paths undoes.
    renderDevice.Rotate(kZAxis, (angle + (movingLeft ? kPi : 0.0f)) * 180.0f / kPi);
    if (current->leftward)
        renderDevice.Scale(1.0f, -1.0f, 1.0f);
    const float propellerWidth = propeller ? static_cast<float>(propeller->GetTextureRect().width) : 0.0f;
    renderDevice.Translate(Vector3(-propellerWidth / 2.0f, 0.0f, 0.0f));
    if (propeller) {
        renderDevice.PushMatrix();
        propeller->Bind();
        propeller->Draw(IPoint(43, -10));
        renderDevice.PopMatrix();
    }
    if (texture) {
        renderDevice.PushMatrix();
        texture->Bind();
        texture->Draw(IPoint(0, -15));
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}
