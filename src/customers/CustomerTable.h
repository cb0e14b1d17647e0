#pragma once
// The customers' side of a match-3 level: the table beside the board with
// its vegetable piles, the piles that fly into a customer's basket, the
// money jar with its coins, and the collector counter.
//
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

#include "core/Math.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BeesEffect;
class Message;
namespace Render {
class Animation;
class Texture;
}
namespace rapidxml {
template <class Ch> class xml_node;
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

// ---- vegetables on the table -----------------------------------------------------------------------

// The "FlyVegetable" values of "VegetablesOnTable.xml": the rise speed and
// acceleration of a vegetable leaving the board, and its flight speed.
struct VegetableFlight
{
    float dy = 0.0f;
    float d2y = 0.0f;
    float timeScaleFly = 0.0f;
};

// Where the flights find their settings. Each start reads the table file
// (and a bee ride the bonus file) anew, so that a changed file shows at the
// next vegetable; `Hold` reads both once and keeps them until `Release`.
namespace VegetableSettings {
// False when the file or its "FlyVegetable" is missing.
bool ReadFlight(VegetableFlight& flight);
// A golden bee ride built from the "BeesEffect" entry of "Binuses_GUI.xml";
// none when the entry is missing.
std::unique_ptr<BeesEffect> MakeBees(const IPoint& from, const IPoint& to, std::shared_ptr<Render::Animation> chip,
                                     float delay);
void Hold();
// Also forgets which problems were logged.
void Release();
// A missing setting is logged once until it is found again or this is
// called (the table does at each load).
void ForgetReports();
bool IsHeld();
}

// One slot of a pile and the vegetable that flies into it, lies in it and
// leaves it again.
class VegetableItem
{
public:
    enum State { Empty = 0, OnBees = 1, Flying = 2, Landing = 3, Lying = 4, Fading = 5, ToHand = 6, Landed = 7 };

    VegetableItem(int pileIndex, const FPoint& slot, int slotIndex);
    ~VegetableItem();
    // A copy of the vegetable for an overflow flight (never of its bees).
    VegetableItem(const VegetableItem& other);
    VegetableItem& operator=(const VegetableItem&) = delete;

    void FlyFrom(int chipType, const IPoint& point, float angle, float scale);
    void BringByBees(int chipType, const IPoint& point, float angle, float scale);
    void FlyOverflow(const IPoint& point);
    void BringOverflowByBees(const IPoint& point);
    void FlyToHand(const IPoint& point, float seconds, float speed);
    // Fades out in the slot over the seconds.
    void FadeOut(float seconds);
    // Gone at once; the slot keeps its picture.
    void Hide();
    // True when the item is done: faded, handed over, or an overflow copy
    // that landed.
    bool Update(float dt);
    void Draw();
    bool IsAvailable() const { return name.empty() && state != Fading; }
    // Occupied while it has a picture.
    bool HasVegetable() const { return picture != nullptr; }
    void Bind(const std::string& customer, bool force);
    const std::string& GetName() const { return name; }
    int GetSlotIndex() const { return slotIndex; }
    int GetPileIndex() const { return pileIndex; }
    int GetChipType() const { return chipType; }
    int GetSlotX() const { return static_cast<int>(slot.x); }
    // The slot rounded to whole pixels (halves away from zero).
    IPoint GetSlotPoint() const;
    float GetScale() const { return scale; }
    int GetState() const { return state; }
    void SetState(int value) { state = value; }

