// The customers' table: vegetables flying from the board (or riding on
// bees) into the slots of their piles, lying there, and leaving again with
// a customer; the piles that hand them out; the piles of a customer's
// basket.
#include "customers/CustomerTable.h"

#include "base/BoundedXml.h"
#include "match3/ChipsSets.h"
#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "match3/Match3FlyEffects.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Moves vegetables through a chain of states, from flight or bees through landing to lying in a
// slot, and out again by fading or flying to a hand. A pile owns one item for each slot and keeps
// plain pointers to the filled ones, sorted for drawing; its Update advances the items and drops
// those that report they are done. The container builds one pile for each chip of the current set,
// sends vegetables by chip id and hands them out by pile index. A customer's pile wraps a single
// pile with its own settings. The flight settings are read from file for each flight unless they
// are held in memory.
typedef rapidxml::xml_node<char> XmlNode;

const char* const kSource = "CustomerTable";
const char* const kTableFile = "VegetablesOnTable.xml";
const char* const kCustomerFile = "CustomerVegetable.xml";
const char* const kBonusFile = "Binuses_GUI.xml";
const std::size_t kMaxFileSize = 1 << 20;
const int kMaxFileDepth = 32;
// More slots than a pile could ever show are left out.
const std::size_t kMaxSlots = 256;
const float kPi = 3.14159265358979f;

float Fraction()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// The line is passed in so that the report names the place of the problem and not this helper.
void Report(const std::string& text, int line)
{
    ReportAssertion("Assertion failed", text, kSource, line);
}

// The returned text lies in the buffer the document was parsed from, so it must not be kept longer
// than that buffer.
const char* AttributeText(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

// A missing or unreadable number gives 0, the same as a written 0.
int IntOf(const XmlNode* node, const char* name)
{
    int value = 0;
    const char* text = AttributeText(node, name);
    return text != nullptr && Core::ScanInt(text, value) ? value : 0;
}

// Infinite and not-a-number values also become 0, so they cannot spread into positions and scales.
float FloatOf(const XmlNode* node, const char* name)
{
    float value = 0.0f;
    const char* text = AttributeText(node, name);
    return text != nullptr && Core::ScanFloat(text, value) && std::isfinite(value) ? value : 0.0f;
}

IPoint PointOf(const XmlNode* node)
{
    return IPoint(IntOf(node, "x"), IntOf(node, "y"));
}

// A settings file read whole and parsed in place. `found` is false when
// the file is missing; a file too large, too deep or broken is logged and
// gives no root.
struct TableFile
{
    // Parsing in place leaves the nodes pointing into this buffer. It has to stay unchanged for as
    // long as a node from document is in use.
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    bool found = false;

    // A null result has two meanings, and only found tells them apart: false for a missing file,
    // true for one that is there but gave no root.
    const XmlNode* Read(const char* name)
    {
        if (!ReadBoundedXmlText(name, text, kMaxFileSize, kMaxFileDepth, found))
            return nullptr;
        try {
            document.parse<0>(text.data());
        } catch (const rapidxml::parse_error& e) {
            appLog.WriteError(kSource, std::string(name) + ": Error while parsing XML-file: " + e.what());
            return nullptr;
        }
        return document.first_node();
    }
};

// ---- flight settings ------------------------------------------------------------------------------

struct HeldSettings
{
    // While set, the flight and the bees come from memory and no file is opened.
    bool held = false;
    // Remembers a failed read too, so a held failure is answered like a fresh one without trying
    // the file again.
    bool flightFound = false;
    VegetableFlight flight;
    TableFile bonus;
    // Points into bonus.document, so it has to be dropped before that document is cleared.
    const XmlNode* beesEntry = nullptr;
};

// One instance for the whole program, built on the first call.
HeldSettings& Held()
{
    static HeldSettings settings;
    return settings;
}

// On a false result the file, its markup or the "FlyVegetable" element was missing, and flight
// keeps the values the caller gave it.
bool ReadFlightFromFile(VegetableFlight& flight)
{
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(kTableFile, text, kMaxFileSize, kMaxFileDepth, found))
        return false;
    Xml::TiXmlDocument document;
    if (!ParseContentXml(std::string(text.data()), kTableFile, document))
        return false;
    const TiXmlElement* fly = document.RootElement()->FirstChildElement("FlyVegetable");
    if (!fly)
        return false;
    ReadFloatAttribute(fly, "dy", flight.dy);
    ReadFloatAttribute(fly, "d2y", flight.d2y);
    ReadFloatAttribute(fly, "timeScaleFly", flight.timeScaleFly);
    return true;
}

// The returned node belongs to file, so the caller has to keep file alive while using it.
const XmlNode* BeesEntry(TableFile& file)
{
    const XmlNode* root = file.Read(kBonusFile);
    const XmlNode* bonuses = root ? root->first_node("Bonuses") : nullptr;
    return bonuses ? bonuses->first_node("BeesEffect") : nullptr;
}

// The flights' last problem, logged once until the settings are back or
// the table is loaded again.
std::string& FlightProblemLogged()
{
    static std::string logged;
    return logged;
}

// Set after the first log about missing bees and cleared by the next bees that can be made, so a
// lasting problem is logged once and a new one again.
bool& BeesProblemLogged()
{
    static bool logged = false;
    return logged;
}

} // namespace

