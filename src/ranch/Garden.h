// The ranch scene: the widget that holds the ranch with its purchases, its
// people and animals, the rain and the dialogues. While one exists it is
// `gardenInstance`.
//
// Everything standing on the ranch is a GardenObject made by the scene's
// factory from the "Objects" section of the purchase file and kept in
// `objects` by name; the "Purchases" section is the purchase catalogue, one
// record per purchase kind, whose specimen lists name the objects that show
// the kind at each level.
#pragma once

#include "base/GameInfo.h"
#include "ranch/GardenObjects.h"
#include "ranch/MegaTree.h"
#include "people/PersController.h"
#include "quests/QuestController.h"
#include "fauna/BirdFlock.h"
#include "fauna/RanchCreatures.h"
#include "ranch/RanchISpy.h"
#include "base/SoundCueTable.h"

#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"
#include "gui/Widget.h"

#include <map>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;
namespace rapidxml {
template <class Ch> class xml_node;
template <class Ch> class xml_document;
}
namespace Render {
class Texture;
}

typedef rapidxml::xml_node<char> GardenXmlNode;

// Makes an object of one class from its element and name.
typedef GardenObject* (*GardenObjectCreator)(const GardenXmlNode* element, const std::string& name);

// One purchase kind of the catalogue.
struct PurchaseRecord
{
    // Per level from 0, the names of the objects that show the kind.
    std::vector<std::vector<std::string>> specimens;
    // The bought level; 0 is not bought.
    int level = 0;
    std::string name;
    // Passed to the people with "IsBuy" when the kind is bought.
    float buyPause = 0.0f;
};

// An object that moves to another place with the cowhouse's level.
struct OneTimeObject
{
    std::string name;
    std::vector<IPoint> positions;
    std::vector<IPoint> peoplePositions;
    int levelNumber = 0;
    std::string previousLevelName;
    // previousLevelName is the player's "PrevLevelName".
    bool matchesPreviousLevel = false;
};

// A place on the ranch the persons walk to, with the direction they face
// at the end (-1: any).
struct RanchPosition
{
    IPoint point;
    int arrow = 0;
};

// One variant of a named ranch position: the points offered while the
// purchase of that name stands at the variant's level.
struct RanchPositionVariant
{
    int number = 0;
    std::vector<RanchPosition> points;
};

// A design choice: the level (style) shown and the index of the instance in
// that level's name list; (-1, -1) for none.
typedef std::pair<int, int> DesignChoice;

class Garden : public GUI::Widget
{
public:
    // Becomes `gardenInstance` part way through; the destructor clears it
    // first.
    explicit Garden(const std::string& name, TiXmlElement* element = nullptr);
    ~Garden() override;

