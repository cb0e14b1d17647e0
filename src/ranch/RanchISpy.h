// The hidden-object search played on the ranch itself: items hidden among
// the ranch's objects (pictures, click rectangles, bees, crawlers). The
// ranch scene owns the game; found items fly to the counter panel of the
// hub. A level is a "level" element of "RanchISpy_Settings.xml"; the items
// still hidden are kept in the player's profile as "SavedRanchISpy".
#pragma once

#include "core/Message.h"
#include "core/Math.h"
#include "core/Spline.h"
#include "core/Types.h"

#include <string>
#include <vector>

class CreaturePoints;
class GardenObject;
class RanchISpyItem;
class RanchISpyPanel;
class TText;

// One record per item element of a level: the counter shows the text of
// record (items left - 1).
struct ItemNameText
{
    std::string nameTextId;
    const TText* text = nullptr;
};

// Shared by the game, its items and the hub's panel.
// The items of the running level; none when no item is left.
extern std::vector<RanchISpyItem*>* RanchISpyItemList;
// The word drawn after the counter; none when no item is left.
extern const TText* RanchISpyCountText;
// Developer editing of the items.
extern bool RanchISpyEditMode;
// A found item's scale over its flight.
extern Spline RanchISpyScaleCurve;
// Its value at u; 1 while the curve has no keys.
float RanchISpyScaleAt(float u);
// The ranch's bee points found bees fly to; kept from the last load that
// gave them.
extern CreaturePoints* RanchISpyBeePoints;
// Where found items fly to; set by the panel.
extern Vector3 RanchISpyFindTarget;
// The level's introductory dialogue is open: clicks find nothing.
extern bool RanchISpyDialogPending;
// The hub's panel; none while no hub exists.
extern RanchISpyPanel* CurrentRanchISpyPanel;

class RanchISpyGame
{
public:
    static constexpr const char* kSettingsFile = "RanchISpy_Settings.xml";
    // Larger or deeper settings files are refused.
    static constexpr std::size_t kMaxFileSize = 4u << 20;
    static constexpr int kMaxFileDepth = 24;

    RanchISpyGame();
    virtual ~RanchISpyGame();
    RanchISpyGame(const RanchISpyGame&) = delete;
    RanchISpyGame& operator=(const RanchISpyGame&) = delete;

    virtual void Update(float dt);
    // The developer's edit marks of the selected item.
    virtual void DrawEditMarks();
    virtual void AcceptMessage(const Message& message);
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual void MouseMove(const IPoint& point);
    virtual void MouseWheel(int steps);
    // "GetHintPosition"; anything else answers an empty message.
    virtual Message QueryState(const Message& query);
    Message GetHintPosition(const Message& query);
    // Starts the level of that name ("" the level after the current one)
    // with the ranch's bee points (none keeps the last ones).
    virtual void LoadLevel(const std::string& name, CreaturePoints* beePoints);
    // The items still hidden into the player's profile.
    virtual void SaveProgress();
    // Appends every item, in list order.
    void CollectItems(std::vector<GardenObject*>& list) const;

    int ItemCount() const { return static_cast<int>(items.size()); }
    GardenObject* Item(int i) const;

    std::string gardenProgress;
    std::string premiumProgress;
    std::string findSound;
    int selectedItem = -1;
    std::string levelName;
    std::vector<RanchISpyItem*> items;
    std::vector<ItemNameText> nameTexts;
    // An item the drawing leaves out (to see where it shows); null: none.
    const RanchISpyItem* leftOut = nullptr;

    // The input feed's test action "take": the first item still hidden is
    // clicked where it is drawn, and the click is checked once it is over.
    struct TakeRequest {
        bool pending = false;
        int wait = 0;
        int looks = 0; // times the item was looked for and not seen
        const RanchISpyItem* clicked = nullptr;
        std::string name;
        IPoint at;
    };
    TakeRequest take;

protected:
    // The bee points this game gave RanchISpyBeePoints: they belong to its
    // ranch and go with it.
    CreaturePoints* givenBeePoints = nullptr;

    void DeleteItems();
    void OfferTake();
    void WithdrawTake();
    void RunTake();
    void OnKey(int key);
    void WriteLevelBack();
    void SetCountText();
};
