// The ranch hand (script name "Vurir"): his chores and pastimes, the tools
// and goods he carries and how he is drawn with them, his settings file,
// and the memory report of his developer overlay.
#pragma once

#include "people/DialogController.h"
#include "people/PeopleParent.h"
#include "ranch/WatercanParticle.h"

#include "core/Spline.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ParticleEffect;

// A place and the direction to face there.
struct ArrowPoint
{
    IPoint position;
    int arrow = 0;
};

// Where he stands to water a bought object.
struct WateringPosition
{
    std::string objectName;
    IPoint position;
    bool leftToRight = false;
    float yBound = 0.0f;
};

struct ShearPoint
{
    std::string pointName;
    std::string objectName;
    bool mirror = false;
    IPoint position;
};

// Where he greets the player, and where the dog and Tom stand meanwhile.
struct GreetingPoint
{
    std::string pointName;
    // The pair that talks, such as "Vurir_Dog".
    std::string person;
    std::string tree;
    int firstVertex = 0;
    ArrowPoint vurir;
    ArrowPoint dog;
    ArrowPoint tom;
};

struct HenFeedPoint
{
    std::string pointName;
    IPoint position;
    int arrow = 0;
    bool mirror = false;
};

struct DogTalkPoint
{
    IPoint people;
    bool peopleSit = false;
    IPoint dog;
    int arrowPeople = 0;
    int arrowDog = 0;
    std::string pointName;
};

class LittlePeople : public PeopleParent
{
public:
    // Becomes the current ranch hand, without a settings file (tests).
    LittlePeople();
    // From his element of the ranch file: reads Vurir_Settings.xml.
    LittlePeople(const GardenXmlNode* element, const std::string& objectName);
    ~LittlePeople() override;

    // ---- the ranch object ---------------------------------------------------
    void Draw() override;
    void DrawOverlay() override;
    void Update(float dt) override;
    // Places the six tools and goods on the ranch and loads the phone
    // dialogues.
    void LinkObjects(GardenObjectMap& objects, Garden* garden) override;
    // "GetYourObjects" is answered with the names of what he carries.
    Message QueryState(const Message& query) override;
    void SaveToXml(TiXmlElement* element) override;
    // His own messages; the rest go to the script hook "Vurir_AcceptMessage"
    // and then to the person's handler.
    void AcceptMessage(const Message& message) override;