    bool MouseDown(const IPoint& point) override;
    void MouseDoubleClick(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void Draw() override;
    // The object pass of Draw: the drawing list sorted by depth, the marks
    // of the mode, the overlays but the characters' words, and the object
    // under the mouse; the characters whose words Draw puts over the rest.
    std::vector<GardenObject*> DrawObjects();
    // The photo's objects in depth order, without marks.
    void DrawForPhoto();
    // The developer's object editor over the ranch.
    void DrawObjectEditor();
    void Update(float dt) override;
    // "ActiveLinda": Linda is about; "SetTalkActivePerson": the person named
    // in the data becomes the talking one; "DeleteKost": the dog's bone goes.
    // Handled names run their row of the message table; any other name
    // (and a key press outside developer mode) goes to every object in name
    // order, then the bees, then the quest (mode 2) or the ranch search
    // (mode 3).
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;
    // Whether the name is a row of the message table.
    static bool IsHandledMessage(const std::string& name);

    // ---- input -----------------------------------------------------------------
    // The release over the active objects; the cursor turns active over one
    // unless the rain is strong.
    void MouseUpObjects(const IPoint& point);
    // The move over the active objects, the tree, the butterflies in play and
    // the bees, unless a bird is under the mouse.
    void MouseMoveObjects(const IPoint& point);
    // A click on the ranch itself: design mode takes the hovered choice;
    // otherwise the ranch hand and the birds may take it, then the purchase
    // under the mouse (or, on empty ground, every active object), and the
    // people react; "CheckSound" hears the click's sound text.
    virtual void ClickScene(const IPoint& point);
    // Writes the objects and the catalogue back into the premium purchase
    // file (premium edition only); the old file stays when a write fails.
    // Nothing is written when the ranch did not read the file, or when the
    // file now on disk would not come back as it reads (logged).
    void SavePurchaseFile();
    // Whether the premium purchase file's text (NUL-ended) reads the same
    // after the editor has read and written it back unchanged: the same
    // elements with the same attributes, in the same order. False with the
    // reason when not; the ranch then does not read the file.
    static bool PurchaseTextKeeps(const std::vector<char>& text, std::string& why);

    // ---- clicks, slingshot hits and hen feeding -----------------------------------
    // The people's reaction to a click on a purchase (none in modes 2 and 3).
    void RunPurchaseReaction(const std::string& purchase);
    // What a slingshot stone did where it fell: a splash, a broken window,
    // a knock on a windmill, chair, lantern or sprinkler.
    void OnSlingshotHit(const std::string& outcome, const IPoint& point);
    // The two hens go and eat beside the message's "pos", turned by its
    // "arrow".
    void StartFeedHen(const Message& message);
    // "Chicken2" when it is strictly nearer to (x, y), else "Chicken1"; a
    // hen that is missing counts as the farther one.
    std::string FindNearestChicken(int x, int y);
    // Whether the person is there; when not, one log line per person and
    // call.
    bool HasPerson(const void* person, const char* personName, const std::string& call);
    // The click's walk through the purchases: the one whose object is
    // `hovered` takes it and its people react; `sound` becomes its sound.
    void ClickPurchase(const IPoint& point, const std::string& hovered, std::string& sound);
    // The message to every object of the house's bought level, in order.
    void SendToHouseObjects(const Message& message);

    // ---- progress --------------------------------------------------------------
    // One digit per purchase kind, in catalogue order.
    std::string MakeProgressString() const;
    // The progress, the rain's strength and the design choices into the
    // player's record.
    void SaveGarden();
    void SaveDesignChoices();

    // ---- buying ----------------------------------------------------------------
    // The people hear of each step of a purchase (nothing in strong rain; the
    // dog only with the kennel bought).
    void BeginShopping();
    void IsBuy(float buyPause);
    void EndBuy();
    // The birds' sets of a purchase (the active kind's for "") close while it
    // is changed and open again; closing sends the birds there away.
    void SetBirdPerchesForPurchase(bool blocked, int flag, const std::string& name);

    // The house that a stone breaks at each cowhouse level and that
    // "InitGarden" repairs; "" outside 0..3.
    static const char* BreakableHouse(int level);

    // ---- the object factory ---------------------------------------------------
    // A new object of the class the type name selects (exact case), or none
    // for a type outside the table (reported), a type whose class is not in
    // the program yet (one log line per type) or a missing name or type.
    // Chickens and leaves are also recorded in `chickens` and `leaves`. The
    // caller owns the object.
    GardenObject* CreateObject(const std::string& type, const GardenXmlNode* element, const std::string& name);
    // Fills `objects` from the "Objects" section.
    void LoadObjects(const GardenXmlNode* objectsElement);
    // Makes the objects of the section again, except the persons; a new one
    // takes its predecessor's place, which is deleted.
    void ReloadObjects(const GardenXmlNode* objectsElement);
    // Whether the type name is a row of the factory's table.
    static bool IsObjectType(const std::string& type);
    // Sets the creator of a row; returns the one it had. False-free: a type
    // outside the table is left alone and gives none.
    static GardenObjectCreator SetObjectCreator(const std::string& type, GardenObjectCreator creator);

    // The object of that name; none, with one log line per name, when the
    // ranch has none.
    GardenObject* FindObject(const std::string& name);

    // ---- the purchase catalogue ----------------------------------------------
    void LoadPurchases(const GardenXmlNode* purchasesElement);
    void LoadNewPurchases();
    void LoadOneTimeObjects();
    // The bought level of a kind (0 = not bought); 0 and a report for a kind
    // outside the catalogue.
    virtual int GetPurchaseLevel(int kind) const;
    // The level of the kind the purchase name gives; 0 for an unknown name.
    int GetPurchaseLevelByName(const std::string& name) const;
    // Sets a kind's level (the progress and the tests); reported outside.
    void SetPurchaseLevel(int kind, int level);
    int CountBoughtPurchases() const;
    // "Mex", "Eur", "Amer", "New", "New1", "New2" from the first object name
    // of the kind's current level, or "".
    std::string GetPurchaseStyleSuffix(int kind) const;
    // True for "", false for "trade_house", true for a name no kind has,
    // otherwise whether that kind is bought.
    bool IsPurchaseBought(const std::string& name) const;
    // Sets the first number of every pair of every design choice and stores
    // each entry in the active ranch.
    virtual void SetNewPurchases(int value);
    // A kind + 1 drawn with GameInfo::getRandom among the qualifying kinds,
    // 0 when none qualifies: bought ones; bought ones other than 0, 5, 7, 8
    // and 18; ones not bought; the first four not bought.
    virtual int GetRandomVeryGoodPurchase();
    virtual int GetRandomGoodPurchase();
    virtual int GetRandomBadPurchase();
    virtual int GetRandomBadPurchaseFrom4();

    // ---- small operations ----------------------------------------------------
    bool IsDesignMode() const { return mode == 1; }
    bool IsLindaActive() const { return lindaActive; }
    bool IsMainMenuMode() const { return mainMenuMode; }
    bool ArePersonsFree();
    // Stops the persons, butterflies, birds and bees; the ranch hand ends
    // what it does at once.
    void FreezeCharacters();
    // The persons, butterflies, birds and bees move again.
    void UnfreezeCharacters() { charactersFrozen = false; }
    // When `raise`, the quest hint comes back in 15 to 25 seconds; always "".
    std::string RaiseQuestHintTimer(bool raise);
    bool IsObjectActive(const std::string& name);
    // Darts in flight.
    int CountDarts();
    void FinishDarts();
    // Where the dog eats its bone: (501, 534); (-1, -1) without a bone or
    // when the bone has faded (it is then removed).
    IPoint GetBonePosition();
    // (x, y) moved a step in the direction 0..8 (8 is 0 again); other
    // directions do not move.
    static IPoint OffsetByDirection(int x, int y, int direction);
    // The element after, before `object`, and the first one; none past the
    // ends or when absent.
    static GardenObject* NextObject(const std::vector<GardenObject*>& list, const GardenObject* object);
    static GardenObject* PreviousObject(const std::vector<GardenObject*>& list, const GardenObject* object);
    static GardenObject* FirstObject(const std::vector<GardenObject*>& list);
    // Whether a is drawn before b: the greater y + GetYBound first; when
    // both depth offsets exceed 999, the greater top of GetRect first.
    static bool CompareDepth(const GardenObject* a, const GardenObject* b);
    // Orders a drawing list by CompareDepth. The order is no strict weak
    // one (objects above and below 999 can form a cycle), so this is a merge
    // sort that stays in range whatever the answers and keeps equal keys in
    // their order.
    static void SortByDepth(std::vector<GardenObject*>& list);

    // ---- rain ----------------------------------------------------------------
    // Does nothing but stop the rain while rain is off or the ranch is in
    // mode 2. A length of 1000 never ends. With a highest strength above 0
    // the strength is drawn between the two; `now` starts at once, otherwise
    // after the pause before the next rain.
    virtual void StartRain(bool now, float length, float stage, float lowest, float highest);
    // Switching rain off stops the current rain; its sound fades out.
    virtual void SetEnableRain(bool on);
    // The next dry spell's length; a length that is not a positive finite
    // number is refused with a report.
    virtual void SetNextRainPause(float seconds);
    // One step of the rain cycle: the stage's progress, the turns between
    // dry and wet, this moment's strength, the sound, lightning and thunder.
    void UpdateRain(float dt);
    // A running rain dies away from the matching point of its waning half,
    // and no rain comes after it.
    void FinishRain();
    // Seconds into the current stage; 0 while the cycle stands still.
    float GetRainTime() const;
    void OnRainStarted(float duration, float strength);
    void OnRainEnded();
    // The darkened sky, the rain's layers and the lightning's flash.
    void DrawRain(float strength);
    // The rain drops that fall at the strength: up to 50.
    static int RainDropCount(float strength);
    virtual bool IsRaining() const { return raining; }
    virtual float GetRainStrength() const { return rainStrength; }
    // Raining, and harder than the strong-rain threshold.
    virtual bool IsPowerRain() const;
    // The progress of the current rain stage.
    virtual float GetRainState() const { return rainProgress; }
    // 10000 for a rain that never ends, else what is left of the stage.
    virtual float GetRainTimeLeft() const;
    // The lightning's flash is showing.
    bool IsFlashing() const { return flashActive; }

    // ---- places ----------------------------------------------------------------
    // A puddle for the ranch hand; (-1, -1) when there is none.
    virtual IPoint GetPondPos();
    // Where the persons stand at the first one-time object that matches the
    // previous level, for the cowhouse's level; (132, 205) when none
    // matches or it has no place for that level.
    virtual IPoint GetColActivePos();
    // That object's name, or "".
    virtual std::string GetColActiveName();
    // A random point of the named position, from the variant of the bought
    // level of the purchase of that name (the first variant for other
    // names); (0, 0) with arrow 0 and a report for an unknown name or a
    // variant without points.
    RanchPosition GetRanchPosition(const std::string& name);

    // ---- what stands for the purchases ---------------------------------------------
    // Appends the objects that show the kind now: its bought level (or the
    // preview's), or per placed instance the object of its design choice
    // (an "Unvisible" one ends the instances). A level or item outside the
    // catalogue's lists shows nothing, reported once. With `items`, each
    // object of a design choice appends its choice's item there.
    void AppendCurrentObjects(int kind, std::vector<GardenObject*>& list, std::vector<int>* items = nullptr);
    // The hovered choice's level; -1 when the placed instances of a bought
    // kind differ from its level; else the kind's level.
    int GetEffectiveLevel(int kind);
    // The design choices of a purchase of the new-purchase list from the
    // player's record; a stored level 0 stands for `level`.
    void RestoreDesignChoices(const std::string& name, int level);
    // Every design choice of the kind goes back to level 0.
    void ResetDesignChoiceLevels(int kind);
    // Marks exactly the objects that belong to the ranch now as active.
    void RefreshActiveObjects();
    // What the ranch's photo shows: the ground, the tree, the matching
    // one-time objects in place, the purchases and the butterflies in play.
    std::vector<GardenObject*> CollectPhotoObjects();
    // Neither part of the pair is -1.
    static bool IsPositionSet(const DesignChoice& choice) { return choice.first != -1 && choice.second != -1; }

    // ---- perches -------------------------------------------------------------------
    // The butterflies' sets of a purchase (the active kind's for "") open or
    // close; closing sends the butterflies at them away.
    void SetPerchesBlockedForPurchase(bool blocked, const std::string& name);
    // The bees' sets of a purchase take its level; with `notifyBees` the
    // bees hear which sets changed.
    void SetBeePerchesForPurchase(bool notifyBees, const std::string& name);
    // Opens the butterflies', birds' and bees' sets of a purchase at a level
    // (per placed instance at its choice's level).
    void SetPerchLevelForPurchase(int level, const std::string& name);
    // Level 0 for the sets of every purchase not bought.
    void ApplyUnboughtPerches();
    // The nearest butterfly in play within a squared distance below 200000
    // that was not called to a point; the earlier one of two as near.
    Butterfly* FindNearestButterfly(float x, float y);
    // The index of the nearest of all butterflies (squared distance below
    // 1000000), -1 for none.
    int FindNearestButterflyIndex(float x, float y);
    // The butterflies in play: the first `butterflyCount` there are.
    int ButterfliesInPlay() const;

    // ---- quests and dialogues ---------------------------------------------
    // Over 15 seconds since the last hint, no tutorial step on and the hint
    // flag set.
    virtual bool MakeShowHintInQuest();
    virtual void UpdateShowHintInQuest();
    virtual void ResetForNewQuest();
    // `person` empty: the dialogue alone.
    virtual void StartDialog(const std::string& dialog, int number, const std::string& person);

    // ---- loading steps that later work fills ------------------------------------
    void LoadCreatureSettings();
    void LoadRainPoints();
    void LoadPuddles();
    void LoadProgress();
    void LoadRanchPositions();

    // ---- the ranch's state, in the order it is set up -----------------------------
    RanchISpyGame ranchISpy;
    QuestController questController;
    // 0 normal, 1 design, 2 quest, 3 the ranch's hidden-object search.
    int mode = 0;
    float questHintTimer = 0.0f;
    // "Find Quest Item" and "Use Quest Item" handed back in the next update
    // when no Tom walks to the item.
    std::vector<Message> questHandBacks;
    bool showQuestHelp = false;
    bool lindaActive = false;
    // The developer's editor: 0 off, 1 auras, 2 placing objects.
    int editorMode = 0;
    std::vector<GardenObject*> editorSelection;
    GardenObject* editorHovered = nullptr;
    float editorOriginX = 0.0f, editorOriginY = 0.0f, editorOriginZ = 0.0f;
    std::vector<GardenObject*> chickens;
    MegaTree megaTree;
    Render::Texture* logoTexture = nullptr;
    Render::Texture* makerLogoTexture = nullptr;
    float logoSlideTime = -2.0f;
    SplinePath<float> logoSlideSpline;
    Render::Texture* leftPanel = nullptr;
    Render::Texture* rightPanel = nullptr;
    Render::Texture* topPanel = nullptr;
    Render::Texture* bottomPanel = nullptr;
    bool updateFrozen = false;
    PersController persController;
    IPoint lastMousePos;
    bool devToggle = true;
    // Per purchase of the new-purchase list, one (level, item) pair per
    // placed instance.
    GameInfo::PurchaseMap designChoices;
    std::vector<std::string> newPurchases;
    DesignChoice selectedChoice = DesignChoice(-1, -1);
    DesignChoice hoveredChoice = DesignChoice(-1, -1);
    std::vector<OneTimeObject> oneTimeObjects;
    bool previewActive = false;
    int previewLevel = -1;
    float previewTime = 0.0f;
    float strongRainThreshold = 0.2f;
    Render::Texture* rainTexture = nullptr;
    std::map<std::string, GardenObject*> objects;
    std::vector<PurchaseRecord> purchaseKinds;
    // Whether the objects and catalogue came from the purchase file, and
    // which child element of its "Objects" section (by position) each
    // object was made from: the editor writes an object back there only.
    bool purchaseFileRead = false;
    std::map<std::string, int> objectElements;
    std::string chosenChicken;
    int activeKind = -1;
    int hoveredKind = -1;
    int auraKind = -1;
    int activeKindLevel = -1;
    int previousLevel = -1;
    std::string hoveredDesignName;
    std::string hoveredName;
    float clock = 0.0f;
    float peopleAlpha = 1.0f;
    int butterflyCount = 0;
    float tradeHouseCueTimer = 0.0f;
    SoundCueTable soundCues;
    CreaturePoints butterflyPoints, birdPoints, beePoints;
    std::vector<Butterfly> butterflies;
    float idleTime = 0.0f;
    BirdFlock birds;
    std::vector<GardenObject*> leaves;
    std::vector<GardenObject*> mailBoxes;
    float rainClock = 0.0f;
    SplinePath<float> flashSpline;
    bool flashActive = false;
    bool thunderPending = false;
    float thunderDelay = 0.0f;
    float flashTimer = 0.0f;
    float flashDuration = 1.0f;
    float flashInterval = 20.0f;
    bool mouseHeld = false;
    float rainProgress = 0.0f;
    float rainSpeed = 0.0f;
    float rainPause = 0.0f;
    float rainDuration = 40.0f;
    float rainStrength = 0.0f;
    float rainStrengthMin = 0.2f;
    float rainStrengthMax = 1.0f;
    float rainAmplitude = 0.0f;
    bool rainEnabled = false;
    int rainSampleId = -1;
    std::vector<IPoint> rainPoints;
    int puddleCount = 0;
    bool charactersFrozen = false;
    // Darts and stones in flight; owned here until they finish.
    std::vector<GardenObject*> flyingObjects;
    // Per position name, its variants sorted by number.
    std::map<std::string, std::vector<RanchPositionVariant>> ranchPositions;
    BeeSwarm bees;
    bool mainMenuMode = false;
    EffectsContainer effects;
    // The dog's bone; owned here.
    GardenObject* bone = nullptr;
    float rainCurrentStrength = 0.0f;
    float rainDarkness = 0.5f;
    bool raining = false;

    // The purchase file's largest size and nesting.
    static const std::size_t kMaxPurchaseFileSize = 4 << 20;
    static constexpr int kMaxPurchaseFileDepth = 64;

protected:
    // The hub's "Shop" widget of the layer "Shop", looked up each time; none
    // when it is missing.
    virtual GUI::Widget* FindHub();

private:
    typedef void (*MessageHandler)(Garden& garden, const Message& message);
    static const std::unordered_map<std::string, MessageHandler>& MessageTable();
    typedef std::vector<std::pair<const char*, MessageHandler>> MessageRows;
    // The rows kept beside the lifecycle ones, each group in its own file:
    // purchases, quests and stories, characters and ranch objects.
    static void AddPurchaseRows(MessageRows& rows);
    static void AddQuestRows(MessageRows& rows);
    static void AddCharacterRows(MessageRows& rows);

    // ---- quests and stories ----------------------------------------------------
    // The number 0..4 of a quest by its name ("Iter1History2",
    // "Iter2History1", "Iter3History1", "Iter4History1", "Iter5History1");
    // -1 for any other name.
    static int QuestNumber(const std::string& questName);
    // Whether the person is there; when not, one log line per person and
    // message name.
    bool PersonPresent(const GardenObject* person, const char* personName, const std::string& messageName);
    // Tom ends what he does at once and answers the number of the player's
    // quest ("QuestName"); -1, reported, when it names none of the five.
    int PrepareTomForQuestItem(const Message& message);
    // Without a Tom who walks there, the item is handed back in the next
    // update (one log line).
    bool TomWalksToQuestItem(const Message& handBack);
    void RunQuestHandBacks();
    // The phone of the house's bought level: "Phone" + the level.
    std::string CurrentPhoneName() const;
    // The quest openings of the walk grid: open those of the quest, or close
    // them all (false, -1).
    void SetQuestWalkOpenings(bool open, int quest, const std::string& messageName);
    // A quest is finishing: the hub passes the names it does not handle back
    // to the ranch, and a "FinishQuest" that comes back meanwhile is dropped.
    bool finishingQuest = false;
    void RouteByDefault(const Message& message);
    // The developer's keys: reloads, test rains and tracks, and the object
    // editor's keys.
    void DeveloperKey(const Message& message);
    void RunCommandKey(int key, const Message& message);
    void AuraEditorKey(int key);
    void PlacingEditorKey(int key);
    // Reads the purchase file again and makes its objects anew; nothing
    // changes when it cannot be read or does not parse (reported).
    void ReloadCatalogue();
    // The objects in name order, each followed by its children; with
    // `auraOnly` those with an aura picture alone. Inactive ones are left out.
    std::vector<GardenObject*> EditingOrder(bool auraOnly) const;
    void SendToSelf(const std::string& name, const std::string& text = std::string());
    void SendToObject(const std::string& name, const Message& message);
    void SendToHub(const Message& message);
    // Sends to the person the global names; dropped, reported once, when there
    // is none.
    void SendToPerson(GardenObject* person, const char* personName, const Message& message);
    // Tells "LittlePeople", "Tom" and (kennel bought) "Dog".
    void TellBuyers(const Message& message);
    void StartRanchISpyLevel(const Message& message);
    // ---- purchases: the rows of the purchase messages -------------------------------------
    void SetActivePurchase(const Message& message);
    void SetDisActivePurchase();
    void SellActivePurchase();
    void BuyActivePurchase(const Message& message);
    void ChangeTexOfPurchase(const Message& message);
    // The butterflies', birds' and bees' sets of a purchase (the active
    // kind's for "") close (`changing`) or open, then the sets of every kind
    // not bought go back to level 0.
    void UpdatePurchasePerches(bool changing, int birdFlag, const std::string& name);
    // The objects of the level just bought light up, and the hub and the
    // persons hear of it.
    void ShowBoughtPurchase(const PurchaseRecord& kind, int level);
    // The frame trophy of a finished ranch.
    void GrantRanchTrophy();
    // A level of the kind within its specimen lists (and one digit of the
    // progress).
    int ClampPurchaseLevel(const PurchaseRecord& kind, long long level) const;
    // The mouse for the persons, in their order.
    bool PersonsMouseDown(const IPoint& point);
    void PersonsMouseUp(const IPoint& point);
    void PersonsMouseMove(const IPoint& point);
    // Ends the screensaver from an input event.
    void ExitScreensaver(const char* logLine);
    // The editor's object under the mouse.
    void FindEditorHovered(const IPoint& point);
    void SelectPurchaseOf(GardenObject* hovered);

    int RandomKind(const std::vector<int>& kinds, const char* name);
    // A valid catalogue index, or false with a report naming the caller.
    bool KnownKind(int kind, const char* caller) const;
    // Takes the object (and the children it made) out of `chickens` and
    // `leaves`.
    void Unrecord(GardenObject* object);
    // Objects drawn this frame, in the order they are gathered, and the
    // names whose aura is drawn (once per entry).
    void BuildDrawList(std::vector<GardenObject*>& list, std::vector<std::string>& auras);
    // Finds the object under the mouse over the sorted list.
    void HoverDesign(const std::vector<GardenObject*>& list);
    void HoverObjects(const std::vector<GardenObject*>& list);
    void LinkPersons();
    // The level of the kind, 0 outside the catalogue (not reported).
    int LevelOfKind(int kind) const;
    // The point of a one-time object's list for the cowhouse's level; false,
    // reported once per object and list, when it has none.
    bool OneTimePoint(const OneTimeObject& object, const std::vector<IPoint>& points, const char* list,
                      IPoint& point);
    // Puts a drop or puddle among the objects; one whose name is taken is
    // deleted and the object of that name stays.
    void InsertRainObject(GardenObject* object);
    // Lets the rain's looping sound fade out and end.
    void ReleaseRainSample();
    // Reports once per key.
    void ReportOnce(const std::string& key, const std::string& text, int line);
    // Reads a settings file of the content through the game's files and
    // parses it; false when it is missing (silently), too large or deep, does
    // not parse or has no root (logged).
    static bool ReadSettingsDocument(const char* fileName, std::vector<char>& text,
                                     rapidxml::xml_document<char>& document);
    // Names already reported missing, and types already reported unmade.
    std::set<std::string> reportedNames;
};

extern Garden* gardenInstance;

// The ranch's widget type.
GUI::Widget* CreateGarden(TiXmlElement* element);
