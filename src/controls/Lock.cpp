/*
 * Holds two separate things: a hanging lock that swings when the mouse passes over it, and a table
 * of purchases with their icons and prices. The lock needs LoadTextures first; MouseMove then
 * gives it speed through Push, Update swings it back to rest and Draw shows the angle. The table
 * is filled by Load or LoadText, both through Read, and its getters take a row and a column, log
 * an index out of range and return a plain fallback.
 */
#include "controls/Lock.h"

#include "base/ContentXml.h"
#include "base/GameInfo.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// ---- Lock ------------------------------------------------------------------------------------

namespace {

Render::Texture* SmoothClamped(const std::string& name)
{
    Render::Texture* t = Core::resourceManager.GetTexture(name, true);
    // A texture that was not found is handed back as null, so callers must test it before drawing.
    if (t) {
        t->SetFilter(1);
        t->SetAddressMode(1);
    }
    return t;
}

} // namespace

Lock::Lock() = default;
Lock::~Lock() = default;

void Lock::LoadTextures()
{
    lockTexture = SmoothClamped("#DesignLock");
    nailTexture = SmoothClamped("#DesignLock2");
    // The pivot is the point of the lock's picture that stays in place while it swings.
    pivot = IPoint(33, 51);
    position = IPoint(-2, 4);
    angle = 0.0f;
    speed = 0.0f;
}

void Lock::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    // The inner matrix carries the swing and applies to the lock alone. Drawing the picture at
    // minus the pivot puts that point on the origin, so the rotations turn around it.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0.0f, -2.0f, 0.0f));
    renderDevice.Rotate(Vector3(1.0f, 0.0f, 0.0f), 0.44f * angle);
    renderDevice.Rotate(Vector3(0.0f, 1.0f, 0.0f), 0.33f * angle);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    if (lockTexture)
        lockTexture->Draw(IPoint(-pivot.x, -pivot.y));
    renderDevice.PopMatrix();
    // Drawn after the inner matrix is gone, so the nail stays still and lies over the lock.
    if (nailTexture)
        nailTexture->Draw(IPoint(-6, -7));
    renderDevice.PopMatrix();
}

void Lock::Update(float dt)
{
    // A long frame counts as 0.2 at most, so a pause cannot throw the lock far in one step.
    const float a = std::min(dt, 0.2f);
    // The angle moves first, then friction and a pull towards angle 0 change the speed. From angle
    // 0 and speed 5 with a = 0.02, the angle becomes 4 and the speed 5 - 0.2 - 0.24 = 4.56.
    angle += 40.0f * speed * a;
    if (speed > 0.01f)
        speed -= 10.0f * a;
    if (speed < -0.01f)
        speed += 10.0f * a;
    speed -= 3.0f * angle * a;
    // Near rest both values snap to 0, which ends the swing instead of leaving a lasting tremble.
    if (std::fabs(angle) < 1.0f && std::fabs(speed) < 0.1f) {
        angle = 0.0f;
        speed = 0.0f;
    }
}

void Lock::Push(float impulse)
{
    // A lock that is still fast ignores the push, so a mouse moving across it does not add speed
    // at each call. Otherwise the result is held within 7 either way: speed 3 and impulse 9 give
    // 7, not 12.
    if (std::fabs(speed) >= 4.0f)
        return;
    speed += impulse;
    if (std::fabs(speed) > 7.0f)
        speed = speed > 0.0f ? 7.0f : -7.0f;
}

void Lock::MouseMove(const IPoint& point)
{
    if (!lockTexture)
        return;
    // The hit test uses the picture as it hangs at rest, whatever the current angle; with the
    // values from LoadTextures its corner is (-35, -47).
    const IPoint corner(position.x - pivot.x, position.y - pivot.y);
    if (!lockTexture->IsOpaque(point.x - corner.x, point.y - corner.y))
        return;
    float impulse = RandomFloat(4.0f, 10.0f);
    if (RandomInt(0, 2) == 0)
        impulse = -impulse;
    Push(impulse);
}

// ---- SlotIcons -------------------------------------------------------------------------------

const char* const SlotIcons::kFile = "SlotIcons.xml";
const char* const SlotIcons::kPremiumFile = "Premium\\SlotIcons.xml";