    // ---- the mouse --------------------------------------------------------------
    // The pointer is over him in a box 60 wide and 80 high above his feet.
    void MouseMove(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    // A click on him: what it means depends on the game mode.
    bool MouseDown(const IPoint& point) override;
    // Every press on the ranch (outside the quest and the ranch's search):
    // the phone dialogue and the path-map editor see it.
    void OnSceneMouseDown(const IPoint& point);

    // ---- his own answers ----------------------------------------------------
    bool CanRunBehaviour(const std::string& behaviour) override;
    std::string GetState() override;
    void StartStandAnim(float time) override;
    void SetMoveAnim(int direction, float advance) override;
    void DrawWalkFrame(int direction) override;
    // While a phone call is due he waits a second at a time.
    void ChooseBehaviour() override;
    // Stops what he does: empties the queue, carries a held tool back,
    // leaves a seat, puts the phone down, closes an open hive.
    void FastFinishCurrentBehaviuor(bool withCompanions) override;
    // The same, but the running action is kept (to end after one round).
    virtual void FinishAllButCurrentAction();

    // ---- walks, the barn door and carrying -------------------------------------
    // Every walk of his is checked against the barn when it starts.
    void WalkTo(const IPoint& point, int direction, float speed) override;
    // A walk into or out of the barn goes to the door first.
    void CheckWalkThrowSaray();
    void StartFirstAction() override;
    void OnActionFinished(const std::string& animation) override;
    // Walks the object to the nearest drop point of the named list and
    // puts it down there.
    void AddDropActionInPoint(const std::string& objectName, const std::string& pointName, float speed) override;
    // The index of the point nearest to him; 0 (reported) for an empty list.
    int FindNearestArrowPoint(std::vector<ArrowPoint> points);
    // Whether one of the other drop points is exactly there.
    bool IsOnOtherPoint(int px, int py) const;

    // ---- settings -------------------------------------------------------------
    // Reads Vurir_Settings.xml: the common elements and his own tables. A
    // missing file leaves them empty, unreported.
    void LoadSettings();
    // The same from text already in memory (`source` names it in reports).
    void LoadSettingsText(const std::vector<char>& text, const std::string& source);

    // ---- the tools in his hands ------------------------------------------------
    // The entry of the name (made when missing) shows `object` on the ranch,
    // moved to its start place.
    void PlaceUsableObject(GardenObject* object, const std::string& objectName);
    void DrawWalkHolding(int direction);
    void DrawStandHolding();
    void AdvanceWalkAnimations(float amount);
    void DrawPlainWalk(int direction);
    void DrawWalkWithTool(int direction);
    // Where the held thing is drawn while he stands facing d: its stand
    // offset swaying with the current animation's frame.
    FPoint StandHoldingOffset(int d, const FPoint& standOffset);
    // The sounds of the current animation's frame, each once while the
    // frame lasts.
    void PlayFrameSounds();

    // ---- effects that follow his tool animations --------------------------------
    void UpdateWatercanStream();
    void UpdateShearsEffect();
    void UpdateShovelEffect();
    void UpdateFeedHenEffect();
    // Ends the shears' effect and sound and the grain effect.
    void StopShearsEffect();

    // ---- behaviours started by the ranch, the hub and the scripts ------------
    // Each appends its walks, animations and messages to the queue and
    // returns at once; a behaviour without its bought object or its point
    // queues nothing.
    virtual void PutInHouse(float time);
    // Puts him at one of the seven places of a coming phone call and lets
    // the call start after `time` seconds; nothing for a dialogue he does
    // not have.
    virtual void ShowAtRandomPlace(const std::string& dialogName, float time);
    // The phone rings: he goes to answer it.
    virtual bool StartPhoneCall();
    virtual void RunTalkPhone(const std::string& text);
    // Waters a bought object (empty: any shown one) from the group's point of
    // that index (-1: a random one): fetches the can and puts it back.
    virtual void RunWatercan(const std::string& objectName, int pointIndex);
    // Shears or waters at a random shear point of the object (the first five
    // letters of its name, "Flowerbed" whole).
    virtual void RunShearObject(const std::string& objectName, const std::string& text);
    virtual void RunWaterObject(const std::string& objectName, const std::string& text);
    virtual void RunRockingChair(const std::string& text);
    virtual void RunGamak(const std::string& text);
    // Greets the player at the named greeting point (empty: a random one).
    virtual void RunHelloPlayer(const std::string& pointName);
    virtual void RunSprinkler(const std::string& text);
    virtual void RunFeedDog(const std::string& text);
    virtual void PlayButterfly(const std::string& text);
    virtual void RunDarts(const std::string& text, const std::string& pointName);
    virtual void RunFeedHen(const std::string& pointName, const std::string& text);
    // False only without a kennel.
    virtual bool RunTalkWithDog(const std::string& pointName, const std::string& text);
    // The hive's number is the digit after "Hive" plus one (empty: 1..3).
    virtual void RunHoney(const std::string& text, const std::string& hiveName);
    // Shears at the named shear point.
    virtual void RunShears(const std::string& pointName, const std::string& text);
    // Gestures for the tutorial: `count` of them, never one twice in a row,
    // then "AddTutorialAnim" asks for more.
    void AddTutorialAnim(int count) override;

    // ---- the newspaper ------------------------------------------------------------
    // Stands at the newspaper's place, takes it and reads it.
    virtual void TakeNewspaper();
    // Reads the newspaper ten times, then waits.
    virtual void ReadNewspaper();

    // Busy in the main menu, or while his behaviour number is 12.
    bool IsBusy() const { return dialogState == 3 || behaviourNumber == 12; }

    // The phone-talk animation of index 0..2; another index is reported and
    // gives "".
    std::string GetPhoneTalkAnim(int index);

    // ---- fields -----------------------------------------------------------------
    // The behaviour he is running (0 none).
    int behaviourNumber = 0;
    int hiveNumber = -1;
    WatercanParticle watercanParticles;
    HermitePath watercanPath;
    HermitePath watercanPathMirror;
    // Degrees at each point of the stream path.
    SplinePath<float> streamAngle;
    std::vector<std::vector<WateringPosition>> wateringGroups;
    // Watering can, bucket, box.
    std::map<std::string, std::vector<ArrowPoint>> dropPoints[3];
    std::vector<ArrowPoint> otherDropPoints;
    std::vector<ShearPoint> shearPoints;
    ParticleEffect* shearsEffect = nullptr;
    int shearsSoundId = -1;
    HermitePath shearsEffectPath;
    std::map<std::string, ArrowPoint> dartsPoints;
    std::vector<DogTalkPoint> dogTalkPoints;
    std::vector<ArrowPoint> butterflyPoints;
    // While set he hosts the path-map editor and is not drawn.
    bool pathMapEditor = false;
    std::vector<GreetingPoint> greetingPoints;
    std::vector<HenFeedPoint> henFeedPoints;
    int lastPhoneTalk = 0;
    // Seconds since a click on a ranch object last started a behaviour.
    float startActionTimer = 5.0f;
    // Counts down to the phone call; 0 when none is due.
    float phoneCallTimer = 0.0f;
    std::string phoneDialogName;
    std::string lastPhoneDialog;
    bool digLatch = false;
    ParticleEffect* henFeedEffect = nullptr;
    std::map<std::string, SplinePath<FPoint>> henFeedPaths;
    DialogController phoneDialogs;
    // Set once a frame sound has played for the frame shown.
    bool soundLatch = false;
    std::map<std::string, ArrowPoint> trainPoints;
    std::vector<TimedMessage> savedEndMessages;

private:
    void SetUp();
    // The steps of the shears at the point.
    void QueueShears(const ShearPoint& point, const std::string& text);
    // Walks to the board and pulls out `count` darts.
    void QueuePullDarts(int count);
    // The walk to the phone for the house's level (none from level 4 on).
    void WalkToPhone();
    // The handler's rows with more than a line or two.
    void OnStartAction(const Message& message);
    void OnKeyPress(const Message& message);
    void OnEnterDoor(const Message& message);
    void OnWalkToObject(const std::string& objectName);
    void NextPhoneDialog(bool example);
    // Starts the effect `name` at (x, y) in the front effects; null when the
    // library has none.
    ParticleEffect* StartFrontEffect(const std::string& name, const FPoint& at);
    // Whether the path has at least two keys (reported once when not).
    bool PathUsable(std::size_t keys, const char* what);
    // The stop's common steps: the window light, the hive, the talk, the
    // tool effects and the held tool; then the seat or tool animation
    // undone (`full`: also for a pose he does not have or plays reversed).
    void StopTools();
    void UndoPose(bool full);
    // The walk rate of drawn direction d, 1.0 (reported once) when the
    // settings give none above 0.
    float WalkRate(int d);
    // The held object's entry when its drawing data cover direction d and
    // walk frame `frame` (-1: stand); null (reported once per object) else.
    const UsableObject* HeldDrawing(int d, int frame);
    void DrawHeldTexture(const UsableObject& entry, int d, const FPoint& p);

    std::set<int> reportedRates;
};

// The living ranch hand, or null.
extern LittlePeople* littlePeopleInstance;

// The ranch factory's creator for the type "littlePeople".
GardenObject* CreateLittlePeople(const GardenXmlNode* element, const std::string& name);

// "Used memory: " + whole megabytes + " " + the kilobytes left over, three
// digits at least, + "K".
std::string FormatUsedMemory(std::uint64_t bytes);
// The program's memory text, from the size of its working set.
std::string GetUsedMemory();
// Where GetUsedMemory reads the working-set size (tests put their own).
typedef std::uint64_t (*WorkingSetSource)();
void SetWorkingSetSource(WorkingSetSource source);
