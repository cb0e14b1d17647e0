#pragma once
// The shopping list of the hidden-object screen: a panel of lines, each
// showing one thing to find. A line whose last object is found is struck
// through and then replaced by the next thing the scene hands out, fading
// out and growing back in; below the lines a text tells how many items are
// still to be found. The panel slides in when a level starts.
//
// The settings call the lines "Customer": the found items fly to the line
// that wants them.

#include "ispy/ISpyField.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"

#include <string>
#include <vector>

class TiXmlElement;
namespace Render {
class Texture;
}

enum CustomerState { Appearing = 0, Holding = 1, Striking = 2, Waiting = 3, Changing = 4, Shown = 5, Empty = 6 };

// One line of the list.
class ISpyCustomer
{
public:
    // From a "Customer" element: "font", "x", "y".
    explicit ISpyCustomer(const TiXmlElement* element);

    // Shows the entry at once.
    void SetItem(const PurchaseEntry& entry);
    // The entry to show once the line has faded out.
    void QueueNext(const PurchaseEntry& entry);
    bool Wants(const std::string& objectId) const;
    // Ticks the object off; false when the line does not hold it.
    bool FindItem(const std::string& objectId);
    void Update(float dt);
    void Draw();
    // -1 waiting, 0 empty, 1 otherwise; a line of 0 or below is free.
    int Value() const;
    void Save(TiXmlElement& element) const;
    void Restore(const TiXmlElement& element);
    // A restored line of a group takes the group's texts by count back from
    // the scene (the saved level keeps only the group's name).
    void Complete(const PurchaseEntry& group);

    PurchaseEntry current;
    PurchaseEntry next;
    int state = Empty;
    std::string font;
    IPoint point;
    float timer = 0.0f;
    Render::Texture* strike = nullptr;
    int textWidth = 10;
    float strikeShown = 0.0f;
    float alpha = 0.0f;
    float strikeProgress = 0.0f;
    float scale = 0.5f;
    SplinePath<float> appearCurve;
    std::string shownName;
    // The text the line showed when its entry came: a struck line reads it
    // again, so that it names what the list asked for.
    std::string askedName;
    // The entry queued next is a new one (not the same with fewer objects).
    bool nextIsNew = false;

private:
    void ChooseName();
};

class ISpyShoppingList
{
public:
    struct RangeText {
        int begin = 0;
        int end = 0;
        std::string text;
    };

    // The number of entries handed out when a level starts.
    static int Capacity() { return 8; }

    // Reads the "Customers" element of the settings; what is missing is
    // logged and left out.
    void Load(const TiXmlElement* element);
    // "In", "Out" and "OnFindItem" (int "count").
    void AcceptMessage(const Message& message);
    void Update(float dt);
    void Draw();
    bool HasFreeLine() const;
    // Offers an entry to the first free line; false when it found none (or
    // the entry has no name).
    bool Assign(const PurchaseEntry& entry);
    void FindItem(const std::string& objectId);
    // The point of the first line that wants the object; (-10000, -10000)
    // when none does.
    IPoint GetCustomerPos(const std::string& objectId) const;
    void Save(TiXmlElement& element) const;
    // The saved lines, in order; children past the lines are ignored.
    void Restore(const TiXmlElement& element);
    void Clear() { lines.clear(); }
    // The lines never take a press.
    bool MouseDown(const IPoint&) { return false; }

    std::vector<RangeText> ranges;
    std::string prefixText;
    std::string rangeText;
    std::string allFoundText;
    std::string font;
    IPoint infoPoint;
    bool hasInfo = false;
    int remaining = 20;
    int slideState = 1; // 0 in, 1 out, 2 fully in
    std::vector<ISpyCustomer> lines;
    float offset = -100.0f;
    float slideOffset = 0.0f;
    float progress = 0.0f;
    float slideSpeed = 1.0f;
    Render::Texture* lineTexture = nullptr;
    IPoint linePoint;
};
