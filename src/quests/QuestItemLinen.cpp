/*
 * Two quest items built on QuestItemAura: a washing line whose pieces are clicked off one by one,
 * and a butterfly that flies away on a message. A piece goes from Hanging to Flying to Gone: a
 * click starts it and sends its commands, Update moves it on, and Draw chooses the picture by
 * state. When no piece hangs any more, the line sends its collect commands once. The butterfly
 * sits Perched until "Fly Out", then glides to the end of its path and perches again. Saved states
 * hold only what was taken or scared off, and loading rebuilds the rest from that.
 */
#include "quests/QuestItemLinen.h"

#include "quests/QuestController.h"

#include "base/GameSounds.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kXAxis(1.0f, 0.0f, 0.0f);
const Vector3 kYAxis(0.0f, 1.0f, 0.0f);
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The item's picture frame: its position, its turn about the picture's
// centre and its scale.
void PushPictureFrame(const QuestItem& item)
{
    const int w = item.GetWidth();
    const int h = item.GetHeight();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // This matrix is left on the stack for the caller, who has to pop it once after drawing.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(item.x, item.y, 0.0f));
    renderDevice.Translate(Vector3(static_cast<float>(w / 2), static_cast<float>(h / 2), 0.0f));
    renderDevice.Rotate(kZAxis, item.angle);
    renderDevice.Scale(item.scale, item.scale, 1.0f);
    renderDevice.Translate(Vector3(static_cast<float>(-(w / 2)), static_cast<float>(-(h / 2)), 0.0f));
}

// An empty box adds nothing, so the other is returned as it is. Sums are taken in 64 bits because
// x + width can pass the int range, and the size is capped at 2^30. Boxes (0, 0, 10, 10) and (20,
// 5, 10, 10) give (0, 0, 30, 15).
IRect Union(const IRect& a, const IRect& b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const long long x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const long long x1 = std::max(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
    const long long y1 = std::max(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height);
    const long long limit = 1LL << 30;
    return IRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::min(limit, x1 - x0)),
                 static_cast<int>(std::min(limit, y1 - y0)));
}

} // namespace

// ---- one piece of laundry ----------------------------------------------------------------------

LinenPiece::LinenPiece() = default;
LinenPiece::~LinenPiece() = default;
LinenPiece::LinenPiece(LinenPiece&&) noexcept = default;
LinenPiece& LinenPiece::operator=(LinenPiece&&) noexcept = default;

// The point is given relative to the line's corner and is turned into a pixel of the piece's
// picture: with the piece at (40, 10), the point (45, 30) is pixel (5, 20). The subtraction is
// done in 64 bits, and a result outside the int range counts as a miss.
bool LinenPiece::IsOpaqueAt(const IPoint& local) const
{
    if (!texture)
        return false;
    const long long px = static_cast<long long>(local.x) - position.x;
    const long long py = static_cast<long long>(local.y) - position.y;
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX)
        return false;
    return texture->IsOpaque(static_cast<int>(px), static_cast<int>(py));
}

bool LinenPiece::OnClick(const IPoint& local, QuestItemLinen& owner)
{
    if (state != Hanging || !IsOpaqueAt(local))
        return false;
    // An item on the cursor blocks the taking; the owner's MouseDown then goes on to treat the
    // click as a use of that item.
    if (!owner.HeldItem().getPublisher().empty())
        return false;
    // The state changes before the commands go out, so whatever they set off already finds this
    // piece off the line.
    state = Flying;
    for (const OnFoundMessage& c : commands)
        SendQuestCommand(controller, c);
    gameSounds().PlaySample("quest_item_found", false);
    return true;
}

// The owner passes twice the frame time. At t * 0.5 the flight therefore lasts one second, and the
// fade at t * 20 takes a fortieth of a second. The call that ends the flight also begins the fade,
// as the second test sees the new state.
void LinenPiece::Update(float t)
{
    if (state == Flying) {
        progress += t * 0.5f;
        if (progress > 1.0f) {
            progress = 1.0f;
            state = Gone;
        }
        wavePhase += t * 2.0f;
    }
    if (state == Gone)
        fade = std::min(1.0f, fade + t * 20.0f);
}

