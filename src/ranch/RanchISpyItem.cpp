/*
 * Drives one searchable item from load to removal. A press that hits it sends the item a "Find"
 * message, StartFind sets up the flight, and UpdateSearch then has to be called with each time
 * step until it returns true. x and y stay the resting place for hits, dragging and saving, while
 * drawPosition, curveScale and alpha carry what is shown. The rectangle variant replaces only the
 * hit test, the clone and the saved child element. Editing works on the same fields, so a moved or
 * turned item saves what is on screen.
 */
#include "ranch/RanchISpyItem.h"

#include "base/GameInfo.h"
#include "hub/RanchISpyPanel.h"
#include "ranch/RanchISpy.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/NumberScan.h"
#include "core/Spline.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

// "%f" of the attribute; a value it cannot read gives 0.
float FileFloat(const GardenXmlNode* element, const char* name, float fallback)
{
    // The fallback serves a missing attribute only. A size that is present but unreadable becomes
    // 0 rather than 1, and ToPicture then refuses every hit on the item.
    if (!HasGardenAttribute(element, name))
        return fallback;
    float value = 0.0f;
    // Infinity and NaN are turned into 0 as well, so they never reach the matrices or the flight.
    return Core::ScanFloat(GardenAttribute(element, name).c_str(), value) && std::isfinite(value) ? value : 0.0f;
}

// Places far beyond the screen are brought nearer, so that the flights'
// distances stay finite.
constexpr float kFar = 1.0e6f;
// The constant stands first in std::min on purpose: a NaN fails the comparison, so the constant is
// returned and NaN becomes 1.0e6 instead of passing through.
float Near(float value) { return std::max(-kFar, std::min(kFar, value)); }

FPoint EndPoint(const GardenXmlNode* parent, const char* name)
{
    // A null parent or a missing point gives the default point, so callers can pass on the result
    // of first_node unchecked.
    const GardenXmlNode* node = parent ? parent->first_node(name) : nullptr;
    if (!node)
        return FPoint();
    return FPoint(Near(FileFloat(node, "x", 0.0f)), Near(FileFloat(node, "y", 0.0f)));
}

} // namespace

float ReadItemTimeScale(const GardenXmlNode* element, float fallback)
{
    // The element's own attribute wins even if its text cannot be read: the result is then 0, not
    // the child's value.
    if (HasGardenAttribute(element, "time_scale"))
        return FileFloat(element, "time_scale", fallback);
    const GardenXmlNode* attributes = element ? element->first_node("attributes") : nullptr;
    if (HasGardenAttribute(attributes, "time_scale"))
        return FileFloat(attributes, "time_scale", fallback);
    return fallback;
}

void ReadItemEnds(const GardenXmlNode* element, Vector3& end0, Vector3& end1)
{
    const GardenXmlNode* attributes = element ? element->first_node("attributes") : nullptr;
    end0 = EndPoint(attributes, "pos0").ToVector3();
    end1 = EndPoint(attributes, "pos1").ToVector3();
}

void WriteItemEnds(TiXmlElement* element, const Vector3& end0, const Vector3& end1)
{
    // TinyXML's InsertEndChild stores a copy, so each element is filled completely before it is
    // inserted, from the points outwards to the parent.
    TiXmlElement attributes("attributes");
    TiXmlElement pos0("pos0");
    SetFloat(&pos0, "x", end0.x);
    SetFloat(&pos0, "y", end0.y);
    TiXmlElement pos1("pos1");
    SetFloat(&pos1, "x", end1.x);
    SetFloat(&pos1, "y", end1.y);
    attributes.InsertEndChild(pos0);
    attributes.InsertEndChild(pos1);
    element->InsertEndChild(attributes);
}

// ---- RanchISpyItem ---------------------------------------------------------------------------

RanchISpyItem::RanchISpyItem() : GardenObject(std::string()) {}

