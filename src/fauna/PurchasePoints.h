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
class TiXmlElement;

// One spot: a creature lands somewhere on the segment from start to end.
struct PurchasePoint
{
    // The point at a random fraction between t0 and t1 of the segment
    // (clamped to its ends).
    Vector3 RandomPositionBetween(float t0, float t1) const;
    // A random point of the segment.
    Vector3 RandomPosition() const;
    // The length in the screen plane (depth ignored).
    float GetLength() const;
    Vector3 GetEnd() const { return end; }
    std::string GetName() const { return name; }

    Vector3 start;
    Vector3 end;
    std::string name = "noName";
};

class PurchasePoints
{
public:
    static constexpr int kVariants = 4;

    // Reads a "Points" element: "name", "Number", the "OtherPurchase" numbers
    // and the "Point0".."Point3" segments. The set starts disabled, at
    // variant 0. A missing "Number" reads as 0 and a segment lacking one of
    // its six coordinates is left out; both are logged.
    void LoadFromXml(const rapidxml::xml_node<char>* element);
    // Writes the set as a "Points" child of the parent, in the form
    // LoadFromXml reads: "name" only when there is one, a spot's "name"
    // only when it is not "noName".
    void SaveToXml(TiXmlElement* parent) const;

    // Appends a spot with an empty name to the current list; nothing for a
    // list number outside 0..3.
    void AddPoint(const Vector3& start, const Vector3& end);
    // Removes spot `index` of the current list; an index outside the list
    // is refused (logged unless negative).
    void RemovePoint(int index);

    // The set's name, "_" and its Number (how the editors name it).
    std::string GetDisplayName() const { return name + "_" + std::to_string(number); }

    // Enabled, and the current variant has a spot.
    bool IsAvailable() const;
    // Spots of the current variant; 0 for a variant outside 0..3.
    int GetPointCount() const;
    // The current variant's list; none for a variant outside 0..3.
    const std::vector<PurchasePoint>* CurrentList() const;

    // Point i of the current variant; a zero vector, "" or 0 when there is
    // no such point.
    Vector3 GetPointStart(int i) const;
    Vector3 GetPointEnd(int i) const;
    std::string GetPointName(int i) const;
    float GetPointLength(int i) const;
    // A random spot of a random point, never the last one picked again
    // while there are two or more; the index goes to `index` when given.
    // A zero vector (and index 0) when the current list is empty.
    Vector3 GetRandomPoint(int* index = nullptr);
    // A random spot of point i near the fraction t (within 0.15 each way,
    // kept in 0..1); a zero vector when there is no point i.
    Vector3 GetJitteredPoint(float t, int i) const;
    // One hop from the position toward a random end of point i (a random
    // point when i is past the list): 20 to 40 % of the way, or onto the
    // end once within 20 units. The position itself when the set is not
    // available.
    Vector3 StepTowardPoint(const Vector3& position, int i) const;
    int GetOtherPurchaseCount() const { return static_cast<int>(otherPurchases.size()); }
    // Linked set number i; for -1 a random one (a disabled set never draws
    // its own Number). -1 when there is none to give.
    int GetOtherPurchase(int i) const;

    std::vector<PurchasePoint> points[kVariants];
    // Positions of linked sets in the same container.
    std::vector<int> otherPurchases;
    std::string name;
    bool enabled = false;
    // The purchase kind the set belongs to; the container's sort key.
    int number = 0;
    int currentList = 0;
    int lastIndex = 0;
};