// Path keys use the same coordinates as the hanging position, the corner of the picture. A piece
// without keys spends its flight where it hung.
FPoint LinenPiece::FlightPoint(float at) const
{
    if (flightPath.keyCount() == 0)
        return FPoint(static_cast<float>(position.x), static_cast<float>(position.y));
    return flightPath.getGlobalFrame(at);
}

float LinenPiece::FlightAngle(float at) const
{
    return flightAngle.keyCount() == 0 ? 0.0f : flightAngle.getGlobalFrame(at);
}

void LinenPiece::Draw()
{
    if (!texture)
        return;
    texture->Bind();
    if (state == Hanging) {
        texture->Draw(position);
        return;
    }
    const IRect image = texture->GetBitmapRect();
    const float w = static_cast<float>(image.width);
    const float h = static_cast<float>(image.height);
    // A piece that is Gone stays at the end of its path while it fades.
    const float at = state == Flying ? progress : 1.0f;
    const FPoint point = FlightPoint(at);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(point.x, point.y, 0.0f));
    renderDevice.Translate(Vector3(w / 2.0f, h / 2.0f, 0.0f));
    renderDevice.Rotate(kZAxis, FlightAngle(at));
    renderDevice.Translate(Vector3(-w / 2.0f, -h / 2.0f, 0.0f));
    if (state == Flying) {
        // Made at the first drawing in flight, so pieces that only hang or are loaded as Gone
        // never get a mesh.
        if (!mesh)
            mesh.reset(new GridMesh(10, 10, true));
        FRect rect(image);
        FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
        texture->AdjustRect(rect, uv);
        // Only uv is taken over from AdjustRect; the mesh itself spans the full picture, with its
        // corner at the origin of the frame set up above.
        mesh->SetRect(IRect(0, 0, image.width, image.height), uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
        // Rows 0 and 9 and column 9 keep their rest places.
        for (int r = 1; r <= 8; ++r)
            for (int c = 0; c <= 8; ++c) {
                // Neighbours along a row or column are one radian apart, so the ripple runs
                // diagonally. Each moving vertex circles its rest place at a radius of 1.1;
                // wavePhase grows by 4 a second, which makes 6 radians, nearly one turn.
                const float a = static_cast<float>(r + c) + wavePhase * 1.5f;
                mesh->SetVertexOffset(c, r, std::cos(a) * 1.1f, std::sin(a) * 1.1f, 0);
            }
        mesh->Draw();
    } else {
        // At fade 1 the piece is still drawn, but with an alpha of 0.
        PushAlpha(1.0f - fade);
        texture->Draw(IPoint(0, 0));
        PopAlpha();
    }
    renderDevice.PopMatrix();
}

// ---- the washing line ---------------------------------------------------------------------------