RanchISpyItem::RanchISpyItem(const GardenXmlNode* element, const std::string& name) : GardenObject(element, name)
{
    // The base class has read the place already; it is limited here, before drawPosition is taken
    // from it below.
    x = Near(x);
    y = Near(y);
    yBound = Near(yBound);
    texID = GardenAttribute(element, "texID");
    // Without a texID the texture stays null: DrawItem then draws only the effects, and HitTest
    // fails.
    if (!texID.empty()) {
        texture = Core::resourceManager.GetTexture(texID, true);
        if (texture)
            textureRect = texture->GetBitmapRect();
    }
    angle = FileFloat(element, "angle", 0.0f);
    size = FileFloat(element, "size", 1.0f);
    mirrored = GardenAttribute(element, "mirror") == "true";
    curveScale = RanchISpyScaleAt(0.0f);
    // Where a hidden item is drawn (and hit) before its first update.
    drawPosition = Vector3(x, y, 0.0f);
}

RanchISpyItem::~RanchISpyItem() = default;

// Clones start from a default-constructed item, so a field added to the class has to be added here
// too or clones lose it. foundEffect stays null in the copy because it points into the source's
// own effects container.
void RanchISpyItem::CopyItemFields(const RanchISpyItem& other)
{
    GardenObject::operator=(other);
    searchState = other.searchState;
    index = other.index;
    dragging = other.dragging;
    mirrored = other.mirrored;
    textureRect = other.textureRect;
    flightTime = other.flightTime;
    flightTarget = other.flightTarget;
    angle = other.angle;
    size = other.size;
    drawPosition = other.drawPosition;
    curveScale = other.curveScale;
    editMode = other.editMode;
    editing = other.editing;
}

// The caller owns the new item. Each subclass needs its own override, otherwise its clone would be
// a plain RanchISpyItem.
RanchISpyItem* RanchISpyItem::Clone() const
{
    RanchISpyItem* copy = new RanchISpyItem();
    copy->CopyItemFields(*this);
    return copy;
}

void RanchISpyItem::StartFind()
{
    flightTime = 0.0f;
    searchState = Flying;
    const float halfW = textureRect.width / 2.0f;
    const float halfH = textureRect.height / 2.0f;
    // The pointer is only borrowed: the container keeps the effect, and UpdateFlight drops the
    // pointer when the effect is gone.
    foundEffect = effects.AddEffect("Shlef21");
    if (foundEffect) {
        foundEffect->SetPosition(FPoint(halfW + drawPosition.x, halfH + drawPosition.y));
        foundEffect->Reset();
    }
    // drawPosition is the picture's corner, so half the size is taken off for the centre to land
    // on the target. An 80 by 60 picture aims its corner 40 left of and 30 below the target
    // values.
    flightTarget = RanchISpyFindTarget - Vector3(halfW, halfH, 0.0f);
}

