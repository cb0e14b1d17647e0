/*
 * Draws a board that swings about a pivot above it, with four cord meshes that bend to follow.
 * MouseMove and the "Rand" message change only the speed; Update turns speed into an angle and
 * moves the cord vertices, and Draw shows the result. Cord textures must be loaded before
 * LayCords, which sizes the meshes from them and also sets the pivot and the swing constants. The
 * derived dialog repeats both steps with its own textures and higher back cords.
 */
#include "controls/CaptionDialog.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/WidgetFactory.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A missing child or attribute counts as 0, and only whole numbers are read: "12.7" gives 12.
FPoint ShiftChild(TiXmlElement* element, const char* name)
{
    TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    if (!child)
        return FPoint(0.0f, 0.0f);
    int x = 0, y = 0;
    if (const char* t = child->Attribute("x"))
        std::sscanf(t, "%d", &x);
    if (const char* t = child->Attribute("y"))
        std::sscanf(t, "%d", &y);
    return FPoint(float(x), float(y));
}

float SignOf(float v)
{
    return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f;
}

// The grid's own draw: the buffer's Draw(int n = -1) shares its name, and
// some compilers find a plain call ambiguous.
void DrawGrid(GridMesh& mesh)
{
    void (GridMesh::*draw)() = &GridMesh::Draw;
    (mesh.*draw)();
}

FPoint Rotated(const FPoint& p, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return FPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

} // namespace

CaptionDialog::CaptionDialog(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    const char* texture = element ? element->Attribute("texture") : nullptr;
    if (texture) {
        board = Core::resourceManager.GetTexture(texture, true);
        if (!board)
            appLog.WriteError("CaptionDialog", "\"" + name + "\": no texture \"" + texture + "\"; no board is drawn");
    } else {
        appLog.WriteError("CaptionDialog", "\"" + name + "\" has no \"texture\"; no board is drawn");
    }
    if (board)
        boardCorner = FPoint(-float(board->textureWidth) / 2.0f, -float(board->textureHeight) / 2.0f);
    cordShift = ShiftChild(element, "ShiftCord");
    leftHoleShift = ShiftChild(element, "LeftHoleShift");
    rightHoleShift = ShiftChild(element, "RightHoleShift");
    cords[0].reset(new GridMesh(2, 5, true));
    cords[1].reset(new GridMesh(2, 2, true));
    cords[2].reset(new GridMesh(2, 5, true));
    cords[3].reset(new GridMesh(2, 2, true));
    LoadCords("#leftFrontCaption", "#leftBackCaption", "#rightFrontCaption", "#rightBackCaption");
    CaptionDialog::BuildFrame();
}

CaptionDialog::~CaptionDialog() = default;

void CaptionDialog::LoadCords(const char* leftFront, const char* leftBack, const char* rightFront,
                              const char* rightBack)
{
    const char* names[4] = {leftFront, leftBack, rightFront, rightBack};
    for (int i = 0; i < 4; ++i)
        cordTextures[i] = Core::resourceManager.GetTexture(names[i], true);
}

void CaptionDialog::LayCords(int backRise)
{
    pivot = FPoint(0.0f, 250.0f);
    attach[0] = FPoint(-115.0f, 5.0f);
    attach[1] = FPoint(-107.0f, 5.0f);
    attach[2] = FPoint(108.0f, 3.0f);
    attach[3] = FPoint(116.0f, 3.0f);
    // The points become relative to the pivot, as Rotated turns about the origin. The x shift is
    // mirrored: 10 moves the left points from -115 and -107 to -125 and -117, and the right ones
    // from 108 and 116 to 118 and 126.
    for (int i = 0; i < 2; ++i) {
        attach[i].x -= pivot.x + cordShift.x;
        attach[i].y -= pivot.y + cordShift.y;
    }
    for (int i = 2; i < 4; ++i) {
        attach[i].x -= pivot.x - cordShift.x;
        attach[i].y -= pivot.y - cordShift.y;
    }
    const IPoint left(Math::Round(leftHoleShift.x), Math::Round(leftHoleShift.y));
    const IPoint right(Math::Round(rightHoleShift.x), Math::Round(rightHoleShift.y));
    const IPoint corners[4] = {
        IPoint(left.x - 122, left.y + 3), IPoint(left.x - 112, left.y + 16 + backRise),
        IPoint(right.x + 100, right.y), IPoint(right.x + 100, right.y + 13 + backRise)};
    for (int i = 0; i < 4; ++i) {
        Render::Texture* t = cordTextures[i];
        if (!t)
            continue;
        // Only the image's part of the texture is mapped: an image 100 wide in a texture 128 wide
        // ends at u = 0.78125.
        const float uEnd = t->textureWidth > 0 ? float(t->imageWidth) / float(t->textureWidth) : 1.0f;
        const float vEnd = t->textureHeight > 0 ? float(t->imageHeight) / float(t->textureHeight) : 1.0f;
        cords[i]->SetRect(IRect(corners[i].x, corners[i].y, t->imageWidth, t->imageHeight), 0.0f, uEnd, 0.0f, vEnd);
    }
    // Without friction, angleRate 5 and spring 1 give a swing of 2π/√5, about 2.8 seconds,
    // whatever its size. A start at maxSpeed reaches about 0.009 · √5 = 0.02 radians, a little
    // over one degree.
    friction = 0.3f;
    maxSpeed = 0.009f;
    spring = 1.0f;
    angleRate = 5.0f;
    pushGain = 0.0000003f;
}

void CaptionDialog::BuildFrame()
{
    LayCords(0);
}