QuestItemLinen::QuestItemLinen(const GardenXmlNode* element, const std::string& itemName, const std::string& script,
                               QuestController* owner)
    : QuestItemAura(element, itemName, script, owner)
{
    const GardenXmlNode* settings = element ? element->first_node("LinenSettings") : nullptr;
    if (!settings)
        appLog.Write("QuestItem: the line " + itemName + " has no LinenSettings; nothing hangs on it", "Gray");
    for (const GardenXmlNode* l = settings ? settings->first_node("Linen") : nullptr; l;
         l = l->next_sibling("Linen")) {
        LinenPiece piece;
        piece.controller = controller;
        piece.position = IPoint(GardenIntAttribute(l, "x", 0), GardenIntAttribute(l, "y", 0));
        const std::string textureId = GardenAttribute(l, "textureId");
        // A piece without a picture still joins the list and so keeps its place in the saved
        // order, but no click can take it.
        if (textureId.empty())
            appLog.Write("QuestItem: a piece of " + itemName + " has no textureId", "Gray");
        else
            piece.texture = Core::resourceManager.GetTexture(textureId, true);
        if (const GardenXmlNode* flight = l->first_node("FoundSpline")) {
            if (const GardenXmlNode* pos = flight->first_node("SplinePos"))
                for (const GardenXmlNode* k = pos->first_node("key"); k; k = k->next_sibling("key"))
                    piece.flightPath.addKey(FPoint(static_cast<float>(GardenIntAttribute(k, "x", 0)),
                                                   static_cast<float>(GardenIntAttribute(k, "y", 0))));
            if (const GardenXmlNode* turn = flight->first_node("SplineAngle"))
                for (const GardenXmlNode* k = turn->first_node("key"); k; k = k->next_sibling("key"))
                    piece.flightAngle.addKey(GardenFloatAttribute(k, "angle", 0.0f));
        }
        // Done after the keys are read, and also for a piece that has none; FlightPoint and
        // FlightAngle check the key count before they sample.
        piece.flightPath.CalculateGradient(false);
        piece.flightAngle.CalculateGradient(false);
        if (const GardenXmlNode* list = l->first_node("Messages"))
            for (const GardenXmlNode* m = list->first_node("message"); m; m = m->next_sibling("message"))
                piece.commands.push_back(ReadQuestCommand(m, itemName, true));
        pieces.push_back(std::move(piece));
    }
    const GardenXmlNode* collect = element ? element->first_node("MessageOnCollect") : nullptr;
    if (!collect)
        appLog.Write("QuestItem: the line " + itemName + " has no MessageOnCollect", "Gray");
    for (const GardenXmlNode* m = collect ? collect->first_node("message") : nullptr; m;
         m = m->next_sibling("message"))
        collectCommands.push_back(ReadQuestCommand(m, itemName, false));
}

QuestItemLinen::~QuestItemLinen() = default;

void QuestItemLinen::Update(float dt)
{
    QuestItem::Update(dt);
    for (LinenPiece& piece : pieces)
        piece.Update(dt * 2.0f);
}

// The item's own picture comes first and the laundry over it, in the same frame, so the pieces
// move, turn and scale with the line. The pops below run in the reverse order of the pushes, with
// PopMatrix closing PushPictureFrame.
void QuestItemLinen::Draw()
{
    QuestItem::Draw();
    if (locked == 1 && !drawSelf)
        return;
    const float fade = locked == 0 ? 1.0f : Clamp01(showProgress);
    PushAlpha(fade);
    PushPictureFrame(*this);
    PushAlpha(alpha / 255.0f);
    PushColor(color);
    for (LinenPiece& piece : pieces)
        piece.Draw();
    PopColor();
    PopAlpha();
    renderDevice.PopMatrix();
    PopAlpha();
}

// The pieces get the click first, in list order, and the first one taken ends the search, so one
// click takes at most one piece. Otherwise a click on the object is passed on with the held item's
// data, or with an empty string when nothing is held, and the result is false.
bool QuestItemLinen::MouseDown(const IPoint& point)
{
    QuestItem::MouseDown(point);
    const IPoint local(GardenTrunc(static_cast<float>(point.x) - x), GardenTrunc(static_cast<float>(point.y) - y));
    for (LinenPiece& piece : pieces)
        if (piece.OnClick(local, *this)) {
            CheckAllCollected();
            return true;
        }
    if (!mouseOver)
        return false;
    const Message held = QueryActiveItem();
    SendPersMessage(held.getPublisher().empty() ? std::string() : held.getData(), name, false, false);
    return false;
}

void QuestItemLinen::MouseMove(const IPoint& point) { QuestItem::MouseMove(point); }

void QuestItemLinen::AcceptMessage(const Message& message) { QuestItemAura::AcceptMessage(message); }

void QuestItemLinen::CheckAllCollected()
{
    // A piece in flight counts as collected, so the commands go out with the click on the last
    // piece and not when it lands.
    for (const LinenPiece& piece : pieces)
        if (piece.state == LinenPiece::Hanging)
            return;
    std::vector<OnFoundMessage> commands;
    // The swap empties the member before anything is sent, so a second call, even one caused by
    // these commands, sends nothing.
    commands.swap(collectCommands);
    for (const OnFoundMessage& c : commands)
        SendQuestCommand(controller, c);
}