// Returns true only when the item was Done before the call. The step that ends the fade still
// returns false, so the caller learns of it one update later.
bool RanchISpyItem::UpdateFlight(float dt)
{
    switch (searchState) {
    case Done:
        return true;
    case Hidden:
        // Copied in every update so that a drag, which changes only x and y, shows on screen.
        drawPosition = Vector3(x, y, 0.0f);
        break;
    case Flying: {
        // flightTime is a fraction, not seconds: at 0.7 a second the flight lasts about 1.43
        // seconds.
        flightTime += 0.7f * dt;
        const float u = std::min(flightTime, 1.0f);
        drawPosition = LerpVector3(Vector3(x, y, 0.0f), flightTarget, ease(u, 0.3f, 0.2f));
        // The sine adds an arch to the straight path: 0 at both ends and 200 units halfway, at u =
        // 0.5.
        drawPosition.y += 200.0f * std::sin(kPi * u);
        curveScale = RanchISpyScaleAt(u);
        // The state changes in the same step, so the counter is told exactly once per flight.
        // flightTime goes back to 0 because the fade counts with it again.
        if (u >= 1.0f) {
            flightTime = 0.0f;
            searchState = Fading;
            curveScale = RanchISpyScaleAt(1.0f);
            if (CurrentRanchISpyPanel)
                CurrentRanchISpyPanel->AcceptMessage(Message("DecrementItems"));
        }
        break;
    }
    case Fading:
        // The fade takes about 0.67 seconds. The last step may carry flightTime past 1 and alpha
        // below 0, which is why alpha is set to 0 at the end.
        flightTime += 1.5f * dt;
        alpha = 1.0f - flightTime;
        if (flightTime > 1.0f) {
            searchState = Done;
            alpha = 0.0f;
        }
        break;
    default:
        break;
    }
    // The effect observer advances the effect and deletes it once it has
    // ended: the item only moves it while it lives.
    if (foundEffect && !effects.Holds(foundEffect))
        foundEffect = nullptr;
    if (foundEffect) {
        foundEffect->SetPosition(GetCenter());
        // The pointer is cleared before FinishAll, so nothing here can use the effect after the
        // container has dealt with it.
        if (foundEffect->finished) {
            foundEffect = nullptr;
            effects.FinishAll();
        }
    }
    return false;
}

bool RanchISpyItem::UpdateSearch(float dt) { return UpdateFlight(dt); }

