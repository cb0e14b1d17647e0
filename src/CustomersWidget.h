#pragma once
// The customers of the match-3 screen's collector levels. For now they are
// their least form: the screen drives them as it will drive the customers,
// none ever comes, and nobody wants a vegetable.

#include "core/Message.h"
#include "core/Types.h"

#include <memory>
#include <string>

class CustomerPile;
class CustomersWidget;
class Match3Clock;
class SkeletalCustomer;
class TiXmlElement;
class VegetableContainer;

// One person of the customer list: its flags, what it wants while it is at
// the level, and its figure. The widget creates and drives it; for now it
// holds what the figure asks of it.
class Customer
{
public:
    Customer();
    ~Customer();
    Customer(const Customer&) = delete;
    Customer& operator=(const Customer&) = delete;

    const std::string& GetName() const { return name; }
    int GetKind() const { return kind; }
    int GetCount() const { return count; }
    int GetIndex() const { return index; }
    FPoint GetSpot() const { return spot; }
    CustomersWidget* GetWidget() const { return widget; }
    VegetableContainer* GetTable() const { return table; }
    CustomerPile* GetFlights() const { return flights.get(); }
    SkeletalCustomer* GetFigure() const { return figure.get(); }
    bool HasBasket() const { return enableBasket; }
    bool HasBackpack() const { return enableBackpack; }
    bool HasStartAnimation() const { return withStartAnimation; }
    bool IsEnabled() const { return enabled; }
    bool WantsNothing() const { return count == 0; }
    // The widget's normal-mode flag (true without a widget).
    bool IsNormalMode() const;
    bool IsFinishPileMode() const;
    // True: the figure's raised arm goes in front (key 0), else key 500.
    void SetDepth(bool front) { depth = front ? 0 : 500; }
    void AcceptMessage(const Message& message);

    bool offScreen = false;
    IPoint bubblePosition;
    bool enableBasket = false;
    bool enableBackpack = false;
    bool withStartAnimation = false;
    bool enabled = false;
    int depth = 0;
    std::string name;
    CustomersWidget* widget = nullptr;
    FPoint spot;
    std::unique_ptr<SkeletalCustomer> figure;
    float price = 0.0f;
    int count = 0;
    int kind = 0;
    int index = 0;
    VegetableContainer* table = nullptr;
    std::unique_ptr<CustomerPile> flights;
    int state = 1;
};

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

    // Finish mode 1: the level-end run takes the last piles.
    bool IsFinishPileMode() const { return finishMode == 1; }
    bool IsFinishSequenceOver() const { return finishPileCursor <= 0; }

    Match3Clock* clock = nullptr;
    // Normal levels: customers take from the table and pay; collector and
    // bonus levels: they wait at their spots for what they want.
    bool normalMode = true;
    VegetableContainer* table = nullptr;
    int finishMode = 0;
    int finishPileCursor = 0;
    int arrivalState = 0;
    bool collectorLevel = false;
    bool finishing = false;
    bool locked = false;
};