namespace {

std::string TextAttribute(const TiXmlElement* e, const char* name, const std::string& file)
{
    const char* text = e->Attribute(name);
    if (!text) {
        appLog.WriteError(file, std::string("a \"") + e->Value() + "\" has no \"" + name + "\"; empty text taken");
        return std::string();
    }
    return text;
}

int IntAttribute(const TiXmlElement* e, const char* name, const std::string& file, bool optional = false)
{
    const char* text = e->Attribute(name);
    if (!text) {
        if (!optional)
            appLog.WriteError(file, std::string("a \"") + e->Value() + "\" has no \"" + name + "\"; 0 taken");
        return 0;
    }
    // Text that is present but not a number gives 0 without a log entry.
    int value = 0;
    if (std::sscanf(text, "%d", &value) != 1)
        value = 0;
    return value;
}

float FloatAttribute(const TiXmlElement* e, const char* name, const std::string& file)
{
    const char* text = e->Attribute(name);
    if (!text) {
        appLog.WriteError(file, std::string("a \"") + e->Value() + "\" has no \"" + name + "\"; 0 taken");
        return 0.0f;
    }
    float value = 0.0f;
    // sscanf accepts "nan" and "inf" as floats, so the value is checked as well as the count.
    if (std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value))
        value = 0.0f;
    return value;
}

IPoint PointChild(const TiXmlElement* purchase, const char* name, const std::string& file)
{
    const TiXmlElement* e = purchase->FirstChildElement(name);
    if (!e) {
        appLog.WriteError(file, std::string("a \"Purchase\" has no \"") + name + "\"; (0, 0) taken");
        return IPoint(0, 0);
    }
    return IPoint(IntAttribute(e, "x", file), IntAttribute(e, "y", file));
}

// Prices are whole numbers; a product beyond int's range is held at its edge.
int Multiplied(int value, int factor)
{
    // Widened before multiplying, because the product of two ints always fits in 64 bits.
    const long long p = (long long)value * (long long)factor;
    return int(std::max<long long>(std::numeric_limits<int>::min(), std::min<long long>(std::numeric_limits<int>::max(), p)));
}

} // namespace

void SlotIcons::Load()
{
    // Cleared before reading, so a failed load leaves an empty table, not the old one. Pointers
    // handed out by GetPurchase and Icon end here.
    purchases.clear();
    const std::string file = gameInfo.PremiumMode() ? kPremiumFile : kFile;
    TiXmlDocument doc;
    if (!LoadContentXml(file, doc)) {
        appLog.WriteError("SlotIcons", "no slot table: " + file + " was not read");
        return;
    }
    Read(doc.RootElement(), file);
}

// Fills the table from text already in memory; `file` is the name that Read puts on its log
// entries.
void SlotIcons::LoadText(const std::string& text, const std::string& file)
{
    purchases.clear();
    TiXmlDocument doc;
    if (ParseContentXml(text, file, doc))
        Read(doc.RootElement(), file);
}

void SlotIcons::Read(const TiXmlElement* root, const std::string& file)
{
    const TiXmlElement* table = root ? root->FirstChildElement("Purchases") : nullptr;
    if (!table) {
        appLog.WriteError(file, "has no \"Purchases\"; the slot table stays empty");
        return;
    }
    const float mul = gameInfo.getGlobalFloat("priceMul", 5.0f);
    // The factor is whole; a value beyond int's range counts as 0.
    const int factor = std::isfinite(mul) && std::fabs(mul) < 2.0e9f ? int(mul) : 0;
    for (const TiXmlElement* p = table->FirstChildElement("Purchase"); p; p = p->NextSiblingElement("Purchase")) {
        // The row is added first and filled in place. The reference holds because nothing else is
        // added to `purchases` before the next round. Incomplete rows are kept, so row numbers
        // follow the order of the file.
        purchases.emplace_back();
        SlotIconsPurchase& purchase = purchases.back();
        purchase.name = TextAttribute(p, "Name", file);
        purchase.stateToolTip = TextAttribute(p, "StateToolTip", file);
        purchase.objectCount = IntAttribute(p, "numObjects", file);
        purchase.textWidth = IntAttribute(p, "widthText", file, true);
        for (const TiXmlElement* i = p->FirstChildElement("Icon"); i; i = i->NextSiblingElement("Icon")) {
            SlotIconsIcon icon;
            const char* tex = i->Attribute("tex");
            if (tex)
                icon.texture = SmoothClamped(std::string("#") + tex);
            else
                appLog.WriteError(file, "an \"Icon\" has no \"tex\"; it has no picture");
            icon.text = TextAttribute(i, "text", file);
            icon.trianglePos = FloatAttribute(i, "posTriangle", file);
            // A "price" of 120 with the factor 5 is stored as 600; the getters return prices
            // already multiplied.
            icon.price = Multiplied(IntAttribute(i, "price", file), factor);
            icon.designPrice = Multiplied(IntAttribute(i, "designPrice", file), factor);
            purchase.icons.push_back(icon);
        }
        purchase.iconsPosition = PointChild(p, "PosIcons", file);
        purchase.toolTipPosition = PointChild(p, "PosToolTip", file);
    }
}

