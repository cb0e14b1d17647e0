/*
 * Keeps sets of line segments on which positions are drawn at random, and reads and writes them as
 * XML. A set has four lists, and currentList selects the one that counting, drawing, adding and
 * removing work on, while loading and saving cover all four. The readers by index go through
 * PointAt, so a bad index gives a zero vector, an empty name or length 0. Loading leaves the set
 * disabled, which makes StepTowardPoint stand still and keeps GetOtherPurchase from giving the
 * set's own number.
 */
#include "fauna/PurchasePoints.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

typedef rapidxml::xml_node<char> Node;

const char* AttributeText(const Node* element, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// A finite "%f" number of the attribute; false when it is absent or not one.
bool ReadCoordinate(const Node* element, const char* name, float& value)
{
    const char* text = AttributeText(element, name);
    return text && Core::ScanFloat(text, value) && std::isfinite(value);
}

// At least 0 and below 1: the highest 15-bit draw, 32767, gives about 0.99997.
float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// trunc(r * n), kept below n against rounding.
int DrawBelow(int n) { return std::min(static_cast<int>(Draw01() * static_cast<float>(n)), n - 1); }

// The position in this table is the index into `points`. Loading and saving share it, so a new
// order would move the points of existing files to other lists.
const char* const kListNames[PurchasePoints::kVariants] = {"Point0", "Point1", "Point2", "Point3"};

} // namespace

// ---- one spot ------------------------------------------------------------------------------

Vector3 PurchasePoint::RandomPositionBetween(float t0, float t1) const
{
    // One draw serves all three coordinates, which keeps the result on the segment. Between 0.2
    // and 0.6, a draw of 0.5 gives the point at 0.4 of the way.
    return LerpVector3(start, end, t0 + Draw01() * (t1 - t0));
}

Vector3 PurchasePoint::RandomPosition() const { return LerpVector3(start, end, Draw01()); }

// Measured in x and y; a difference in z does not count.
float PurchasePoint::GetLength() const
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    return std::sqrt(dx * dx + dy * dy);
}

// ---- one set -------------------------------------------------------------------------------

void PurchasePoints::LoadFromXml(const Node* element)
{
    // A set can be loaded again: state and lists are reset before they are filled.
    enabled = false;
    currentList = 0;
    lastIndex = 0;
    const char* nameText = AttributeText(element, "name");
    name = nameText ? nameText : "";
    number = 0;
    const char* numberText = AttributeText(element, "Number");
    if (!numberText || !Core::ScanInt(numberText, number)) {
        // Set again because a failed scan may have changed it.
        number = 0;
        appLog.WriteError("PurchasePoints", "The point set \"" + name + "\" has no Number; 0 is used");
    }
    otherPurchases.clear();
    for (const Node* other = element->first_node("OtherPurchase"); other; other = other->next_sibling("OtherPurchase")) {
        int value = 0;
        const char* text = AttributeText(other, "num");
        // An unreadable number stays in the list as 0, so the entries after it keep their index.
        otherPurchases.push_back(text && Core::ScanInt(text, value) ? value : 0);
    }
    for (int list = 0; list < kVariants; ++list) {
        points[list].clear();
        for (const Node* point = element->first_node(kListNames[list]); point;
             point = point->next_sibling(kListNames[list])) {
            PurchasePoint spot;
            // One bad coordinate drops the whole point, and the points after it move down one
            // index. The rest of the list is still read.
            if (!ReadCoordinate(point, "x", spot.start.x) || !ReadCoordinate(point, "y", spot.start.y) ||
                !ReadCoordinate(point, "z", spot.start.z) || !ReadCoordinate(point, "x2", spot.end.x) ||
                !ReadCoordinate(point, "y2", spot.end.y) || !ReadCoordinate(point, "z2", spot.end.z)) {
                appLog.WriteError("PurchasePoints", "A " + std::string(kListNames[list]) + " of the point set \"" +
                                                        name + "\" lacks a coordinate; it is left out");
                continue;
            }
            if (const char* spotName = AttributeText(point, "name"))
                spot.name = spotName;
            points[list].push_back(spot);
        }
    }
}

const std::vector<PurchasePoint>* PurchasePoints::CurrentList() const
{
    if (currentList < 0 || currentList >= kVariants)
        return nullptr;
    return &points[currentList];
}

bool PurchasePoints::IsAvailable() const { return enabled && GetPointCount() > 0; }

int PurchasePoints::GetPointCount() const
{
    const std::vector<PurchasePoint>* list = CurrentList();
    return list ? static_cast<int>(list->size()) : 0;
}

void PurchasePoints::SaveToXml(TiXmlElement* parent) const
{
    if (!parent)
        return;
    // TinyXML inserts a copy of the element it is given, so the attributes must go to the returned
    // node and not to the temporary. The enabled flag and currentList are not written.
    TiXmlElement* element = parent->InsertEndChild(TiXmlElement("Points"))->ToElement();
    if (!name.empty())
        element->SetAttribute("name", name.c_str());
    element->SetAttribute("Number", number);
    for (int other : otherPurchases)
        element->InsertEndChild(TiXmlElement("OtherPurchase"))->ToElement()->SetAttribute("num", other);
    for (int list = 0; list < kVariants; ++list)
        for (const PurchasePoint& spot : points[list]) {
            TiXmlElement* point = element->InsertEndChild(TiXmlElement(kListNames[list]))->ToElement();
            // This name stands for no name and is left out; an empty one, as AddPoint sets it, is
            // written as an empty attribute.
            if (spot.name != "noName")
                point->SetAttribute("name", spot.name.c_str());
            point->SetAttribute("x", FloatToString(spot.start.x).c_str());
            point->SetAttribute("y", FloatToString(spot.start.y).c_str());
            point->SetAttribute("z", FloatToString(spot.start.z).c_str());
            point->SetAttribute("x2", FloatToString(spot.end.x).c_str());
            point->SetAttribute("y2", FloatToString(spot.end.y).c_str());
            point->SetAttribute("z2", FloatToString(spot.end.z).c_str());
        }
}

