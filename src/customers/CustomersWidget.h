#pragma once
// The customers of a match-3 level. The match-3 screen owns one
// CustomersWidget and drives it: it decides who comes, when and where to,
// routes the board's events to the right customer, counts the customers
// served and tells the script, the screen and the statistics about it.
//
// In a normal level customers drawn at random come to the vegetable table,
// take from its piles and pay. In a collector level the level's listed
// customers ("CustomersSettings.xml", "CustomersCollectorLevels") come one by
// one and wait at their places for the vegetables the player matches.

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace GUI {
class Widget;
}
namespace Render {
class Texture;
}
namespace rapidxml {
template <class Ch> class xml_node;
}

class CustomerPile;
class CustomersWidget;
class Match3Clock;
class SkeletalCustomer;
class TiXmlElement;
class TText;
class VegetableContainer;

// A customer's speech bubble: it grows in along the size curve, stays for
// the reading time of its text and vanishes; the script hears when it is
// gone ("OnHideBubble").
class CustomerBubble
{
public:
    enum State { Hidden = 0, Appearing = 1, Shown = 2, Hiding = 3 };

    // "Match3Bubble_Settings.xml": speed, size curve, frame insets and the
    // three pictures. Without the file nothing changes.
    void LoadSettings();
    // "SetCustumerBubble" shows a text, "Hide" starts hiding.
    void Set(const Message& message);
    void Update(float dt);
    void Draw();
    // How far left and right of its anchor the drawn bubble reaches: left of
    // its customer at first, right of it once switched there, and on its way
    // between while it switches.
    float LeftReach() const;
    float RightReach() const;
    // A nine-part frame of the bound picture (210 x 63) around an inside of
    // w x h.
    void DrawFrame(float w, float h);
    bool IsIdle() const { return state == Hidden || state == Hiding; }

    // Where "OnHideBubble" goes.
    std::function<void(const Message&)> report;

    float switchProgress = 0.0f;
    bool switching = false;
    int insetLeft = 0;
    int insetRight = 0;
    int insetBottom = 0;
    int insetTop = 0;
    std::string textId;
    TText* text = nullptr;
    std::string customerName;
    Spline sizeCurve;
    int state = Hidden;
    float scale = 0.0f;
    float alpha = 0.0f;
    float t = 0.0f;
    float speed = 1.0f;
    float showTime = 3.0f;
    Render::Texture* frame = nullptr;
    Render::Texture* inner = nullptr;
    Render::Texture* tail = nullptr;

private:
    // The frame's width round the text, and how far the switch to the
    // customer's right has gone (0 to 1).
    float FrameWidth() const;
    float SwitchShare() const;
    float CurveAt(float x) const;
};

// One person of the customer list: its flags, what it wants while it is at
// the level, its bubble and its figure.
class Customer
{
public:
    Customer();
    ~Customer();
    Customer(const Customer&) = delete;
    Customer& operator=(const Customer&) = delete;

    void Load(const rapidxml::xml_node<char>* element, const rapidxml::xml_node<char>* basket,
              CustomersWidget* widget, const std::string& name, VegetableContainer* table, int index);
    // Prepares an arrival: the figure walks in to the spot.
    void Setup(float x, float y, int kind, int count);
    void AcceptMessage(const Message& message);
    void Update(float dt);
    void DrawFigure();
    void DrawFront();
    void DrawBubble();
    // One vegetable has reached the customer; always true.
    bool OnVegetableReceived();
    void SendFinishLevel();
    // The level's element of this customer: the collector counter reads it.
    void LoadLevelElement(const rapidxml::xml_node<char>* element);
    void PlaceAtSpot();
    FPoint GetBonePoint(const std::string& bone, const FPoint& offset) const;

    const std::string& GetName() const { return name; }
    int GetKind() const { return kind; }
    int GetCount() const { return count; }
    int GetIndex() const { return index; }
    FPoint GetSpot() const { return spot; }
    CustomersWidget* GetWidget() const { return widget; }
    VegetableContainer* GetTable() const { return table; }
    CustomerPile* GetFlights() const { return flights.get(); }
    SkeletalCustomer* GetFigure() const { return figure.get(); }
    CustomerBubble& GetBubble() { return bubble; }
    bool HasBasket() const { return enableBasket; }
    bool HasBackpack() const { return enableBackpack; }
    bool HasStartAnimation() const { return withStartAnimation; }
    bool IsEnabled() const { return enabled; }
    bool WantsNothing() const { return count == 0; }
    bool IsBubbleIdle() const { return bubble.IsIdle(); }
    bool IsFinished() const { return state == 4 && IsBubbleIdle(); }
    bool IsIdleOrLeaving() const;
    // The widget's normal-mode flag (true without a widget).
    bool IsNormalMode() const;
    bool IsFinishPileMode() const;
    // True: the figure's raised arm goes in front (key 0), else key 500.
    void SetDepth(bool front) { depth = front ? 0 : 500; }
    bool OnClick(const IPoint& point);
    void MouseMove(const IPoint& point);

