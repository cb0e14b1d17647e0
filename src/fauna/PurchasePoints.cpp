#include "fauna/PurchasePoints.h"

#include "core/Log.h"
#include "core/NumberScan.h"

#include <rapidxml.hpp>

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

} // namespace

void PurchasePoints::LoadFromXml(const Node* element)
{
    enabled = false;
    currentVariant = 0;
    lastIndex = 0;
    const char* nameText = AttributeText(element, "name");
    name = nameText ? nameText : "";
    number = 0;
    const char* numberText = AttributeText(element, "Number");
    if (!numberText || !Core::ScanInt(numberText, number)) {
        number = 0;
        appLog.WriteError("PurchasePoints", "The point set \"" + name + "\" has no Number; 0 is used");
    }
    otherPurchases.clear();
    for (const Node* other = element->first_node("OtherPurchase"); other; other = other->next_sibling("OtherPurchase")) {
        int value = 0;
        const char* text = AttributeText(other, "num");
        otherPurchases.push_back(text && Core::ScanInt(text, value) ? value : 0);
    }
    static const char* const kListNames[kVariants] = {"Point0", "Point1", "Point2", "Point3"};
    for (int list = 0; list < kVariants; ++list) {
        points[list].clear();
        for (const Node* point = element->first_node(kListNames[list]); point;
             point = point->next_sibling(kListNames[list])) {
            PurchasePoint spot;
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
    if (currentVariant < 0 || currentVariant >= kVariants)
        return nullptr;
    return &points[currentVariant];
}

bool PurchasePoints::IsAvailable() const { return enabled && GetPointCount() > 0; }

int PurchasePoints::GetPointCount() const
{
    const std::vector<PurchasePoint>* list = CurrentList();
    return list ? static_cast<int>(list->size()) : 0;
}