void PurchasePoints::AddPoint(const Vector3& start, const Vector3& end)
{
    if (currentList < 0 || currentList >= kVariants)
        return;
    PurchasePoint spot;
    spot.start = start;
    spot.end = end;
    spot.name = "";
    points[currentList].push_back(spot);
}

void PurchasePoints::RemovePoint(int index)
{
    // A negative index or an invalid list is ignored silently, while an index past the end is
    // logged.
    if (currentList < 0 || currentList >= kVariants || index < 0)
        return;
    std::vector<PurchasePoint>& list = points[currentList];
    if (index >= static_cast<int>(list.size())) {
        appLog.WriteError("PurchasePoints", "The point set \"" + name + "\" has no point " + std::to_string(index) +
                                                " in its list " + std::to_string(currentList) + " to remove");
        return;
    }
    list.erase(list.begin() + index);
}

namespace {

// The pointer goes straight into the list, so it holds only until a point is added or removed.
const PurchasePoint* PointAt(const PurchasePoints& set, int i)
{
    const std::vector<PurchasePoint>* list = set.CurrentList();
    if (!list || i < 0 || i >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[static_cast<std::size_t>(i)];
}

} // namespace

Vector3 PurchasePoints::GetPointStart(int i) const
{
    const PurchasePoint* point = PointAt(*this, i);
    return point ? point->start : Vector3();
}

Vector3 PurchasePoints::GetPointEnd(int i) const
{
    const PurchasePoint* point = PointAt(*this, i);
    return point ? point->end : Vector3();
}

std::string PurchasePoints::GetPointName(int i) const
{
    const PurchasePoint* point = PointAt(*this, i);
    return point ? point->name : std::string();
}

float PurchasePoints::GetPointLength(int i) const
{
    const PurchasePoint* point = PointAt(*this, i);
    return point ? point->GetLength() : 0.0f;
}

Vector3 PurchasePoints::GetRandomPoint(int* index)
{
    const int n = GetPointCount();
    int k = 0;
    if (n > 0) {
        k = DrawBelow(n);
        // Draws until the point differs from the last one: with three points and lastIndex 1, the
        // result is 0 or 2. A single point may repeat. As loading sets lastIndex to 0, the first
        // draw from a longer list is not point 0.
        while (n >= 2 && k == lastIndex)
            k = DrawBelow(n);
    }
    // An empty list also reports index 0, together with a zero vector.
    if (index)
        *index = k;
    lastIndex = k;
    const PurchasePoint* point = PointAt(*this, k);
    return point ? point->RandomPosition() : Vector3();
}

Vector3 PurchasePoints::GetJitteredPoint(float t, int i) const
{
    // Widens t by up to 0.15 on each side with separate draws, held within the segment. For t 0.5
    // and draws of 0.4 and 0.8, the range is 0.44 to 0.62.
    const float lo = std::max(0.0f, t - Draw01() * 0.15f);
    const float hi = std::min(1.0f, t + Draw01() * 0.15f);
    const PurchasePoint* point = PointAt(*this, i);
    return point ? point->RandomPositionBetween(lo, hi) : Vector3();
}

Vector3 PurchasePoints::StepTowardPoint(const Vector3& position, int i) const
{
    if (!IsAvailable())
        return position;
    // Goes 20 to 40 percent of the way: at 100 units from the target, a draw of 0.5 moves 30. The
    // end to head for is drawn on each call, so repeated steps can change their aim.
    const float f = 0.2f + 0.2f * Draw01();
    const bool toStart = static_cast<int>(2.0f * Draw01()) == 0;
    const int count = GetPointCount();
    // An index outside the list means a random point. IsAvailable has made sure that there is at
    // least one.
    if (i < 0 || i >= count)
        i = RandomInt(0, count);
    const PurchasePoint* point = PointAt(*this, i);
    if (!point)
        return position;
    const Vector3 target = toStart ? point->start : point->end;
    const Vector3 way = target - position;
    // Steps that are a share of the remaining way would never quite arrive, so the last 20 units
    // are taken at once.
    if (std::sqrt(DotProduct(way, way)) < 20.0f)
        return target;
    return position + way * f;
}

int PurchasePoints::GetOtherPurchase(int i) const
{
    const int count = GetOtherPurchaseCount();
    // Any index but -1 is a plain lookup, with -1 as the answer outside the list; -1 itself asks
    // for a random entry.
    if (i != -1)
        return i >= 0 && i < count ? otherPurchases[static_cast<std::size_t>(i)] : -1;
    if (count == 0)
        return -1;
    // While the set is disabled its own number may not be given. If the list holds nothing else
    // there is no answer, and this test also makes sure that the search below finds an entry. For
    // number 7 and the list 7, 9, 7 the result is 9.
    if (!enabled && std::all_of(otherPurchases.begin(), otherPurchases.end(),
                                [this](int other) { return other == number; }))
        return -1;
    int drawn = otherPurchases[static_cast<std::size_t>(DrawBelow(count))];
    // A long list can hold entries that a 15-bit draw never reaches: after
    // a bounded number of draws the first entry that may be given is taken.
    for (int tries = 0; !enabled && drawn == number; ++tries) {
        if (tries == 64)
            return *std::find_if(otherPurchases.begin(), otherPurchases.end(),
                                 [this](int other) { return other != number; });
        drawn = otherPurchases[static_cast<std::size_t>(DrawBelow(count))];
    }
    return drawn;
}
