// A perching point set: a named group of short segments where the ranch's
// butterflies, birds and bees land, kept in four variant lists so that the
// spots can follow the look (the level) of the purchase they belong to.
#pragma once

#include "core/Math.h"

#include <string>
#include <vector>

namespace rapidxml {
template <class Ch> class xml_node;
}

// One spot: a creature lands somewhere on the segment from start to end.
struct PurchasePoint
{
    Vector3 start;
    Vector3 end;
    std::string name = "noName";
};

class PurchasePoints
{
public:
    static const int kVariants = 4;

    // Reads a "Points" element: "name", "Number", the "OtherPurchase" numbers
    // and the "Point0".."Point3" segments. The set starts disabled, at
    // variant 0. A missing "Number" reads as 0 and a segment lacking one of
    // its six coordinates is left out; both are logged.
    void LoadFromXml(const rapidxml::xml_node<char>* element);

    // Enabled, and the current variant has a spot.
    bool IsAvailable() const;
    // Spots of the current variant; 0 for a variant outside 0..3.
    int GetPointCount() const;
    // The current variant's list; none for a variant outside 0..3.
    const std::vector<PurchasePoint>* CurrentList() const;

    std::vector<PurchasePoint> points[kVariants];
    // Positions of linked sets in the same container.
    std::vector<int> otherPurchases;
    std::string name;
    bool enabled = false;
    // The purchase kind the set belongs to; the container's sort key.
    int number = 0;
    int currentVariant = 0;
    int lastIndex = 0;
};