const SlotIconsPurchase* SlotIcons::GetPurchase(int row) const
{
    // The pointer returned below leads into the vector and is good only until the next load.
    if (row < 0 || row >= int(purchases.size())) {
        appLog.WriteError("SlotIcons", "no purchase row " + std::to_string(row));
        return nullptr;
    }
    return &purchases[std::size_t(row)];
}

// The shared bounds check of the icon getters; `what` names the calling getter in the log. A bad
// row is logged by GetPurchase, a bad column here.
const SlotIconsIcon* SlotIcons::Icon(int row, int column, const char* what) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    if (!p)
        return nullptr;
    if (column < 0 || column >= int(p->icons.size())) {
        appLog.WriteError("SlotIcons", std::string(what) + ": no icon " + std::to_string(column) + " in row " +
                                           std::to_string(row));
        return nullptr;
    }
    return &p->icons[std::size_t(column)];
}

int SlotIcons::GetIconCount(int row) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    // An unknown row has 0 icons, so a loop over its columns does not run.
    return p ? int(p->icons.size()) : 0;
}

Render::Texture* SlotIcons::GetIconTexture(int row, int column) const
{
    const SlotIconsIcon* i = Icon(row, column, "GetIconTexture");
    return i ? i->texture : nullptr;
}

std::string SlotIcons::GetIconName(int row, int column) const
{
    const SlotIconsIcon* i = Icon(row, column, "GetIconName");
    return i ? i->text : std::string();
}

float SlotIcons::GetTrianglePos(int row, int column) const
{
    const SlotIconsIcon* i = Icon(row, column, "GetTrianglePos");
    return i ? i->trianglePos : 0.0f;
}

int SlotIcons::GetIconParam(int row, int column, int kind) const
{
    const SlotIconsIcon* i = Icon(row, column, "GetIconParam");
    if (!i)
        return 0;
    switch (kind) {
    case 0:
        return i->price;
    case 1:
        return i->designPrice;
    case 2: {
        // A purchase without objects counts as one object.
        const int objects = purchases[std::size_t(row)].objectCount;
        // The design price per object, rounded down and raised by 1: 500 for 3 objects gives 167,
        // and 600 for 4 gives 151. The row needs no check of its own because Icon has already
        // accepted it.
        return int(std::floor(float(i->designPrice) / float(objects > 0 ? objects : 1))) + 1;
    }
    default:
        return 1000;
    }
}

int SlotIcons::GetMinPrice(int row, bool design) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    // A row without icons returns this starting value, while an unknown row returns 0.
    int smallest = 100000000;
    if (p)
        for (const SlotIconsIcon& i : p->icons)
            smallest = std::min(smallest, design ? i.designPrice : i.price);
    return p ? smallest : 0;
}

std::string SlotIconsPurchase::GetPriceRange(bool design) const
{
    // Prices of 600, 250 and 900 give "$250 - $900"; one icon alone gives its price on both sides.
    int smallest = 1000000000;
    int largest = 0;
    for (const SlotIconsIcon& i : icons) {
        const int value = design ? i.designPrice : i.price;
        if (value < smallest)
            smallest = value;
        if (value > largest)
            largest = value;
    }
    return "$" + std::to_string(smallest) + " - $" + std::to_string(largest);
}

IPoint SlotIcons::GetIconsPosition(int row) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    // An unknown row gives the same (0, 0) as a row whose "PosIcons" is missing; only the log
    // tells them apart.
    return p ? p->iconsPosition : IPoint(0, 0);
}

IPoint SlotIcons::GetToolTipPosition(int row) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    return p ? p->toolTipPosition : IPoint(0, 0);
}

std::string SlotIcons::GetName(int row) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    return p ? p->GetName() : std::string();
}

std::string SlotIcons::GetStateToolTip(int row) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    return p ? p->GetStateToolTip() : std::string();
}

int SlotIcons::GetTextWidth(int row) const
{
    const SlotIconsPurchase* p = GetPurchase(row);
    // A result of 0 can also mean that the row has no "widthText", which is optional and not
    // logged.
    return p ? p->textWidth : 0;
}