namespace VegetableSettings {

// When held, flight is overwritten even if the result is false; it then carries whatever the
// failed read left in the held copy.
bool ReadFlight(VegetableFlight& flight)
{
    HeldSettings& held = Held();
    if (held.held) {
        flight = held.flight;
        return held.flightFound;
    }
    return ReadFlightFromFile(flight);
}

std::unique_ptr<BeesEffect> MakeBees(const IPoint& from, const IPoint& to, std::shared_ptr<Render::Animation> chip,
                                     float delay)
{
    HeldSettings& held = Held();
    TableFile file;
    // Without a hold the entry lives in the local file and ends with this call; a held entry lasts
    // until Release or the next Hold.
    const XmlNode* entry = held.held ? held.beesEntry : BeesEntry(file);
    if (!entry)
        return nullptr;
    // The table's own bees carry the vegetable the golden way; the area only
    // matters to the board's plain bees.
    return std::unique_ptr<BeesEffect>(
        new BeesEffect(from, to, IPoint(300, 300), std::move(chip), true, 2.0f, delay, true, entry));
}

// Reads both files at once and raises the flag last. Holds are not counted: a second one reads the
// files again, and a single Release ends them all.
void Hold()
{
    HeldSettings& held = Held();
    held.flight = VegetableFlight();
    held.flightFound = ReadFlightFromFile(held.flight);
    held.bonus.document.clear();
    held.beesEntry = BeesEntry(held.bonus);
    held.held = true;
}

void ForgetReports()
{
    FlightProblemLogged().clear();
    BeesProblemLogged() = false;
}

// The entry is set to null before its document is cleared, and the text goes last because the
// nodes point into it.
void Release()
{
    ForgetReports();
    HeldSettings& held = Held();
    held.held = false;
    held.beesEntry = nullptr;
    held.bonus.document.clear();
    held.bonus.text.clear();
}

bool IsHeld()
{
    return Held().held;
}

} // namespace VegetableSettings

// ---- a vegetable --------------------------------------------------------------------------------------

VegetableItem::VegetableItem(int pileIndex_, const FPoint& slot_, int slotIndex_)
    : slot(slot_), pileIndex(pileIndex_), slotIndex(slotIndex_)
{
}

VegetableItem::~VegetableItem() = default;

// Written out by hand because bees is left out: a copy starts without any and gets its own from
// BringOverflowByBees. A new field has to be added to this list, or copies lose its value.
VegetableItem::VegetableItem(const VegetableItem& o)
    : driftSpeed(o.driftSpeed), alpha(o.alpha), alphaRate(o.alphaRate), overflow(o.overflow), chip(o.chip),
      picture(o.picture), start(o.start), position(o.position), riseSpeed(o.riseSpeed),
      riseAcceleration(o.riseAcceleration), progress(o.progress), progressSpeed(o.progressSpeed),
      startAngle(o.startAngle), startScale(o.startScale), slot(o.slot), angle(o.angle), scale(o.scale),
      mirrored(o.mirrored), name(o.name), pileIndex(o.pileIndex), chipType(o.chipType), slotIndex(o.slotIndex),
      state(o.state), handOverNow(o.handOverNow)
{
}

IPoint VegetableItem::GetSlotPoint() const
{
    return IPoint(Math::Round(slot.x), Math::Round(slot.y));
}

// Empties the slot but leaves its place, so the item can be filled again. Clearing the name also
// ends the customer's claim.
void VegetableItem::Hide()
{
    state = Empty;
    alpha = 1.0f;
    alphaRate = 1.0f;
    name.clear();
}

// The part that flying and bees share. It sets neither state nor position, which the callers do,
// and it drops the name so that a new vegetable does not inherit the last customer's claim. Type 3
// loads "veg3" for the table and "chip3" for the way there.
void VegetableItem::Begin(int type, float angle_, float scale_)
{
    name.clear();
    chipType = type;
    progress = 0.0f;
    picture = Core::resourceManager.GetTexture("veg" + std::to_string(type));
    chip = Core::resourceManager.GetAnimation("chip" + std::to_string(type));
    angle = angle_;
    scale = scale_;
    // One full turn either way, which unwinds to the final angle during the flight.
    startAngle = Fraction() < 0.5f ? -360.0f : 360.0f;
    startScale = 1.0f;
    mirrored = Fraction() < 0.5f;
}

// A type of -1 empties the slot. Otherwise the vegetable first rises from point, as long as the
// settings give a rise, and then flies an arc to its slot; Update does both.
void VegetableItem::FlyFrom(int type, const IPoint& point, float angle_, float scale_)
{
    if (type == -1) {
        Hide();
        return;
    }
    bees.reset();
    start = FPoint(static_cast<float>(point.x), static_cast<float>(point.y));
    Begin(type, angle_, scale_);
    state = Flying;
    position = start;
    // An x of -1 is no starting point but a request to lie in the slot without any flight. The
    // position does not matter then, since a lying vegetable is drawn from its slot.
    if (point.x == -1) {
        state = Landed;
        return;
    }
    VegetableFlight flight;
    const bool found = VegetableSettings::ReadFlight(flight);
    riseSpeed = flight.dy;
    riseAcceleration = flight.d2y;
    // Each flight differs by up to 0.1 from the setting: 1.2 gives speeds from 1.1 to 1.3, so
    // vegetables sent together do not land together.
    progressSpeed = flight.timeScaleFly + (Fraction() * 0.2f - 0.1f);
    // Written as a negation so that a not-a-number speed is caught as well. A speed of 0 or less
    // would keep progress from ever reaching 1.
    if (!found || !(progressSpeed > 0.0f) || !std::isfinite(progressSpeed)) {
        // Without a way to fly there the vegetable lies in its slot at once.
        const std::string problem = std::string(kTableFile) +
                                    (found ? ": the flight speed \"timeScaleFly\" is not positive"
                                           : " has no \"FlyVegetable\"") +
                                    "; the vegetables lie in their slots at once";
        // Logs only when the text differs from the last one, as a broken file would otherwise add
        // a line for every vegetable.
        if (FlightProblemLogged() != problem)
            appLog.WriteError(kSource, problem);
        FlightProblemLogged() = problem;
        state = Landed;
        position = slot;
        return;
    }
    FlightProblemLogged().clear();
    // A rise that never slows down would never end.
    if (!(riseAcceleration < 0.0f) || !std::isfinite(riseSpeed))
        riseSpeed = 0.0f;
}

