/*
 * Runs a chain of three signs in which movement is handed downwards. Update gives each sign its
 * own sway and scale, and Draw then adds up what the signs above pass on before it places a sign
 * or a cord end. The constructor fills the sign and cord arrays from the fixed tables, and the
 * sign index doubles as the order from bottom to top. The mouse methods keep the flags hovered and
 * isPressed, which Update turns into scale and MouseUp into a message.
 */
#include "frontend/PlayersButtons.h"

#include "app/Cursor.h"
#include "core/IResourceManager.h"
#include "core/Math.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <cmath>

namespace {

const float kTwoPi = 6.28318530717959f;

struct SignSetup
{
    // Serves both as the name of the posted message and as the stem of the texture ids, so
    // "Delete" gives "#DeletePlayerNormal"; changing it changes both.
    const char* name;
    float x, y;
    float attach[4][2];
};

// Rest centres and cord attachment points (left top, right top, left
// bottom, right bottom), relative to the centre.
const SignSetup kSigns[PlayersButtons::SignCount] = {
    {"Delete", 293.0f, 103.0f, {{-25, -10}, {24, -10}, {-25, 10}, {24, 10}}},
    {"Rename", 293.0f, 160.0f, {{-26, -11}, {24, -10}, {-26, 9}, {22, 10}}},
    {"New", 293.0f, 217.0f, {{-26, -11}, {24, -10}, {-26, 9}, {22, 10}}},
};

struct CordSetup
{
    const char* texture;
    // For a back cord this is the corner of the picture with the smallest x and y; for a front
    // cord x is the middle of its width.
    float x, y;
    int sign;
    bool left;
    bool front;
};

// Back cords first, in drawing order, then the front ones.
const CordSetup kCords[12] = {
    {"#backLeftDeleteCord", 265.0f, 126.0f, PlayersButtons::DeleteSign, true, false},
    {"#backRightDeleteCord", 307.0f, 126.0f, PlayersButtons::DeleteSign, false, false},
    {"#backLeftRenameCord", 266.0f, 182.5f, PlayersButtons::RenameSign, true, false},
    {"#backRightRenameCord", 307.0f, 184.0f, PlayersButtons::RenameSign, false, false},
    {"#backLeftNewCord", 264.0f, 237.0f, PlayersButtons::NewSign, true, false},
    {"#backRightNewCord", 307.0f, 238.0f, PlayersButtons::NewSign, false, false},
    {"#frontLeftDeleteCord", 268.0f, 112.5f, PlayersButtons::DeleteSign, true, true},
    {"#frontRightDeleteCord", 317.0f, 112.5f, PlayersButtons::DeleteSign, false, true},
    {"#frontLeftRenameCord", 268.0f, 169.0f, PlayersButtons::RenameSign, true, true},
    {"#frontRightRenameCord", 317.0f, 169.0f, PlayersButtons::RenameSign, false, true},
    {"#frontLeftNewCord", 267.0f, 227.0f, PlayersButtons::NewSign, true, true},
    {"#frontRightNewCord", 316.0f, 227.0f, PlayersButtons::NewSign, false, true},
};

// A texture by "#" id; a missing one is logged here, once, and the part is
// then neither drawn nor hit.
Render::Texture* Picture(const std::string& widget, const std::string& id)
{
    Render::Texture* texture = Core::resourceManager.GetTexture(id);
    if (!texture)
        GUI::services().LogError("PlayersButtons " + widget + ": no texture \"" + id + "\"; not drawn");
    return texture;
}

void CursorActive()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowActive();
}

void CursorPressed()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowPressed();
}

FPoint Add(const FPoint& a, const FPoint& b)
{
    return FPoint(a.x + b.x, a.y + b.y);
}

Vector3 At(float x, float y, const FPoint& shift)
{
    return Vector3(x + shift.x, y + shift.y, 0.0f);
}

} // namespace

// The visual starts without a texture because the pictures are looked up later, in the
// PlayersButtons constructor, which then replaces it.
PlayersButtons::Sign::Sign() : visual(nullptr, 10.0f) {}