// Pieces may hang beyond the line's own picture, so they are tested as well; once taken they no
// longer count.
bool QuestItemLinen::HitTestPixel(const IPoint& point)
{
    const IPoint local(GardenTrunc(static_cast<float>(point.x) - x), GardenTrunc(static_cast<float>(point.y) - y));
    for (const LinenPiece& piece : pieces)
        if (piece.state == LinenPiece::Hanging && piece.IsOpaqueAt(local))
            return true;
    return QuestItem::HitTestPixel(point);
}

// Has to cover whatever HitTestPixel can hit, as the scan for a held item looks only inside this
// box. A line at x 100 with a piece at -20 that is 50 wide gets a box reaching at least from 80 to
// 130.
IRect QuestItemLinen::HitBox()
{
    IRect box = QuestItemAura::HitBox();
    for (const LinenPiece& piece : pieces)
        if (piece.state == LinenPiece::Hanging && piece.texture) {
            const IRect image = piece.texture->GetBitmapRect();
            box = Union(box, IRect(GardenTrunc(x) + piece.position.x, GardenTrunc(y) + piece.position.y,
                                   image.width, image.height));
        }
    return box;
}

// Points at the centre of the first piece still hanging: x 100, piece at 40, width 31 gives 100 +
// 40 + 15 = 155. A piece without a picture gives its corner, and with nothing hanging the base
// class decides.
IPoint QuestItemLinen::GetHintPoint()
{
    for (const LinenPiece& piece : pieces)
        if (piece.state == LinenPiece::Hanging) {
            const IRect image = piece.texture ? piece.texture->GetBitmapRect() : IRect(0, 0, 0, 0);
            return IPoint(GardenTrunc(x + static_cast<float>(piece.position.x + image.width / 2)),
                          GardenTrunc(y + static_cast<float>(piece.position.y + image.height / 2)));
        }
    return QuestItem::GetHintPoint();
}

// Other queries get an empty Message and are not passed to QuestItemAura. The hint is marked as a
// click as long as the line is not hidden.
Message QuestItemLinen::QueryState(const Message& query)
{
    if (!query.is("Get Hint Parametres"))
        return Message();
    Message answer("name", name);
    answer.getVariables().setString("FirstItem", "");
    answer.getVariables().setBool("byClick", showState != "HIDE");
    return answer;
}

// Writes one child per piece in list order, without a name, so LoadState can match them only by
// position; reordering the Linen elements would mix up old saves. A piece in flight is saved as
// found.
void QuestItemLinen::SaveState(TiXmlElement* element)
{
    QuestItemAura::SaveState(element);
    if (!element)
        return;
    for (const LinenPiece& piece : pieces) {
        TiXmlElement child("Linen");
        child.SetAttribute("find", piece.state == LinenPiece::Hanging ? "false" : "true");
        element->InsertEndChild(child);
    }
}

void QuestItemLinen::LoadState(TiXmlElement* element)
{
    QuestItemAura::LoadState(element);
    // Pieces beyond the last saved child keep hanging.
    const TiXmlElement* child = element ? element->FirstChildElement("Linen") : nullptr;
    for (LinenPiece& piece : pieces) {
        if (!child)
            break;
        const char* find = child->Attribute("find");
        if (find && std::string(find) == "true") {
            // Goes straight to Gone without sending the piece's commands again. With fade at 0 it
            // shows briefly at the end of its path and then fades out.
            piece.state = LinenPiece::Gone;
            piece.fade = 0.0f;
        }
        child = child->NextSiblingElement("Linen");
    }
}

// ---- the butterfly ------------------------------------------------------------------------------