// The bees set the vegetable down 40 to 59 above its slot, and Update then lets it drop from
// there. A type of -1 empties the slot, as in FlyFrom.
void VegetableItem::BringByBees(int type, const IPoint& point, float angle_, float scale_)
{
    if (type == -1) {
        Hide();
        return;
    }
    start = slot + FPoint(0.0f, 40.0f + std::floor(Fraction() * 20.0f));
    Begin(type, angle_, scale_);
    state = OnBees;
    // Has to follow Begin, which sets the scale back to 1.
    startScale = 0.7f;
    const IPoint to(static_cast<int>(start.x), static_cast<int>(start.y));
    const float delay = 0.2f + Fraction() * 0.3f;
    bees = VegetableSettings::MakeBees(point + IPoint(0, 2), to, chip, delay);
    if (!bees) {
        if (!BeesProblemLogged())
            appLog.WriteError(kSource, std::string(kBonusFile) +
                                           " has no \"BeesEffect\"; the vegetables drop onto the table without bees");
        BeesProblemLogged() = true;
        // With no bees, the OnBees case goes straight to the drop, and a dt of 0 takes no time
        // from it.
        Update(0.0f);   // the drop that follows the bees
        return;
    }
    BeesProblemLogged() = false;
}

// Meant for a copy of a vegetable already in the pile: it reuses the copy's own type, angle and
// scale. The flag makes Update return true on landing, and the pile then deletes the copy.
void VegetableItem::FlyOverflow(const IPoint& point)
{
    FlyFrom(chipType, point, angle, scale);
    overflow = true;
}

void VegetableItem::BringOverflowByBees(const IPoint& point)
{
    BringByBees(chipType, point, angle, scale);
    overflow = true;
}

void VegetableItem::FlyToHand(const IPoint& point, float seconds, float speed)
{
    // The slot is lent out as the target while start keeps the real place; Update puts it back,
    // rounded, when the flight ends. Until then slot does not tell where the item belongs in its
    // pile.
    start = slot;
    slot = FPoint(static_cast<float>(point.x), static_cast<float>(point.y));
    state = ToHand;
    // Zero or negative seconds would break the division below, so the hand-over is finished by the
    // next Update instead.
    handOverNow = !(seconds > 0.0f);
    // The fade also measures the flight: 0.5 seconds give a rate of 2, and alpha runs from 1 to 0
    // in that time.
    alphaRate = handOverNow ? 1.0f : 1.0f / seconds;
    alpha = 1.0f;
    name.clear();
    driftSpeed = speed;
}

// The seconds must be above 0 because they divide; TakeVegetable uses Hide for the other case.
void VegetableItem::FadeOut(float seconds)
{
    state = Fading;
    alphaRate = 1.0f / seconds;
}

// The first customer keeps the vegetable unless force is set.
void VegetableItem::Bind(const std::string& customer, bool force)
{
    if (name.empty() || force)
        name = customer;
}

// True means that the item is finished and the pile has to take it off its list. That happens at
// the end of fading and of the flight to a hand, and on landing for an overflow copy.
bool VegetableItem::Update(float dt)
{
    switch (state) {
    case OnBees:
        if (bees)
            bees->Update(dt);
        if (!bees || bees->IsFinished()) {
            name.clear();
            state = Flying;
            progress = 0.0f;
            startAngle = 0.0f;
            // No rise speed sends the next update straight into the second half of the Flying
            // case. With the progress speed of 4 the drop takes a quarter of a second.
            riseSpeed = 0.0f;
            riseAcceleration = 50.0f;
            position = start;
            progressSpeed = 4.0f;
            bees.reset();
        }
        return false;
    case Flying:
        // The start moves along with the rise, so the arc begins where the rise ends. With a speed
        // of 100 and an acceleration of -200 that is after about half a second.
        if (riseSpeed > 0.0f) {
            start.x = position.x;
            position.y += riseSpeed * dt;
            start.y = position.y;
            riseSpeed += riseAcceleration * dt;
            return false;
        }
        progress += progressSpeed * dt;
        // Progress is shared by flight and landing, so it has to go back to 0 here for the landing
        // to play from its beginning.
        if (progress > 1.0f) {
            progress = 0.0f;
            position = slot;
            state = Landing;
        } else {
            const float e1 = ease(progress, 0.5f, 0.05f);
            const float e2 = ease(progress, 1.0f, 0.0f);
            position = start + (slot - start) * e1;
            // The arc's height depends on the sideways distance: 20 gives 34, and from 70 on it
            // stays at 119. A drop from bees starts right above its slot and gets no arc.
            position.y += std::min(std::fabs(slot.x - start.x), 70.0f) * 1.7f * std::sin(kPi * e2);
        }
        return false;
    case Landing:
        // A landing takes a fifth of a second.
        progress += 5.0f * dt;
        if (progress > 1.0f) {
            progress = 1.0f;
            position = slot;
            state = Landed;
            // An ordinary vegetable stays in its slot, while an overflow copy has done its work
            // and is removed.
            return overflow;
        }
        return false;
    case Fading:
        alpha -= alphaRate * dt;
        if (alpha < 0.0f) {
            alpha = 0.0f;
            picture = nullptr;
            state = Empty;
            return true;
        }
        return false;
    case ToHand:
        alpha -= alphaRate * dt;
        // The target itself drifts to smaller x, which keeps the vegetable on course for a hand
        // that moves that way.
        slot.x -= driftSpeed * dt;
        if (alpha < 0.0f || handOverNow) {
            alpha = 0.0f;
            picture = nullptr;
            state = Empty;
            handOverNow = false;
            // Gives the slot its own place back, so the next vegetable lands in the pile and not
            // at the hand.
            slot = FPoint(static_cast<float>(Math::Round(start.x)), static_cast<float>(Math::Round(start.y)));
            return true;
        }
        {
            // Progress is read from alpha: at 0.25 the vegetable has gone three quarters of the
            // way. The clamp stops it from overshooting.
            const float k = std::min(1.0f, std::max(0.0f, 1.0f - alpha));
            position = start + (slot - start) * k;
        }
        return false;
    default:
        return false;
    }
}