void CaptionDialog::Update(float dt)
{
    sincePush += dt;
    // A long frame counts as 0.3 seconds at most, so one step cannot throw the board far out.
    const float a = std::min(dt, 0.3f);
    if (speed != 0.0f) {
        // The floor of 0.01 makes friction take a steady amount from slow swings, so they come to
        // a stop instead of fading forever. A change of sign means the step went past zero, and
        // the speed is set to 0.
        const float f = friction * a * std::max(std::fabs(speed), 0.01f) * SignOf(speed);
        speed -= f;
        if (SignOf(speed) == -SignOf(f))
            speed = 0.0f;
    }
    // Settles the last small angle without swinging. Below about 0.003 radians the speed the
    // spring adds in one update is less than the friction of the next equal one, so the speed
    // returns to 0 and this branch runs until the angle is 0.
    if (speed == 0.0f && angle != 0.0f && std::fabs(angle) < 0.01f) {
        const float g = angleRate * a * std::max(std::fabs(angle), 0.0005f) * SignOf(angle);
        const float before = angle;
        angle -= g;
        if (SignOf(angle) != SignOf(before))
            angle = 0.0f;
    } else {
        angle += angleRate * speed * a;
    }
    speed -= spring * angle * a;

    FPoint d[4];
    for (int i = 0; i < 4; ++i) {
        // The offset is measured from the rest position, so errors do not add up over updates. At
        // 0.02 radians the point (-115, -245) moves by about (4.9, -2.3).
        const FPoint r = Rotated(attach[i], angle);
        d[i] = FPoint(r.x - attach[i].x, r.y - attach[i].y);
    }
    for (int side = 0; side < 2; ++side) {
        GridMesh& front = *cords[side * 2];
        GridMesh& back = *cords[side * 2 + 1];
        const FPoint& first = d[side * 2];
        const FPoint& second = d[side * 2 + 1];
        // The front cord's first two rows move fully with the board, the third by half, and the
        // last two stay, which bends the strip.
        for (int row = 0; row < 2; ++row) {
            front.SetVertexOffset(0, row, first.x, first.y, 0);
            front.SetVertexOffset(1, row, second.x, second.y, 0);
        }
        front.SetVertexOffset(0, 2, first.x * 0.5f, first.y * 0.5f, 0);
        front.SetVertexOffset(1, 2, second.x * 0.5f, second.y * 0.5f, 0);
        back.SetVertexOffset(0, 0, first.x, first.y, 0);
        back.SetVertexOffset(1, 0, second.x, second.y, 0);
    }
}

void CaptionDialog::MouseMove(const IPoint& p)
{
    bool inside = false;
    if (board) {
        const int left = _position.x + Math::Round(boardCorner.x);
        const int bottom = _position.y + Math::Round(boardCorner.y);
        inside = p.x >= left && p.y >= bottom && p.x < left + board->imageWidth && p.y < bottom + board->imageHeight;
    }
    _hovered = inside;
    // Forgetting the last point makes the next accepted move only set a new start, without a push.
    // The time test also keeps the division by sincePush below away from zero.
    if (!inside || p.x == lastPoint.x || !(sincePush > 0.001f)) {
        lastPoint = IPoint(-1, -1);
        return;
    }
    if (lastPoint.x != -1 || lastPoint.y != -1) {
        const float n = float(std::min(std::abs(lastPoint.x - p.x), 10));
        // Ten pixels or more after 0.016 seconds add about 0.00019 in the direction of the mouse;
        // the same distance in less time pushes harder.
        const float g = pushGain * n / sincePush;
        speed += p.x >= lastPoint.x ? g : -g;
        speed = std::max(-maxSpeed, std::min(maxSpeed, speed));
    }
    lastPoint = p;
    sincePush = 0.0f;
}

void CaptionDialog::AcceptMessage(const Message& message)
{
    if (!message.is("Rand"))
        return;
    // Replaces the current speed instead of adding to it: r = 0.5 gives 0.00675 to either side,
    // and r near 1 comes close to maxSpeed.
    const float r = float(RandomDraw()) / 32768.0f;
    const float s = float(RandomDraw()) / 32768.0f < 0.5f ? -1.0f : 1.0f;
    speed = s * (0.0045f + r * 0.0045f);
}

// The order makes the layers: back cords, board, front cords. The cords are drawn unrotated
// because Update has already moved their vertices.
void CaptionDialog::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(_position.x), float(_position.y), 0.0f));
    for (int i : {1, 3})
        if (cordTextures[i]) {
            cordTextures[i]->Bind(0, 0);
            DrawGrid(*cords[i]);
        }
    if (board) {
        renderDevice.PushMatrix();
        // Moving to the pivot, rotating, and drawing at the corner less the pivot turns the board
        // about the pivot; at angle 0 it lands on boardCorner.
        renderDevice.Translate(Vector3(pivot.x, pivot.y, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle * 180.0f / float(M_PI));
        board->DrawAtF(FPoint(boardCorner.x - pivot.x, boardCorner.y - pivot.y));
        renderDevice.PopMatrix();
    }
    for (int i : {0, 2})
        if (cordTextures[i]) {
            cordTextures[i]->Bind(0, 0);
            DrawGrid(*cords[i]);
        }
    renderDevice.PopMatrix();
}

CaptionDialogNew::CaptionDialogNew(const std::string& name, TiXmlElement* element) : CaptionDialog(name, element)
{
    // The base constructor has already laid the frame for its own textures, so the meshes must be
    // sized again after this load.
    LoadCords("#leftFrontCaptionNew", "#leftBackCaptionNew", "#rightFrontCaptionNew", "#rightBackCaptionNew");
    CaptionDialogNew::BuildFrame();
}

void CaptionDialogNew::BuildFrame()
{
    LayCords(4);
}

GUI::Widget* CreateCaptionDialog(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<CaptionDialog>(element);
}

GUI::Widget* CreateCaptionDialogNew(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<CaptionDialogNew>(element);
}
