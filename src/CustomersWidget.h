#pragma once
// The customers of the match-3 screen's collector levels. For now they are
// their least form: the screen drives them as it will drive the customers,
// none ever comes, and nobody wants a vegetable.

#include "core/Message.h"
#include "core/Types.h"

class Match3Clock;
class TiXmlElement;

class CustomersWidget
{
public:
    CustomersWidget() = default;
    CustomersWidget(const CustomersWidget&) = delete;
    CustomersWidget& operator=(const CustomersWidget&) = delete;

    void Init();
    void Destroy();
    void StartLevel(float timeLeft, bool collector);
    void LoadLevelCustomers(TiXmlElement* customers);
    void ResetArrivals() { arrivalState = 0; }
    void SaveCustomers(TiXmlElement* savedLevel);
    void Update(float dt);
    // Seconds until the queue wants its next step.
    float UpdateQueue();
    void Draw();
    bool IsUnderMouse(const IPoint& point);
    void DevMouseMove(const IPoint& point);
    void AcceptMessage(const Message& message);
    // "No": nobody wants the vegetable of the query's chip.
    void IsSomeBodyWantsThisVegetable(const Message& query, Message& answer);
    void SetClock(Match3Clock* value) { clock = value; }
    void SetFinishMode() { finishing = true; }
    void SetLocked(bool value) { locked = value; }
    bool IsLocked() const { return locked; }

    Match3Clock* clock = nullptr;
    int arrivalState = 0;
    bool collectorLevel = false;
    bool finishing = false;
    bool locked = false;
};