// Does not test picture, so callers must have done so; Draw returns early when it is null.
void VegetableItem::DrawPicture() const
{
    picture->Draw(IPoint(-19, -20));
}

void VegetableItem::DrawChip() const
{
    if (chip)
        chip->DrawAt(IPoint(-chip->GetFrameWidth() / 2, -chip->GetFrameHeight() / 2));
}

namespace {

void Move(float x, float y)
{
    renderDevice.Translate(Vector3(x, y, 0.0f));
}

void TurnZ(float degrees)
{
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees);
}

const Color kShadow(0, 0, 0, 85);

} // namespace

// A vegetable in Landed is not drawn. The pile's Update turns that state into Lying in the same
// pass, so it normally does not show as a gap.
void VegetableItem::Draw()
{
    if (state == Empty || state == Landed || picture == nullptr)
        return;
    if (state == OnBees) {
        if (bees) {
            bees->Draw();
            bees->DrawOverlay();
        }
        return;
    }
    renderDevice.PushMatrix();
    switch (state) {
    case Flying: {
        const float e = ease(progress, 1.0f, 0.0f);
        const float s = startScale + (scale - startScale) * e;
        const float a = startAngle + (angle - startAngle) * e;
        Move(position.x, position.y);
        renderDevice.ScaleUniform(s);
        // The turn comes before the mirroring here and after it in the landing and lying cases.
        // Negating the angle makes both orders give the same picture, so nothing jumps at
        // touchdown.
        TurnZ(mirrored ? -a : a);
        // The board's chip turns into the table's picture on the way: only the chip up to 0.25,
        // both up to 0.7, then only the picture.
        if (progress < 0.25f) {
            DrawChip();
        } else if (progress < 0.7f) {
            const float u = (progress - 0.25f) / 0.45f;
            // The cosine is applied twice to hold the chip back. Half way through the change it is
            // still at about 0.9 while the picture is already at about 0.7, so the vegetable never
            // looks hollow.
            const float w1 = 1.0f - std::cos(u * kPi / 2.0f);
            const float w2 = 1.0f - std::cos(w1 * kPi / 2.0f);
            PushAlpha(1.0f - w2);
            DrawChip();
            PopAlpha();
            if (mirrored)
                renderDevice.Scale(-1.0f, 1.0f, 1.0f);
            PushAlpha(std::sin(u * kPi / 2.0f));
            DrawPicture();
            PopAlpha();
        } else {
            if (mirrored)
                renderDevice.Scale(-1.0f, 1.0f, 1.0f);
            DrawPicture();
        }
        break;
    }
    case Landing: {
        const float p = progress;
        float xs = 1.0f, ys = 1.0f;
        // Squashed on impact: at p = 0.2 it is 10% wider and 15% flatter, and by 0.4 it has its
        // shape back.
        if (p < 0.4f) {
            const float w = std::sin(kPi * p / 0.4f);
            xs = 1.0f + 0.1f * w;
            ys = 1.0f - 0.15f * w;
        }
        float lift = 0.0f, a = angle;
        // A small hop of up to 3, together with a swing that reaches 1.4 times the angle at p =
        // 0.7. Both are back to rest at p = 1, where the lying picture takes over.
        if (p > 0.25f) {
            lift = 3.0f * std::sin((p - 0.25f) / 0.75f * kPi);
            a = angle * (1.0f + 0.4f * std::sin((p - 0.4f) / 0.6f * kPi));
        }
        Move(position.x, position.y + lift);
        renderDevice.Scale(scale * xs, scale * ys, scale);
        if (mirrored)
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        TurnZ(a);
        const float k = 3.0f * p;
        renderDevice.PushMatrix();
        // The mirroring above flips x, so the offset is flipped as well to keep the shadow on the
        // same side.
        Move(mirrored ? -k : k, -k);
        PushColor(kShadow);
        DrawPicture();
        PopColor();
        renderDevice.PopMatrix();
        DrawPicture();
        break;
    }
    case Lying:
    case Fading:
        // Drawn from the slot and not from position, so a vegetable placed without a flight also
        // appears where it belongs.
        Move(slot.x, slot.y);
        renderDevice.ScaleUniform(scale);
        if (mirrored)
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        TurnZ(angle);
        if (state == Lying) {
            PushColor(kShadow);
            // The picture's corner is (-19, -20), so the shadow is 2 to the side and 3 down, with
            // the side swapped under mirroring.
            picture->Draw(IPoint(mirrored ? -21 : -17, -23));
            PopColor();
            DrawPicture();
        } else {
            PushAlpha(alpha);
            DrawPicture();
            PopAlpha();
        }
        break;
    case ToHand:
        Move(position.x, position.y);
        renderDevice.ScaleUniform(scale);
        if (mirrored) {
            TurnZ(-angle);
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        } else {
            TurnZ(angle);
        }
        PushAlpha(alpha);
        DrawPicture();
        PopAlpha();
        break;
    default:
        break;
    }
    renderDevice.PopMatrix();
}