void RanchISpyItem::DrawItem()
{
    // The alpha covers the effects as well as the picture, so both fade together.
    PushAlpha(alpha);
    // Drawn before the item's matrix is set up: the effects are placed by SetPosition at the
    // item's centre and must not be moved, turned or scaled a second time.
    effects.Draw();
    const float halfW = textureRect.width / 2.0f;
    const float halfH = textureRect.height / 2.0f;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // The picture's points pass through these steps from the last to the first: centre to the
    // origin, mirror, scale, turn, then out to drawPosition. This keeps the centre fixed whatever
    // the angle and size.
    renderDevice.Translate(drawPosition);
    renderDevice.Translate(Vector3(halfW, halfH, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    renderDevice.ScaleUniform(curveScale * size);
    if (mirrored)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    renderDevice.Translate(Vector3(-halfW, -halfH, 0.0f));
    if (texture) {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    }
    renderDevice.PopMatrix();
    PopAlpha();
}

// Draws the item only at its hiding place. Once it is found, DrawItem has to be called directly
// for the flight and the fade to be seen.
void RanchISpyItem::Draw()
{
    if (searchState == Hidden)
        DrawItem();
}

bool RanchISpyItem::ToPicture(const FPoint& point, FPoint& picture) const
{
    // The size is a divisor below, so 0 and non-finite values are turned away first.
    if (size == 0.0f || !std::isfinite(size))
        return false;
    const FPoint half(textureRect.width / 2.0f, textureRect.height / 2.0f);
    // For a 100 by 100 picture at (200, 100) with size 2 and angle 0, the point (300, 150) lies
    // (50, 0) from the centre offset, becomes (25, 0) after the division and gives pixel (75, 50).
    // Mirrored, it gives (25, 50).
    FPoint q = (point - FPoint(x, y) - half).Rotated(-angle * kDegrees) / size;
    if (mirrored)
        q.x = -q.x;
    picture = q + half;
    // A very small size can still overflow the division, and such a point must not be converted to
    // integers by the callers.
    return std::isfinite(picture.x) && std::isfinite(picture.y);
}

bool RanchISpyItem::HitTest(const IPoint& point)
{
    FPoint q;
    // The order matters: q is filled only when ToPicture succeeds. The result is also kept in
    // underMouse.
    underMouse = texture && ToPicture(FPoint(point), q) && texture->HitTest(q.ToIPoint());
    return underMouse;
}

FPoint RanchISpyItem::GetCenter() const
{
    return FPoint(textureRect.width / 2.0f + drawPosition.x, textureRect.height / 2.0f + drawPosition.y);
}

bool RanchISpyItem::IsHidden() const { return searchState == Hidden; }

bool RanchISpyItem::MouseDown(const IPoint& point)
{
    // Mirroring needs no hit: a right press anywhere flips the item that is being edited.
    if (RanchISpyEditMode && editing && Core::InputState::IsRightButtonDown()) {
        mirrored = !mirrored;
        dragging = false;
    }
    // HitTest comes first so that underMouse is refreshed even for an item that has already been
    // found.
    if (!HitTest(point) || searchState != Hidden) {
        dragging = false;
        return false;
    }
    dragging = true;
    // In edit mode the grab point is remembered: an item at (300, 200) pressed at (310, 215) keeps
    // the offset (10, 15), so moving to (400, 300) puts it at (390, 285). Otherwise the find goes
    // through the virtual AcceptMessage, where a subclass can react to it.
    if (RanchISpyEditMode)
        dragOffset = FPoint(FPoint(point) - FPoint(x, y)).ToIPoint();
    else
        AcceptMessage(Message("Find"));
    return true;
}

void RanchISpyItem::MouseMove(const IPoint& point)
{
    // A normal find sets dragging too, so editing is required as well before the item may move.
    if (editing && dragging) {
        x = point.x - dragOffset.x;
        y = point.y - dragOffset.y;
    }
}

void RanchISpyItem::MouseUp(const IPoint&) { dragging = false; }

void RanchISpyItem::MouseWheel(int steps)
{
    if (!editing)
        return;
    if (editMode == 2) {
        // The angle is brought back by one turn when it leaves 0 to 360: 358 plus one step is 363,
        // which becomes 3.
        angle += 5.0f * steps;
        if (angle > 360.0f)
            angle -= 360.0f;
        else if (angle < 0.0f)
            angle += 360.0f;
    } else if (editMode == 1) {
        // One step changes the size by 1 / (size * width), so big items change more finely: 0.01
        // for a 100 wide picture at size 1, 0.005 at size 2. A span of 0 would divide by zero.
        const float span = size * textureRect.width;
        if (span == 0.0f || !std::isfinite(span))
            return;
        const float before = size;
        size += steps / span;
        // A step that would make the size negative is undone as a whole, not cut to 0.
        if (size < 0.0f)
            size = before;
    } else {
        yBound += 5.0f * steps;
    }
}

void RanchISpyItem::AcceptMessage(const Message& message)
{
    if (message.is("KeyPress")) {
        // Keys are obeyed only in developer mode, and data that is not a number is ignored.
        if (!gameInfo.getGlobalBool("DevMode", false))
            return;
        int key = 0;
        if (!Core::ScanInt(message.getData().c_str(), key))
            return;
        if (key == -112)
            editMode = 0;
        else if (key == -113)
            editMode = 2;
        else if (key == -114)
            editMode = 1;
        else if (key == -27)
            dragging = false;
    } else if (message.is("SetDelete")) {
        // Skips the flight and the fade: the next UpdateSearch returns true, and the counter is
        // not told.
        searchState = Done;
    } else if (message.is("ActivateEdit")) {
        editing = true;
    } else if (message.is("DesActivateEdit")) {
        // Hover, drag and wheel mode are reset together so that nothing carries over into the next
        // time the item is edited.
        underMouse = false;
        dragging = false;
        editMode = 0;
        editing = false;
    } else if (message.is("Find")) {
        StartFind();
    }
}

// Takes a rectangle in picture pixels and turns it about the picture's centre, not its own, so a
// part of the picture stays in its place on it. The caller must have moved the matrix to x and y.
void RanchISpyItem::DrawOutline(const IRect& rect) const
{
    const FPoint half(textureRect.width / 2.0f, textureRect.height / 2.0f);
    const FPoint corners[4] = {FPoint(rect.x, rect.y), FPoint(rect.x + rect.width, rect.y),
                               FPoint(rect.x + rect.width, rect.y + rect.height),
                               FPoint(rect.x, rect.y + rect.height)};
    FPoint turned[4];
    for (int i = 0; i < 4; ++i)
        turned[i] = (corners[i] - half).Rotated(angle * kDegrees) * size + half;
    for (int i = 0; i < 4; ++i)
        DrawLine(turned[i].x, turned[i].y, turned[(i + 1) % 4].x, turned[(i + 1) % 4].y);
}

void RanchISpyItem::DrawEditMarks()
{
    // Plain lines need texturing off. It must be switched on again at the end or the pictures
    // drawn afterwards would lose their textures.
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    PushColor(Color(0, 0, 255));
    // yBound is an offset from the item's y, so the line moves along when the item is dragged.
    DrawLine(0.0f, yBound, static_cast<float>(textureRect.width), yBound);
    PopColor();
    PushColor(Color(0, 255, 0));
    DrawOutline(textureRect);
    PopColor();
    renderDevice.PopMatrix();
    Render::TextureUploader::SetTexturing(true);
}

void RanchISpyItem::WriteItemAttributes(TiXmlElement* element) const
{
    // Written only when set; the constructor takes exactly "true" as mirrored and a missing
    // attribute as not.
    if (mirrored)
        element->SetAttribute("mirror", "true");
    element->SetAttribute("name", name.c_str());
    SetFloat(element, "x", x);
    SetFloat(element, "y", y);
    SetFloat(element, "yBound", yBound);
    element->SetAttribute("type", type.c_str());
    if (!texID.empty())
        element->SetAttribute("texID", texID.c_str());
    SetFloat(element, "angle", angle);
    SetFloat(element, "size", size);
}

void RanchISpyItem::SaveToXml(TiXmlElement* element) { WriteItemAttributes(element); }

// ---- RanchISpyCheckRect ----------------------------------------------------------------------

RanchISpyCheckRect::RanchISpyCheckRect(const GardenXmlNode* element, const std::string& name)
    : RanchISpyItem(element, name)
{
    const GardenXmlNode* attributes = element ? element->first_node("attributes") : nullptr;
    const GardenXmlNode* rect = attributes ? attributes->first_node("check_rect") : nullptr;
    // Without the element the default of 200 by 200 stays. With it, a missing width or height is
    // 0, not 200.
    if (rect)
        checkRect = IRect(GardenIntAttribute(rect, "x", 0), GardenIntAttribute(rect, "y", 0),
                          GardenIntAttribute(rect, "width", 0), GardenIntAttribute(rect, "height", 0));
}

RanchISpyItem* RanchISpyCheckRect::Clone() const
{
    RanchISpyCheckRect* copy = new RanchISpyCheckRect();
    copy->CopyItemFields(*this);
    copy->checkRect = checkRect;
    return copy;
}

bool RanchISpyCheckRect::HitTest(const IPoint& point)
{
    FPoint q;
    underMouse = false;
    if (ToPicture(FPoint(point), q)) {
        const IPoint p = q.ToIPoint();
        // The edges count as inside: x = 10 and width = 50 accept pixels 10 to 60. The texture's
        // pixels are not asked, so a click on any spot of the rectangle finds the item.
        underMouse = p.x >= checkRect.x && p.x <= checkRect.x + checkRect.width && p.y >= checkRect.y &&
                     p.y <= checkRect.y + checkRect.height;
    }
    return underMouse;
}

void RanchISpyCheckRect::SaveToXml(TiXmlElement* element)
{
    WriteItemAttributes(element);
    // The nesting must match the constructor, which looks for check_rect inside "attributes".
    TiXmlElement attributes("attributes");
    TiXmlElement rect("check_rect");
    rect.SetAttribute("x", checkRect.x);
    rect.SetAttribute("y", checkRect.y);
    rect.SetAttribute("width", checkRect.width);
    rect.SetAttribute("height", checkRect.height);
    attributes.InsertEndChild(rect);
    element->InsertEndChild(attributes);
}