void PlayersButtons::Sign::Update(float dt)
{
    visual.Update(dt);
    // The timer runs up while the pointer is over the sign and back down otherwise, so a change
    // halfway continues from the current size. With hoverTime at 0.05 of 0.1 seconds the hover
    // scale is 1.0375.
    hoverTime = hovered ? std::fmin(hoverTime + dt, kHoverTime) : std::fmax(hoverTime - dt, 0.0f);
    const float hoverScale = 1.0f + (kHoverScale - 1.0f) * hoverTime / kHoverTime;
    pressTime = isPressed ? std::fmin(pressTime + dt, kPressTime) : std::fmax(pressTime - dt, 0.0f);
    const float pressScale = 1.0f + (kPressScale - 1.0f) * pressTime / kPressTime;
    // The two effects multiply: fully hovered and fully pressed gives 1.075 * 0.95, about 1.021.
    scale = hoverScale * pressScale;
    swingTime += dt;
    const float r = swingTime / kSettleTime;
    // The sway starts 3.2 times as wide and narrows linearly to its normal width over four
    // seconds; after two seconds the factor is 2.1.
    const float factor = r < 1.0f ? kSettleFactor + (1.0f - kSettleFactor) * r : 1.0f;
    swing.x = std::sin(swingTime * frequencyX + phaseX) * amplitudeX * factor;
    swing.y = std::sin(swingTime * frequencyY + phaseY) * amplitudeY * factor;
}

// Restarts the wide opening sway with new random values, drawn separately for each sign so that
// the three do not move in step. Hover and press timers are left alone.
void PlayersButtons::Sign::Reshuffle()
{
    swingTime = 0.0f;
    amplitudeX = RandomFloat(0.85f - 0.1f, 0.85f + 0.1f);
    amplitudeY = RandomFloat(0.2f - 0.05f, 0.2f + 0.05f);
    frequencyX = RandomFloat(2.0f - 0.5f, 2.0f + 0.5f);
    frequencyY = RandomFloat(1.2f - 0.3f, 1.2f + 0.3f);
    phaseX = RandomFloat(0.0f, kTwoPi);
    phaseY = RandomFloat(0.0f, kTwoPi);
}

FPoint PlayersButtons::Sign::Lift() const
{
    // The absolute value makes growing and shrinking both raise the signs below: scale 1.075 adds
    // 1.875 to y and scale 0.95 adds 1.25.
    return FPoint(swing.x, swing.y + std::fabs(scale - 1.0f) * kLift);
}

FPoint PlayersButtons::Sign::PointShift(int i, const FPoint& carried) const
{
    // Scaling about the centre moves a point in proportion to its distance from it: a point at x =
    // -25 under scale 1.075 shifts by -1.875, before sway and carried shift are added.
    return FPoint(attach[i].x * (scale - 1.0f) + swing.x + carried.x,
                  attach[i].y * (scale - 1.0f) + swing.y + carried.y);
}

PlayersButtons::PlayersButtons(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    setFreeze(true);
    static const char* const kLooks[3] = {"Normal", "Active", "Pressed"};
    for (int i = 0; i < SignCount; ++i) {
        Sign& sign = signs[i];
        const SignSetup& setup = kSigns[i];
        sign.name = setup.name;
        sign.rest = FPoint(setup.x, setup.y);
        for (int p = 0; p < 4; ++p)
            sign.attach[p] = FPoint(setup.attach[p][0], setup.attach[p][1]);
        Render::Texture** looks[3] = {&sign.normal, &sign.active, &sign.pressed};
        for (int k = 0; k < 3; ++k)
            *looks[k] = Picture(name, std::string("#") + setup.name + "Player" + kLooks[k]);
        sign.visual = SmoothStateVisual(sign.normal, 10.0f);
        // The half sizes come from the normal picture alone and stay zero without it; Hit refuses
        // such a sign.
        if (sign.normal) {
            sign.halfWidth = static_cast<float>(sign.normal->imageWidth) / 2.0f;
            sign.halfHeight = static_cast<float>(sign.normal->imageHeight) / 2.0f;
        }
        sign.Reshuffle();
    }
    for (int c = 0; c < 12; ++c) {
        const CordSetup& setup = kCords[c];
        cords[c].texture = Picture(name, setup.texture);
        cords[c].reference = FPoint(setup.x, setup.y);
        cords[c].sign = setup.sign;
        cords[c].left = setup.left;
        cords[c].front = setup.front;
    }
}