// ---- kinds ----------------------------------------------------------------------------------------------

void VegetableKind::Load(const XmlNode* element)
{
    // Numbers missing from the element become 0, and that includes the scales. A null element
    // gives a kind without slots.
    minAngle = FloatOf(element, "minAngle");
    maxAngle = FloatOf(element, "maxAngle");
    minScale = FloatOf(element, "scale_min");
    maxScale = FloatOf(element, "scale_max");
    slots.clear();
    for (const XmlNode* pos = element ? element->first_node("Pos") : nullptr; pos; pos = pos->next_sibling("Pos")) {
        if (slots.size() >= kMaxSlots) {
            appLog.WriteError(kSource, "a vegetable kind has more than " + std::to_string(kMaxSlots) +
                                           " places; the rest are left out");
            break;
        }
        slots.push_back(PointOf(pos));
    }
    const XmlNode* scatterNode = element ? element->first_node("Scatter") : nullptr;
    // The default applies only when the element is absent; a "Scatter" without x or y counts as 0
    // there.
    scatter = scatterNode ? PointOf(scatterNode) : IPoint(2, 2);
}

// Gives the scale first and the angle second, while the piles' add calls take the angle first.
// Both are floats, so the compiler does not notice a swap. Scales from 0.8 to 1.0 and a fraction
// of 0.5 give 0.9.
void VegetableKind::Draw(float& s, float& a) const
{
    s = minScale + Fraction() * (maxScale - minScale);
    a = minAngle + Fraction() * (maxAngle - minAngle);
}

// ---- a pile -------------------------------------------------------------------------------------------------

VegetablePile::VegetablePile(int id_, int pileIndex, const IPoint& position_, const VegetableKind& kind)
    : position(position_), id(id_)
{
    for (std::size_t i = 0; i < kind.slots.size(); ++i) {
        const float sx = static_cast<float>(kind.scatter.x), sy = static_cast<float>(kind.scatter.y);
        // Shifts each place by -scatter to +scatter, so a scatter of 2 gives -2 to 2. It is drawn
        // once, when the pile is built, and the slots then keep their places.
        const int dx = Math::Round(-sx + Fraction() * 2.0f * sx);
        const int dy = Math::Round(-sy + Fraction() * 2.0f * sy);
        const IPoint at = position + kind.slots[i] + IPoint(dx, dy);
        // Each item lives on the heap by itself, so the plain pointers in occupied stay valid
        // while slots grows. The index i is what TakeVegetable later looks for.
        slots.emplace_back(new VegetableItem(pileIndex, FPoint(float(at.x), float(at.y)), static_cast<int>(i)));
    }
}

// New vegetables go to the side opposite the one being taken from: with side above 0, only slots
// left of the centre qualify. A slot exactly in the middle is used only while no side is chosen.
// Null can therefore come back although the pile still has free slots.
VegetableItem* VegetablePile::FreeSlotForSide()
{
    for (const std::unique_ptr<VegetableItem>& item : slots) {
        if (item->HasVegetable())
            continue;
        const int dx = item->GetSlotX() - position.x;
        if (side == 0 || (side > 0 && dx < 0) || (side < 0 && dx > 0))
            return item.get();
    }
    return nullptr;
}

// Shows a vegetable arriving at a full pile without storing it. The copy takes the slot and type
// of the first item in drawing order, flies there over the pile's own vegetables and disappears on
// landing. A pile without slots has nothing to copy and shows nothing.
void VegetablePile::AddOverflow(const IPoint& point, bool byBees)
{
    if (occupied.empty())
        return;
    std::unique_ptr<VegetableItem> copy(new VegetableItem(*occupied.front()));
    if (byBees)
        copy->BringOverflowByBees(point);
    else
        copy->FlyOverflow(point);
    // A copy that lies at once has nothing left to show.
    if (copy->GetState() != VegetableItem::Landed)
        overflow.push_back(std::move(copy));
}

void VegetablePile::AddFlyVegetable(int id_, const IPoint& point, float angle, float scale)
{
    // A full pile still shows the arrival, but its count does not change.
    if (CountFreeSlots() == 0) {
        AddOverflow(point, false);
        return;
    }
    VegetableItem* item = FreeSlotForSide();
    // No slot is free on the wanted side, so this vegetable is dropped without a report.
    if (!item)
        return;
    item->FlyFrom(id_, point, angle, scale);
    occupied.push_back(item);
    // Sorted by falling y, and Draw goes through the list in that order, so vegetables lower on
    // the table cover those behind them. The stable sort keeps equal ones from swapping places
    // between additions.
    std::stable_sort(occupied.begin(), occupied.end(), [](const VegetableItem* a, const VegetableItem* b) {
        return static_cast<int>(a->slot.y) > static_cast<int>(b->slot.y);
    });
}

// Works like AddFlyVegetable, with bees as the carriers; the sort below has to produce the same
// order as the one there.
void VegetablePile::AddBeeVegetable(int id_, const IPoint& point, float angle, float scale)
{
    if (CountFreeSlots() == 0) {
        AddOverflow(point, true);
        return;
    }
    VegetableItem* item = FreeSlotForSide();
    if (!item)
        return;
    item->BringByBees(id_, point, angle, scale);
    occupied.push_back(item);
    // Exchange sort: a farther vegetable moves ahead of a nearer one, equal
    // ones keep their order.
    for (std::size_t i = 0; i < occupied.size(); ++i)
        for (std::size_t j = 0; j + 1 < occupied.size() - i; ++j)
            if (static_cast<int>(occupied[j]->slot.y) < static_cast<int>(occupied[j + 1]->slot.y))
                std::swap(occupied[j], occupied[j + 1]);
}

