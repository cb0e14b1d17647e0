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

#include "GameInfo.h"
#include "GardenObjects.h"
#include "MegaTree.h"
#include "PersController.h"
#include "QuestController.h"
#include "RanchCreatures.h"
#include "RanchISpy.h"
#include "SoundCueTable.h"

#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"
#include "gui/Widget.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;
namespace rapidxml {
template <class Ch> class xml_node;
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

// A place on the ranch the persons walk to, with the direction they face.
struct RanchPosition
{
    IPoint point;
    int arrow = 0;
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
    void Update(float dt) override;
    // "ActiveLinda": Linda is about; "SetTalkActivePerson": the person named
    // in the data becomes the talking one; "DeleteKost": the dog's bone goes.
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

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
    // Switching rain off stops the current rain.
    virtual void SetEnableRain(bool on);
    virtual void SetNextRainPause(float seconds);
    virtual bool IsRaining() const { return raining; }
    virtual float GetRainStrength() const { return rainStrength; }
    // Raining, and harder than the strong-rain threshold.
    virtual bool IsPowerRain() const;
    // The progress of the current rain stage.
    virtual float GetRainState() const { return rainProgress; }
    // 10000 for a rain that never ends, else what is left of the stage.
    virtual float GetRainTimeLeft() const;

    // ---- places ----------------------------------------------------------------
    // A puddle for the ranch hand; (-1, -1) when there is none.
    virtual IPoint GetPondPos();
    // The first active one-time object: (132, 205) and "" when none is.
    virtual IPoint GetColActivePos();
    virtual std::string GetColActiveName();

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
    std::map<std::string, std::vector<RanchPosition>> ranchPositions;
    BeeSwarm bees;
    bool mainMenuMode = false;
    EffectsContainer effects;
    // The dog's bone; owned here.
    GardenObject* bone = nullptr;
    float rainCurrentStrength = 0.0f;
    float rainDarkness = 0.5f;
    bool raining = false;

    // The talking person named by "SetTalkActivePerson".
    std::string talkActivePerson;

    // The purchase file's largest size and nesting.
    static const std::size_t kMaxPurchaseFileSize = 4 << 20;
    static const int kMaxPurchaseFileDepth = 64;

private:
    int RandomKind(const std::vector<int>& kinds, const char* name);
    // A valid catalogue index, or false with a report naming the caller.
    bool KnownKind(int kind, const char* caller) const;
    // Takes the object (and the children it made) out of `chickens` and
    // `leaves`.
    void Unrecord(GardenObject* object);
    // Objects drawn this frame, in drawing order.
    void BuildDrawList(std::vector<GardenObject*>& list);
    void LinkPersons();
    // Names already reported missing, and types already reported unmade.
    std::set<std::string> reportedNames;
};

extern Garden* gardenInstance;

// The ranch's widget type.
GUI::Widget* CreateGarden(TiXmlElement* element);