// Sums the lifts of the signs with a higher index, which hang above this one. For DeleteSign that
// is Rename plus New; for NewSign the loop does not run and nothing is carried.
FPoint PlayersButtons::Carried(int index) const
{
    FPoint carried;
    for (int above = index + 1; above < SignCount; ++above)
        carried = Add(carried, signs[above].Lift());
    return carried;
}

FPoint PlayersButtons::Centre(int index) const
{
    const Sign& sign = signs[index];
    // Adds the sign's own swing but not its own Lift, since the rise from its scale is meant for
    // the signs below it.
    return Add(Add(sign.rest, Carried(index)), sign.swing);
}

void PlayersButtons::Update(float dt)
{
    for (Sign& sign : signs)
        sign.Update(dt);
}

void PlayersButtons::DrawCord(const Cord& cord) const
{
    Render::Texture* texture = cord.texture;
    if (!texture)
        return;
    const Sign& lower = signs[cord.sign];
    // The lower end follows the cord's own sign at point 2 or 3, the ones with positive y offsets;
    // the upper end follows point 0 or 1 of the sign above. The cords of NewSign have no sign
    // above, so their upper end stays in place.
    const FPoint lowerShift = lower.PointShift(cord.left ? 2 : 3, Carried(cord.sign));
    FPoint upperShift;
    if (cord.sign + 1 < SignCount) {
        const int above = cord.sign + 1;
        upperShift = signs[above].PointShift(cord.left ? 0 : 1, Carried(above));
    }
    const TextureArea area = TextureAreaOf(texture);
    const float w = static_cast<float>(texture->imageWidth);
    const float h = static_cast<float>(texture->imageHeight);
    const float u1 = area.uv.xStart, u2 = area.uv.xEnd;
    const float v1 = area.uv.yStart, v2 = area.uv.yEnd;
    texture->Bind();
    if (!cord.front) {
        const float x = cord.reference.x, y = cord.reference.y;
        // A back cord is one quad whose two ends shift separately, so the whole picture slants and
        // stretches.
        DrawQuadUV(At(x, y, lowerShift), At(x + w, y, lowerShift), At(x, y + h, upperShift),
                   At(x + w, y + h, upperShift), u1, u2, v1, v2);
        return;
    }
    // Three slices: the 8 pixels at each end move with their end, the
    // middle stretches between them.
    const float cut = std::fmin(8.0f, h / 2.0f);
    // The same cut as a share of the texture's v range: 8 of 40 pixels is a fifth of it. The test
    // avoids dividing by a zero height.
    const float vCut = h > 0.0f ? (v2 - v1) * cut / h : 0.0f;
    const float left = cord.reference.x - w / 2.0f, right = left + w;
    const float bottom = cord.reference.y, top = bottom + h;
    DrawQuadUV(At(left, bottom, lowerShift), At(right, bottom, lowerShift), At(left, bottom + cut, lowerShift),
               At(right, bottom + cut, lowerShift), u1, u2, v1, v1 + vCut);
    DrawQuadUV(At(left, bottom + cut, lowerShift), At(right, bottom + cut, lowerShift),
               At(left, top - cut, upperShift), At(right, top - cut, upperShift), u1, u2, v1 + vCut, v2 - vCut);
    DrawQuadUV(At(left, top - cut, upperShift), At(right, top - cut, upperShift), At(left, top, upperShift),
               At(right, top, upperShift), u1, u2, v2 - vCut, v2);
}