// Finds the vegetable by slot index alone; customer only appears in the report. One already fading
// is passed over, so a second call for it ends in the report.
void VegetablePile::TakeVegetable(const std::string& customer, int slotIndex, float seconds)
{
    if (occupied.empty()) {
        Report("Try to TakeVegetable in empty kucha " + std::to_string(id), __LINE__);
        return;
    }
    for (auto it = occupied.rbegin(); it != occupied.rend(); ++it) {
        VegetableItem* item = *it;
        if (item->GetSlotIndex() != slotIndex || item->GetState() == VegetableItem::Fading)
            continue;
        if (seconds > 0.0f)
            item->FadeOut(seconds);
        else
            item->Hide();
        return;
    }
    Report("Not bind customer try to TakeVegetable. Customer name is: " + customer, __LINE__);
}

// Sends off everything bound to the customer, whatever its state. The name must not be empty,
// because unbound vegetables have an empty name and would all match. FlyToHand clears the names,
// so a repeated call finds nothing.
void VegetablePile::TakeVegetablesToHand(const std::string& customer, const IPoint& point, float seconds,
                                         float speed)
{
    for (VegetableItem* item : occupied)
        if (item->GetName() == customer)
            item->FlyToHand(point, seconds, speed);
}

int VegetablePile::CountFreeSlots() const
{
    return static_cast<int>(std::count_if(slots.begin(), slots.end(),
                                          [](const std::unique_ptr<VegetableItem>& i) { return !i->HasVegetable(); }));
}

// PickVegetable also asks for the state Lying, so callers still have to accept null from it after
// a count above 0.
int VegetablePile::CountAvailable() const
{
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const std::unique_ptr<VegetableItem>& i) {
        return i->HasVegetable() && i->IsAvailable();
    }));
}

// Picks from one side of the pile until Unbind clears the choice. On that side the vegetable with
// the largest x wins, and among equals the one nearest the front. With strict set, the first lying
// vegetable met on the other side is returned at once, even if a candidate was already found.
VegetableItem* VegetablePile::PickVegetable(bool strict)
{
    if (occupied.empty())
        return nullptr;
    auto lies = [](const VegetableItem* item) {
        return item->GetState() == VegetableItem::Lying && item->IsAvailable();
    };
    // The fuller side wins and a tie goes to the right: lying slots at -30, -10, 5, 25 and 40 from
    // the centre count 2 to 3, so the side becomes 1 and the one at 40 is picked.
    if (side == 0) {
        int left = 0, right = 0;
        for (const VegetableItem* item : occupied)
            if (lies(item))
                ++(item->GetSlotX() - position.x < 0 ? left : right);
        side = right >= left ? 1 : -1;
    }
    VegetableItem* best = nullptr;
    for (auto it = occupied.rbegin(); it != occupied.rend(); ++it) {
        VegetableItem* item = *it;
        if (!lies(item))
            continue;
        const int dx = item->GetSlotX() - position.x;
        const bool onSide = side > 0 ? dx >= 0 : dx <= 0;
        if (!onSide) {
            if (strict)
                return item;
            continue;
        }
        if (!best || item->GetSlotX() > best->GetSlotX())
            best = item;
    }
    return best;
}

// The side is cleared even when the customer had nothing here, so the next pick counts both sides
// afresh and arrivals may use every free slot again.
void VegetablePile::Unbind(const std::string& customer)
{
    for (const std::unique_ptr<VegetableItem>& item : slots)
        if (item->GetName() == customer)
            item->name.clear();
    side = 0;
}