QuestItemButterfly::QuestItemButterfly(const GardenXmlNode* element, const std::string& itemName,
                                       const std::string& script, QuestController* owner)
    : QuestItemAura(element, itemName, script, owner)
{
    wingTexture = Core::resourceManager.GetTexture("#Butterfly" + std::to_string(RandomInt(1, 5)) + "Right");
    if (wingTexture)
        wingTexture->SetAddressMode(1);
    // A random start phase keeps several butterflies from beating their wings in step.
    flapPhase = 7.0f * static_cast<float>(RandomDraw()) / 32768.0f;
    if (const GardenXmlNode* spline = element ? element->first_node("Spline") : nullptr)
        for (const GardenXmlNode* k = spline->first_node("key"); k; k = k->next_sibling("key")) {
            if (!HasGardenAttribute(k, "x") || !HasGardenAttribute(k, "y"))
                appLog.Write("QuestItem: a key of the butterfly " + itemName + " lacks x or y", "Gray");
            path.AddPointTwice(Vector3(GardenFloatAttribute(k, "x", 0.0f), GardenFloatAttribute(k, "y", 0.0f), -1000.0f));
        }
    path.ComputeTangents(false);
    heading = angle;
    // Set before PathPoint is called, which returns yBound as the depth when the path has no keys.
    // The value matches the depth given to every key above.
    yBound = -1000.0f;
    flightStart = flightTarget = PathPoint(0.0f);
    state = Perched;
}

Vector3 QuestItemButterfly::PathPoint(float t) const
{
    if (path.keyCount() == 0)
        return Vector3(x, y, yBound);
    return path.GetPoint(t);
}

// The flight starts from the present place, so a second call in mid-air sets off again from there.
// Only the end of the path is used as target; Update goes there by its own curve and not through
// the keys between.
void QuestItemButterfly::StartFlight()
{
    flightStart = Vector3(x, y, yBound);
    flightTarget = PathPoint(1.0f);
    progress = 0.0f;
    state = Flying;
}

void QuestItemButterfly::Update(float dt)
{
    QuestItem::Update(dt);
    if (state == Perched) {
        flapPhase += dt * 1.5f;
        // The product of two sines of unrelated speeds gives an uneven flutter; its absolute value
        // keeps the wings between 0 and 90 degrees.
        wingAngle = std::fabs(std::sin(flapPhase * 0.13f) * std::sin(flapPhase * 0.61f + 1.7f)) * 90.0f;
        return;
    }
    flapPhase += dt * flapSpeed;
    const float s = std::sin(flapPhase);
    wingAngle = s * 70.0f;
    // At 0.3 a second the flight takes about 3.3 seconds.
    progress += dt * 0.3f;
    if (progress > 1.0f) {
        progress = 0.0f;
        // The place is set to the exact target, which drops the last bit of wing bob and any
        // rounding from the curve.
        flightStart = flightTarget;
        x = flightTarget.x;
        y = flightTarget.y;
        yBound = flightTarget.z;
        state = Perched;
        return;
    }
    const float e = ease(progress, 0.2f, 0.2f);
    // The ends are returned as they are, so e outside 0 to 1 cannot overshoot and no rounding
    // creeps in there.
    auto lerp = [e](float a, float b) { return e <= 0.0f ? a : e >= 1.0f ? b : a + (b - a) * e; };
    // Two side waves of 5 and one arc of 30 lie on top of the glide. At progress 0.5 the side wave
    // is 0, y is 30 above its straight-line value and depth 30 below it, apart from the wing bob.
    // At progress 0 and 1 the waves vanish, so start and landing fit the path.
    x = lerp(flightStart.x, flightTarget.x) + std::sin(progress * kPi * 4.0f) * 5.0f;
    y = lerp(flightStart.y, flightTarget.y) + std::sin(progress * kPi) * 30.0f - s * 5.0f;
    yBound = lerp(flightStart.z, flightTarget.z) - std::sin(progress * kPi) * 30.0f;
}

// "Fly Out" is not used up here: after the flight has started and the status is set, it goes to
// QuestItemAura like any other message.
void QuestItemButterfly::AcceptMessage(const Message& message)
{
    if (message.is("Fly Out")) {
        StartFlight();
        scared = true;
        if (controller)
            controller->SetItemStatus(name, "useall");
    }
    QuestItemAura::AcceptMessage(message);
}

