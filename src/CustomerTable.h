#pragma once
// The small table a collecting customer carries: a picture of the chip it
// collects and how many it has got. A moment after the number changes the
// counter tells the customers' script ("CustomersMatch3Logic") with the
// message "CollectorAddVegetable" (the count, and in "iter_count" how many
// came since the last report).
//
// Its element (any name):
//   <table textureId=".." angle="0" x="0" y="0"/>
//   <chipsCount value="0" x="0" y="0" angle="0" font=".."/>
//   <purchase value="3" x="0" y="0" angle="0"/>
// Without "table" the counter stays off; a missing "chipsCount" or
// "purchase" leaves that part undrawn.

#include "core/Types.h"

#include <functional>
#include <memory>
#include <string>

class Message;
namespace Render {
class Animation;
class Texture;
}

class CollectorCounter
{
public:
    CollectorCounter();
    ~CollectorCounter();

    void Load(const rapidxml::xml_node<char>* element);
    // Negative counts show 0. A change starts (or keeps) the report delay.
    void SetCount(int count);
    bool IsEnabled() const { return enabled; }
    void Update(float dt);
    // `mirrored`: the customer is drawn mirrored; the number is turned back
    // so that it reads the right way.
    void Draw(bool mirrored);

    int GetCount() const { return count; }
    int GetLastReported() const { return lastReported; }
    float GetReportTimer() const { return reportTimer; }

    // Where the reports go; the customers' script function when unset.
    std::function<void(const Message&)> report;

private:
    float reportTimer = -5.0f;
    IPoint tablePosition;
    float tableAngle = 0.0f;
    Render::Texture* table = nullptr;
    IPoint purchasePosition;
    float purchaseAngle = 0.0f;
    std::shared_ptr<Render::Animation> purchase;
    IPoint countPosition;
    float countAngle = 0.0f;
    std::string font;
    int count = 0;
    int lastReported = -1;
    bool enabled = false;
    bool hasCount = false;
};