void VegetablePile::Update(float dt)
{
    bool bound = false;
    for (std::size_t i = 0; i < occupied.size();) {
        VegetableItem* item = occupied[i];
        if (item->Update(dt)) {
            // Only the pointer goes; the item stays in slots for the next vegetable. The index is
            // not advanced, because the next item has moved into this position.
            occupied.erase(occupied.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // This step is what makes a landed vegetable visible and ready to be picked.
        if (item->GetState() == VegetableItem::Landed)
            item->SetState(VegetableItem::Lying);
        if (!item->GetName().empty())
            bound = true;
        ++i;
    }
    if (bound) {
        busy = true;
        // The pile stays busy for 3 seconds after the last bound vegetable is gone, and each
        // update with a bound one starts the time again.
        busyHold = 3.0f;
    } else if (busy) {
        busyHold -= dt;
        if (busyHold < 0.0f)
            busy = false;
    }
    for (std::size_t i = 0; i < overflow.size();) {
        // The overflow list owns its copies, so erasing one here destroys it.
        if (overflow[i]->Update(dt))
            overflow.erase(overflow.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void VegetablePile::Draw()
{
    // Overflow copies come first, so the pile's own vegetables cover them.
    for (const std::unique_ptr<VegetableItem>& item : overflow)
        item->Draw();
    for (VegetableItem* item : occupied)
        item->Draw();
}

// Draws one state at a time, which lets a caller choose the layers by the order of its calls.
void VegetablePile::DrawState(int wanted)
{
    for (const std::unique_ptr<VegetableItem>& item : overflow)
        if (item->GetState() == wanted)
            item->Draw();
    for (VegetableItem* item : occupied)
        if (item->GetState() == wanted)
            item->Draw();
}

// ---- the table --------------------------------------------------------------------------------------------

VegetableContainer::VegetableContainer()
{
    // The class name in the call makes plain that this version runs, as an override in a derived
    // class is not reached from a constructor.
    VegetableContainer::Load();
}

VegetableContainer::~VegetableContainer() = default;

// A missing or broken file keeps the kinds and positions from the last load. Piles already
// standing keep their old slots too; new settings take effect with the next SetupPiles.
void VegetableContainer::Load()
{
    VegetableSettings::ForgetReports();
    TableFile file;
    const XmlNode* root = file.Read(kTableFile);
    if (!file.found) {
        Report("File VegetablesOnTable.xml not found!", __LINE__);
    } else if (root) {
        const XmlNode* settings = root->first_node("Settings");
        firstPile = PointOf(settings ? settings->first_node("PosFirstKuchi") : nullptr);
        pileStep = PointOf(settings ? settings->first_node("ShiftKuchi") : nullptr);
        kinds.clear();
        for (const XmlNode* v = root->first_node("Vegetable"); v; v = v->next_sibling("Vegetable")) {
            const int id = IntOf(v, "id");
            // The first "Vegetable" with an id counts, and later ones with the same id are
            // ignored.
            if (kinds.count(id) == 0)
                kinds[id].Load(v);
        }
    }
    finishSet.clear();
    finishMode = false;
}

void VegetableContainer::AcceptMessage(const Message& message)
{
    if (message.is("LoadSettings"))
        Load();
    else if (message.is("SetFinishMode"))
        finishMode = true;
}

// Destroys every pile and its vegetables, so pointers received from GetVegetable must not be used
// after this call.
void VegetableContainer::SetupPiles()
{
    finishSet.clear();
    piles.clear();
    std::vector<int> chips;
    // A chip set that cannot be read is replaced by the default one, so the table still gets its
    // piles.
    if (!ParseChipSet(gameInfo.getLocalString("curChipSet", "1,2,3,4,5"), chips, kSource))
        ParseChipSet("1,2,3,4,5", chips, kSource);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const int n = static_cast<int>(i);
        // With the first pile at (100, 50) and a step of (80, 0), pile 2 stands at (260, 50).
        const IPoint at(firstPile.x + n * pileStep.x, firstPile.y + n * pileStep.y);
        // The chip gives the pile's id and n its index; SendToPile goes by the id, the other calls
        // by the index. A chip without settings gets an empty kind here, and so a pile without
        // slots.
        piles.emplace_back(new VegetablePile(chips[i], n, at, kinds[chips[i]]));
    }
    finishMode = false;
}

void VegetableContainer::UpdatePiles(float dt)
{
    for (const std::unique_ptr<VegetablePile>& pile : piles)
        pile->Update(dt);
}

void VegetableContainer::Draw()
{
    for (const std::unique_ptr<VegetablePile>& pile : piles)
        pile->Draw();
}

// If two piles shared an id, the last one would get the vegetable. An unknown id is reported and
// nothing flies.
void VegetableContainer::SendToPile(int id, const IPoint& point, bool byBees)
{
    VegetablePile* target = nullptr;
    for (const std::unique_ptr<VegetablePile>& pile : piles)
        if (pile->GetId() == id)
            target = pile.get();
    if (!target) {
        Report("No such id in kucha as " + std::to_string(id), __LINE__);
        return;
    }
    float scale = 0.0f, angle = 0.0f;
    kinds[id].Draw(scale, angle);
    if (byBees)
        target->AddBeeVegetable(id, point, angle, scale);
    else
        target->AddFlyVegetable(id, point, angle, scale);
}

void VegetableContainer::FlyVegetableToPile(int id, const IPoint& point)
{
    SendToPile(id, point, false);
}

void VegetableContainer::BringVegetableByBees(int id, const IPoint& point)
{
    SendToPile(id, point, true);
}

void VegetableContainer::FlyRandomVegetable()
{
    if (piles.empty())
        return;
    // The minimum matters only if the fraction reaches 1; with five piles, 0.99 gives 4, the last
    // index.
    const std::size_t n = std::min(piles.size() - 1, static_cast<std::size_t>(Fraction() * float(piles.size())));
    FlyVegetableToPile(piles[n]->GetId(), IPoint(100, 100));
}

// Stands in front of the calls that take an index from outside, because Pile and the vector do not
// have to catch a bad one then. The text in what leads the report.
bool VegetableContainer::CheckPile(int N, const char* what)
{
    if (N >= 0 && N < PileCount())
        return true;
    Report(what + std::to_string(N), __LINE__);
    return false;
}

// An N of -1 asks for the fullest pile that is not busy among the first pileCount ones; any other
// N asks for that pile. A count outside the range means all piles. Null is an ordinary answer:
// nothing there, the pile busy, or nothing lying yet.
VegetableItem* VegetableContainer::GetVegetable(int N, int pileCount)
{
    if (pileCount < 0 || pileCount > PileCount())
        pileCount = PileCount();
    if (N == -1) {
        int most = 0;
        for (int i = 0; i < pileCount; ++i) {
            if (piles[static_cast<std::size_t>(i)]->IsBusy())
                continue;
            const int count = piles[static_cast<std::size_t>(i)]->CountAvailable();
            // Only a larger count replaces the choice, so a tie goes to the lower index: counts of
            // 3, 5 and 5 choose pile 1.
            if (count > most) {
                most = count;
                N = i;
            }
        }
        if (N == -1)
            return nullptr;
    }
    if (!CheckPile(N, "try to GetVegetable y kuchi N "))
        return nullptr;
    VegetablePile& pile = Pile(N);
    // Finish mode opens a busy pile that was asked for by index; the search above skips busy piles
    // even then.
    if (pile.CountAvailable() == 0 || (pile.IsBusy() && !finishMode))
        return nullptr;
    return pile.PickVegetable(finishMode);
}

int VegetableContainer::CountAvailable(int N)
{
    return CheckPile(N, "try to SetBusyKucha y kuchi N ") ? Pile(N).CountAvailable() : 0;
}

void VegetableContainer::TakeVegetable(int N, const std::string& customer, int slotIndex, float seconds)
{
    if (CheckPile(N, "try to SetBusyKucha y kuchi N "))
        Pile(N).TakeVegetable(customer, slotIndex, seconds);
}

void VegetableContainer::TakeVegetablesToHand(int N, const std::string& customer, const IPoint& point,
                                              float seconds, float speed)
{
    if (CheckPile(N, "try to SetBusyKucha y kuchi N "))
        Pile(N).TakeVegetablesToHand(customer, point, seconds, speed);
}

IPoint VegetableContainer::GetPosKucha(int N)
{
    return CheckPile(N, "try to GetPosKucha y kuchi N ") ? Pile(N).GetPosition() : IPoint(0, 0);
}

// The largest number a single pile could give now. Busy piles count only in finish mode, and with
// all of them busy the result is 0.
int VegetableContainer::MaxAvailable() const
{
    int most = 0;
    for (const std::unique_ptr<VegetablePile>& pile : piles)
        if (finishMode || !pile->IsBusy())
            most = std::max(most, pile->CountAvailable());
    return most;
}

// Busy piles are included, unlike in MaxAvailable outside finish mode.
int VegetableContainer::TotalAvailable() const
{
    int total = 0;
    for (const std::unique_ptr<VegetablePile>& pile : piles)
        total += pile->CountAvailable();
    return total;
}

int VegetableContainer::CountFreePiles() const
{
    return static_cast<int>(std::count_if(piles.begin(), piles.end(), [](const std::unique_ptr<VegetablePile>& p) {
        return !p->IsBusy() && p->CountAvailable() > 0;
    }));
}

// Goes to every pile, so each one also forgets the side it was being taken from.
void VegetableContainer::UnbindAll(const std::string& customer)
{
    for (const std::unique_ptr<VegetablePile>& pile : piles)
        pile->Unbind(customer);
}

// ---- a customer's pile ----------------------------------------------------------------------------------

CustomerPile::CustomerPile() : pile(new VegetablePile(0, 0, IPoint(0, 0), VegetableKind())) {}

CustomerPile::~CustomerPile() = default;

// Replaces the pile and all its vegetables with new, empty slots for the customer. A missing file
// leaves the old pile as it is, while a broken file or an unknown customer gives a pile without
// places.
void CustomerPile::Load(const std::string& customerId, int vegetableId)
{
    TableFile file;
    const XmlNode* root = file.Read(kCustomerFile);
    if (!file.found) {
        Report("File CustomerVegetable.xml not found!", __LINE__);
        return;
    }
    const XmlNode* settings = root ? root->first_node("Settings") : nullptr;
    for (; settings; settings = settings->next_sibling("Settings")) {
        const char* id = AttributeText(settings, "customerId");
        // Stops at the first entry for the customer, so settings is null after the loop exactly
        // when there was none.
        if (id && customerId == id)
            break;
    }
    if (!settings) {
        appLog.WriteError(kSource, std::string(kCustomerFile) + " has no \"Settings\" for the customer \"" +
                                       customerId + "\"; its vegetables have no places");
        kind = VegetableKind();
        position = IPoint(0, 0);
    } else {
        position = PointOf(settings->first_node("PosFirstKuchi"));
        kind = VegetableKind();
        // Only the first "Vegetable" of the entry is read; the kind serves whichever vegetable the
        // customer gets.
        if (const XmlNode* vegetable = settings->first_node("Vegetable"))
            kind.Load(vegetable);
    }
    pile.reset(new VegetablePile(vegetableId, 0, position, kind));
}

// A value that is missing or of another type leaves the empty name or 0, and Load then runs with
// that.
void CustomerPile::AcceptMessage(const Message& message)
{
    if (!message.is("LoadSettings"))
        return;
    const VariableSet& variables = message.getVariables();
    std::string customer;
    int vegetable = 0;
    const auto& values = variables.values();
    auto c = values.find("customerId");
    if (c != values.end())
        if (const std::string* text = boost::get<std::string>(&c->second))
            customer = *text;
    auto v = values.find("vegId");
    if (v != values.end())
        if (const int* number = boost::get<int>(&v->second))
            vegetable = *number;
    Load(customer, vegetable);
}

void CustomerPile::AddFlyVegetable(int id, const IPoint& point)
{
    float scale = 0.0f, angle = 0.0f;
    // The scale comes out first but is passed on last.
    kind.Draw(scale, angle);
    pile->AddFlyVegetable(id, point, angle, scale);
}

void CustomerPile::AddBeeVegetable(int id, const IPoint& point)
{
    float scale = 0.0f, angle = 0.0f;
    kind.Draw(scale, angle);
    pile->AddBeeVegetable(id, point, angle, scale);
}

void CustomerPile::Update(float dt)
{
    // Everything here runs at two thirds of the table's speed: a landing takes 0.3 s instead of
    // 0.2, and the busy time 4.5 s instead of 3.
    pile->Update(dt / 1.5f);
}

// Vegetables on bees are drawn second, so they pass over those that fly by themselves.
void CustomerPile::DrawFlying()
{
    pile->DrawState(VegetableItem::Flying);
    pile->DrawState(VegetableItem::OnBees);
}

// Lying vegetables are drawn after landing ones and cover them where they overlap.
void CustomerPile::DrawLanded()
{
    pile->DrawState(VegetableItem::Landing);
    pile->DrawState(VegetableItem::Lying);
}