    float driftSpeed = 0.0f;
    float alpha = 1.0f;
    float alphaRate = 1.0f;
    bool overflow = false;
    std::shared_ptr<Render::Animation> chip;
    Render::Texture* picture = nullptr;
    FPoint start;
    FPoint position;
    float riseSpeed = 0.0f;
    float riseAcceleration = 0.0f;
    float progress = 0.0f;
    float progressSpeed = 0.0f;
    float startAngle = 0.0f;
    float startScale = 1.0f;
    FPoint slot;
    float angle = 0.0f;
    float scale = 0.0f;
    bool mirrored = false;
    std::string name;
    int pileIndex = 0;
    int chipType = 0;
    int slotIndex = 0;
    std::unique_ptr<BeesEffect> bees;
    int state = Empty;
    // Set by a hand flight of no duration: it ends at its next update.
    bool handOverNow = false;

private:
    void Begin(int type, float angle, float scale);
    void DrawPicture() const;
    void DrawChip() const;
};

// How the vegetables of one kind lie on the table.
struct VegetableKind
{
    float minAngle = 0.0f, maxAngle = 0.0f;
    float minScale = 0.0f, maxScale = 0.0f;
    std::vector<IPoint> slots;
    IPoint scatter = IPoint(2, 2);

    // Reads "minAngle", "maxAngle", "scale_min", "scale_max", the "Pos"
    // children and "Scatter".
    void Load(const rapidxml::xml_node<char>* element);
    // A scale, then an angle, each drawn between its bounds.
    void Draw(float& scale, float& angle) const;
};

// A pile of one kind of vegetable ("kucha").
class VegetablePile
{
public:
    VegetablePile(int id, int pileIndex, const IPoint& position, const VegetableKind& kind);
    VegetablePile(const VegetablePile&) = delete;
    VegetablePile& operator=(const VegetablePile&) = delete;

    void Update(float dt);
    void AddFlyVegetable(int id, const IPoint& point, float angle, float scale);
    void AddBeeVegetable(int id, const IPoint& point, float angle, float scale);
    void TakeVegetable(const std::string& customer, int slotIndex, float seconds);
    void TakeVegetablesToHand(const std::string& customer, const IPoint& point, float seconds, float speed);
    int CountFreeSlots() const;
    int CountAvailable() const;
    VegetableItem* PickVegetable(bool strict);
    void Unbind(const std::string& customer);
    void Draw();
    void DrawState(int state);

    int GetId() const { return id; }
    const IPoint& GetPosition() const { return position; }
    bool IsBusy() const { return busy; }

    int side = 0;
    IPoint position;
    std::vector<std::unique_ptr<VegetableItem>> slots;
    std::vector<VegetableItem*> occupied;
    std::vector<std::unique_ptr<VegetableItem>> overflow;
    int id = 0;
    float busyHold = 0.0f;
    bool busy = false;

private:
    // The slot a new vegetable goes to, or none (the pile's side rules).
    VegetableItem* FreeSlotForSide();
    void AddOverflow(const IPoint& point, bool byBees);
};

// The customers' table: a pile per chip of the level's chip set.
class VegetableContainer
{
public:
    VegetableContainer();
    virtual ~VegetableContainer();
    VegetableContainer(const VegetableContainer&) = delete;
    VegetableContainer& operator=(const VegetableContainer&) = delete;

    // "VegetablesOnTable.xml": the first pile's place, the step between
    // piles and the kinds. The piles stay as they are.
    virtual void Load();
    void AcceptMessage(const Message& message);
    void SetupPiles();
    void UpdatePiles(float dt);
    void Draw();
    void FlyVegetableToPile(int id, const IPoint& point);
    void BringVegetableByBees(int id, const IPoint& point);
    void FlyRandomVegetable();
    // The vegetable to give next from pile N (-1: the fullest pile among
    // the first `pileCount`, all when negative), or none.
    VegetableItem* GetVegetable(int N, int pileCount);
    int CountAvailable(int N);
    void TakeVegetable(int N, const std::string& customer, int slotIndex, float seconds);
    void TakeVegetablesToHand(int N, const std::string& customer, const IPoint& point, float seconds, float speed);
    IPoint GetPosKucha(int N);
    int MaxAvailable() const;
    int TotalAvailable() const;
    int CountFreePiles() const;
    void UnbindAll(const std::string& customer);
    void SetKuchaOnFinish(int N) { finishSet.insert(N); }
    bool IsKuchaOnFinish(int N) const { return finishSet.count(N) != 0; }
    bool IsFinishMode() const { return finishMode; }
    int PileCount() const { return static_cast<int>(piles.size()); }
    VegetablePile& Pile(int N) { return *piles[static_cast<std::size_t>(N)]; }
    const VegetableKind& Kind(int id) { return kinds[id]; }