void PlayersButtons::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(_position.x), static_cast<float>(_position.y), 0.0f));
    // The first six entries of kCords must be the back cords, because the layer is chosen by index
    // here while DrawCord picks the shape by the front flag.
    for (int c = 0; c < 6; ++c)
        DrawCord(cords[c]);
    for (int i = SignCount - 1; i >= 0; --i) {
        Sign& sign = signs[i];
        if (!sign.visual.GetTexture())
            continue;
        const FPoint centre = Centre(i);
        renderDevice.PushMatrix();
        // Moving to the centre before scaling, and drawing from minus half the size, makes the
        // sign grow about its middle.
        renderDevice.Translate(Vector3(centre.x, centre.y, 0.0f));
        renderDevice.Scale(sign.scale, sign.scale, 1.0f);
        sign.visual.Draw(IPoint(static_cast<int>(-sign.halfWidth), static_cast<int>(-sign.halfHeight)));
        renderDevice.PopMatrix();
    }
    for (int c = 6; c < 12; ++c)
        DrawCord(cords[c]);
    renderDevice.PopMatrix();
}

// Turns the point into pixel coordinates of the current picture at the sign's rest place. Sway,
// lift and scale are left out, so the sensitive area stays put while the sign moves.
bool PlayersButtons::Hit(const Sign& sign, const IPoint& point) const
{
    Render::Texture* texture = sign.visual.GetTexture();
    if (!texture || !sign.normal)
        return false;
    // The widget's position counts here as it does in drawing.
    const float x = static_cast<float>(point.x - _position.x) - sign.rest.x + sign.halfWidth;
    const float y = static_cast<float>(point.y - _position.y) - sign.rest.y + sign.halfHeight;
    // Must come before the casts, which cut towards zero and would turn -0.5 into the valid pixel
    // 0.
    if (x < 0.0f || y < 0.0f)
        return false;
    return texture->HitTest(IPoint(static_cast<int>(x), static_cast<int>(y)));
}

void PlayersButtons::ShowLook(Sign& sign)
{
    // The pressed look needs both flags: a sign held down with the pointer moved off it looks
    // normal, and looks pressed again when the pointer returns.
    if (sign.hovered && sign.isPressed)
        sign.visual.SetState(sign.pressed);
    else if (sign.hovered)
        sign.visual.SetState(sign.active);
    else
        sign.visual.SetState(sign.normal);
}

void PlayersButtons::MouseMove(const IPoint& point)
{
    bool anyHovered = false;
    bool anyPressed = false;
    // All flags are cleared first, so that at most one sign, the first one hit, ends up hovered;
    // the looks are chosen only after that.
    for (Sign& sign : signs) {
        sign.hovered = false;
        anyPressed = anyPressed || sign.isPressed;
    }
    for (Sign& sign : signs)
        if (Hit(sign, point)) {
            sign.hovered = true;
            anyHovered = true;
            break;
        }
    for (Sign& sign : signs)
        ShowLook(sign);
    if (anyHovered) {
        if (anyPressed)
            CursorPressed();
        else
            CursorActive();
    }
}

bool PlayersButtons::MouseDown(const IPoint& point)
{
    for (Sign& sign : signs) {
        if (!Hit(sign, point)) {
            sign.isPressed = false;
            continue;
        }
        sign.isPressed = true;
        sign.visual.SetState(sign.pressed);
        CursorPressed();
        return true;
    }
    return false;
}

// The release point is not examined: the hovered flag from the last MouseMove decides. Moving off
// a sign before letting go therefore cancels the press, and every sign is released either way.
void PlayersButtons::MouseUp(const IPoint&)
{
    for (Sign& sign : signs) {
        if (sign.hovered && sign.isPressed)
            Core::messageManager.putMessage(Message(sign.name, "press"));
        sign.isPressed = false;
    }
}

void PlayersButtons::AcceptMessage(const Message& message)
{
    if (message.is("Rand"))
        for (Sign& sign : signs)
            sign.Reshuffle();
}

GUI::Widget* CreatePlayersButtons(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<PlayersButtons>(element);
}