    bool offScreen = false;
    IPoint bubblePosition;
    bool enableBasket = false;
    bool enableBackpack = false;
    bool withStartAnimation = false;
    bool enabled = false;
    CustomerBubble bubble;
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

private:
    void Script(const Message& message);
    void ShowCount();
};

// Customer indices of one flag: those that may come and those on screen.
class CustomerPool
{
public:
    void Add(int index) { available.insert(index); }
    void Take(int index);
    void Return(int index);
    void Reset();
    // An available index drawn uniformly (not taken), or -1.
    int PickRandom() const;
    bool HasAvailable() const { return !available.empty(); }

    std::set<int> available;
    std::set<int> taken;
};

class CustomersWidget
{
public:
    CustomersWidget();
    ~CustomersWidget();
    CustomersWidget(const CustomersWidget&) = delete;
    CustomersWidget& operator=(const CustomersWidget&) = delete;

    void Init();
    void LoadSettings();
    void Destroy();
    void StartLevel(float timeLeft, bool collector);
    void LoadLevelCustomers(const TiXmlElement* customers);
    // The level is cleared away: no finishing run goes on.
    void ResetArrivals();
    void SaveCustomers(TiXmlElement* savedLevel);
    void Update(float dt);
    // Lets the next customer arrive when the rules allow; the seconds until
    // the screen should ask again.
    float UpdateQueue();
    int ChooseCustomer();
    const rapidxml::xml_node<char>* GetNextCustomer(int level, int id);
    void TakeFromPools(int index);
    void ReturnToPools(int index);
    void Draw();
    bool IsUnderMouse(const IPoint& point);
    void DevMouseMove(const IPoint& point);
    void AcceptMessage(const Message& message);
    // "Yes" when a customer on screen still wants the kind of the query's
    // chip, else "No"; other queries get an empty answer.
    void IsSomeBodyWantsThisVegetable(const Message& query, Message& answer);
    void SetClock(Match3Clock* value) { clock = value; }
    void SetFinishMode();
    void SetLocked(bool value) { locked = value; }
    bool IsLocked() const { return locked; }

    // Finish mode 1: the level-end run takes the last piles.
    bool IsFinishPileMode() const { return finishMode == 1; }
    bool IsFinishSequenceOver() const;

    // Messages to the customers' script function; the script when unset.
    void SendScript(const Message& message);
    std::function<void(const Message&)> script;

    const std::vector<Customer*>& OnScreen() const { return onScreen; }
    Customer* FindCustomer(const std::string& name) const;

    int levelNumber = 0;
    CustomerPool basketPool;
    CustomerPool startPool;
    CustomerPool backpackPool;
    CustomerPool enabledPool;
    int finishMode = 0;
    int finishPileCursor = 0;
    bool tutorialHold = false;
    float bubbleTimer = -20.0f;
    Match3Clock* clock = nullptr;
    GUI::Widget* statistic = nullptr;
    std::vector<std::unique_ptr<Customer>> customers;
    IPoint mousePoint;
    std::vector<Customer*> onScreen;
    IPoint firstCustomer;
    // The part of the screen the customers are seen in (CustomersSettings'
    // "Stage", "left" and "right"): the figures and the table are cut off
    // outside it, as if behind the interface beside it, and the bubbles
    // keep inside it. The whole screen when the settings name none.
    int stageLeft = 0;
    int stageRight = 1024;
    bool locked = false;
    Render::Texture* tablePicture = nullptr;
    // The table in use; the widget's own unless a test lends one.
    VegetableContainer* table = nullptr;
    std::unique_ptr<VegetableContainer> ownTable;
    int eyeState = 0;
    float tableVisibility = 1.0f;
    int customersLeft = 0;
    int customersServed = 0;
    int customersOfLevel = 0;
    // Normal levels: customers take from the table and pay; collector and
    // bonus levels: they wait at their spots for what they want.
    bool normalMode = true;

private:
    struct Document;
    // The settings document read last; earlier ones stay until Destroy so
    // that no customer keeps a node of a freed document.
    const rapidxml::xml_node<char>* SettingsRoot() const;
    void FindStatistic();
    void SortOnScreen();
    void ToScreen(const Message& message);
    void ResetBubbleTimer();
    bool AllBubblesIdle() const;
    // Puts a level's customer on screen, or reports why not.
    bool PlaceCollector(const rapidxml::xml_node<char>* element, int countOverride);
    void ReleaseOnScreen();

    std::vector<std::unique_ptr<Document>> settingsDocuments;
    std::vector<std::unique_ptr<Document>> basketDocuments;
};

// The kind of a chip picture name ("chip3" is 3): the number after its first
// four characters; 0 when there is none.
int ChipKindOfName(const std::string& name);