    std::set<int> finishSet;
    bool finishMode = false;
    IPoint firstPile;
    IPoint pileStep;
    std::map<int, VegetableKind> kinds;
    std::vector<std::unique_ptr<VegetablePile>> piles;

private:
    // Reported (with the message's start) and false for a pile index past
    // the table.
    bool CheckPile(int N, const char* what);
    void SendToPile(int id, const IPoint& point, bool byBees);
};

// The pile of vegetables flying into one customer's basket.
class CustomerPile
{
public:
    CustomerPile();
    ~CustomerPile();
    // The first "Settings" of "CustomerVegetable.xml" for the customer.
    void Load(const std::string& customerId, int vegetableId);
    // "LoadSettings" with the string "customerId" and the integer "vegId".
    void AcceptMessage(const Message& message);
    void AddFlyVegetable(int id, const IPoint& point);
    void AddBeeVegetable(int id, const IPoint& point);
    // A customer's vegetables move at two thirds of the table's speed.
    void Update(float dt);
    void DrawFlying();
    void DrawLanded();

    IPoint position;
    VegetableKind kind;
    std::unique_ptr<VegetablePile> pile;
};

// ---- money jar and coins ------------------------------------------------------------------------------

// A coin paid into the jar: it flies in along a curve, spins, sparkles and
// rolls to rest in its place.
class CustomerMoney : public EffectsContainer
{
public:
    enum State { Idle = 0, Flying = 1, InJar = 2 };

    CustomerMoney(const Vector3& place, int index);
    // Starts the flight from the point (relative to the jar); answers the
    // flight time.
    float Start(const Vector3& from);
    void Update(float dt);
    void Reset();
    void Draw(bool frontLayer);

    HermitePath path;
    std::shared_ptr<Render::Animation> coin;
    float t = 0.0f;
    float settleTime = 0.0f;
    int landingFrame = 0;
    float sparkleAlpha = 0.0f;
    int state = Idle;
    Vector3 position, start, place;
    float spinAngle = 0.0f;
    float spinTime = 0.0f;
    int index = 0;
    bool sparkleStarted = false;

private:
    void NewCoin();
};

// The glass jar the customers' coins fall into. It rocks as they land and
// shakes them away when the level's statistics appear.
class MoneyJar
{
public:
    enum State { Still = 0, Wobbling = 1, Statistic = 2, Finished = 3 };

    MoneyJar();
    ~MoneyJar();
    MoneyJar(const MoneyJar&) = delete;
    MoneyJar& operator=(const MoneyJar&) = delete;

    // The jar's place and coin places ("CustomerMoneys"); empties the jar.
    void LoadSettings();
    void Update(float dt);
    void Draw();
    // A coin flies in from the screen point.
    void Throw(const IPoint& from);
    void AcceptMessage(const Message& message);

    float runningTime = 0.0f;
    float phase = 0.0f;
    float idleThreshold = 0.0f;
    float wobbleAngle = 0.0f;
    // Nothing has been thrown yet: the jar does not rock by itself.
    float idleTime = 1000.0f;
    Render::Texture* back = nullptr;
    Render::Texture* front = nullptr;
    Render::Texture* shade = nullptr;
    int state = Still;
    bool direction = false;
    std::vector<std::unique_ptr<CustomerMoney>> coins;
    Vector3 position;
    Vector3 pivot;

private:
    bool reportedNoPlaces = false;
};