// The hit area is an open square of 10 to each side of the position, whatever the wings show.
bool QuestItemButterfly::HitTestPixel(const IPoint& p)
{
    const float px = static_cast<float>(p.x);
    const float py = static_cast<float>(p.y);
    return x - 10.0f < px && px < x + 10.0f && y - 10.0f < py && py < y + 10.0f;
}

IRect QuestItemButterfly::HitBox() { return IRect(GardenTrunc(x) - 11, GardenTrunc(y) - 11, 23, 23); }

void QuestItemButterfly::Draw()
{
    const float opacity = (locked == 0 ? 1.0f : Clamp01(showProgress)) * alpha / 255.0f;
    PushAlpha(opacity);
    PushColor(color);
    // The wings turn in space, so they are drawn with a perspective camera opening 45 degrees in
    // height. Moved back by 384 / tan(22.5 degrees), about 927, the view is 768 units high and
    // 1024 wide, so one unit equals one scene pixel at that depth. Subtracting 512 and 384 moves
    // the origin from the corner to the centre.
    const float tanEighth = std::tan(kPi / 8.0f);
    const float a = 100.0f * tanEighth;
    const float b = a * 1024.0f / 768.0f;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PushMatrix();
    renderDevice.SetProjectionOffCenter(-b, b, -a, a, 100.0f, 10000.0f);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    // Lets the nearer wing hide the other whatever the drawing order; it is switched off again
    // below for the flat drawing that follows.
    renderDevice.SetDepthTest(true);
    renderDevice.Translate(Vector3(0.0f, 0.0f, -384.0f / tanEighth));
    renderDevice.Translate(Vector3(x - 512.0f, y - 384.0f, 0.0f));
    renderDevice.Scale(scale, scale, scale);
    renderDevice.Rotate(kXAxis, tilt);
    renderDevice.Rotate(kZAxis, heading - 90.0f);
    if (wingTexture) {
        const int h = wingTexture->GetBitmapRect().height;
        for (int wing = 0; wing < 2; ++wing) {
            renderDevice.PushMatrix();
            // Both wings use one picture, whose edge lies on the body's axis. The second is
            // mirrored and turned the opposite way, so the pair opens and closes evenly.
            renderDevice.Rotate(kYAxis, wing == 0 ? -wingAngle : wingAngle);
            if (wing == 1)
                renderDevice.Scale(-1.0f, 1.0f, 1.0f);
            wingTexture->Bind();
            wingTexture->Draw(IPoint(0, -(h / 2)));
            renderDevice.PopMatrix();
        }
    }
    renderDevice.SetDepthTest(false);
    renderDevice.PopMatrix();
    // Each matrix has to be popped in the mode it was pushed in, and the world mode is set again
    // for whatever draws next.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    PopColor();
    PopAlpha();
    if (locked == 0) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 100, 0));
        DrawRectOutline(GardenTrunc(x) - 10, GardenTrunc(y) - 10, 20, 20);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    DrawContentPanel();
}

void QuestItemButterfly::SaveState(TiXmlElement* element)
{
    QuestItemAura::SaveState(element);
    if (element)
        element->SetAttribute("scare", scared ? "true" : "false");
}

// The flight is replayed through the message, so a scared butterfly flies again after loading and
// the controller gets the "useall" status once more.
void QuestItemButterfly::LoadState(TiXmlElement* element)
{
    QuestItemAura::LoadState(element);
    const char* scare = element ? element->Attribute("scare") : nullptr;
    if (scare && std::string(scare) == "true")
        AcceptMessage(Message("Fly Out"));
}

QuestItem* CreateQuestItemLinen(const GardenXmlNode* element, const std::string& name, const std::string& script,
                                QuestController* controller)
{
    return new QuestItemLinen(element, name, script, controller);
}

QuestItem* CreateQuestItemButterfly(const GardenXmlNode* element, const std::string& name,
                                    const std::string& script, QuestController* controller)
{
    return new QuestItemButterfly(element, name, script, controller);
}
