// Tom, the farmer's boy: he walks, runs, sneaks and chases with animations of
// his own, carries the net or the ball, falls over at the fall points of his
// settings file, chooses his stand animations by what he just did and plays
// the dialogue tutorial. His points for the ball, the dog, the slingshot,
// the chickens, the butterflies and the quest items come from
// Tom_Settings.xml.
#pragma once

#include "people/PeopleParent.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class Butterfly;

struct FallPoint
{
    IPoint pos1;
    IPoint pos2;
    // (-1, -1) when the file gives none: the fall then finds its own end.
    IPoint pos3 = IPoint(-1, -1);
    int arrow = 0;
    std::string name;
};

// A find point (item = `nameItem`) or a use point (item = `toItem`, with
// `fromItem` and `time`).
struct QuestPoint
{
    std::vector<IPoint> points;
    int arrow = 0;
    bool needRun = false;
    std::string item;
    std::string fromItem;
    std::string anim;
    std::string text;
    float time = 0.0f;
};

struct TalkWithChickenPoint
{
    IPoint posTom;
    IPoint posChicken;
    int arrowTom = 0;
    int arrowChicken = 0;
    std::string name;
};

struct CatchChickenPoint
{
    IPoint posChicken;
    IPoint posSlink;
    IPoint posWalk;
    std::string nameFallPoint;
    std::string nameFallPoint2;
    int arrowFall = 0;
    int arrowFall2 = 0;
    std::string state;
    int numRound = 0;
    std::string name;
};

struct RogatkaPoint
{
    IPoint posTom;
    std::vector<IPoint> stones;
    IPoint posPopal;
    IPoint posNePopal;
    std::string name;
    std::string nameObject;
    int shootCount = 0;
    float minDisp = 0.0f;
    float maxDisp = 0.0f;
    std::string whatHappend;
    int arrow = 0;
};

struct PlayDogPoint
{
    std::string name;
    IPoint posTom;
    IPoint posDog;
    int arrowTom = 0;
    int arrowDog = 0;
    std::vector<std::pair<IPoint, int>> throwPoints;
};

struct KickBallPoint
{
    std::string name;
    IPoint posTom;
    int arrowTom = 0;
    std::vector<IPoint> ballPoints;
};

class Tom : public PeopleParent
{
public:
    // Becomes the current Tom, without a settings file (tests).
    Tom();
    // From his element of the ranch file: reads Tom_Settings.xml.
    Tom(const GardenXmlNode* element, const std::string& objectName);
    ~Tom() override;

    // ---- the ranch object ---------------------------------------------------
    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    // The click on him: quest, hidden-object, dialogue or plain click; a
    // click beside him skips his current phrase and is not taken.
    bool MouseDown(const IPoint& point) override;
    // Links the usable object "Ball" to the ranch's ball.
    void LinkObjects(GardenObjectMap& objects, Garden* garden) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // ---- his animations and moves -------------------------------------------
    void AddTutorialAnim(int steps) override;
    void StartStandAnim(float time) override;
    void SetMoveAnim(int direction, float advance) override;
    void DrawWalkFrame(int direction) override;
    void StartFirstAction() override;
    void ReturnToPlace() override;
    // Stops what he does; `now` also hands back the active talk and clears
    // the dog's actions of a dog game. Nothing during the tutorial.
    void FastFinishCurrentBehaviuor(bool now) override;
    // Keeps only the running action, played once more at most.
    virtual void CutToCurrentAction();
    // Only "Net" and "Ball": his own take and put-down animations.
    void AddTakeAction(const std::string& objectName) override;
    void AddDropActionInPoint(const std::string& objectName, const std::string& pointName, float speed) override;

    // ---- settings -------------------------------------------------------------
    // Reads Tom_Settings.xml (again on "LoadSettings").
    void LoadSettings();
    // The same from text in memory (`source` names it in reports).
    void LoadSettingsText(const std::vector<char>& text, const std::string& source);

    // ---- behaviours -------------------------------------------------------------
    virtual void RunCatchChicken(const std::string& text, float factor);
    virtual void RunPlayWithDog(const std::string& text, float factor);
    virtual void RunSprinkler(const std::string& text, float factor);
    // Runs to the fall point of that name and falls the arrow's way.
    virtual void RunFall(const std::string& text, int number);
    virtual void RunKickBall(const std::string& first, const std::string& second);
    virtual bool RunTalkChicken(const std::string& text);
    virtual bool RunRogatka(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
    // The butterfly hunt (only from the second ranch visit on).
    virtual void RunHunter();
    // The walks of the other move kinds: run, sneak, chase.
    virtual void RunTo(const IPoint& point, int pathFlag, float speed);
    virtual void SlinkTo(const IPoint& point, int pathFlag, float speed);
    virtual void RunChickenTo(const IPoint& point, int pathFlag, float speed);
    // Appends a fall (action type 7) with the animation and fall point.
    void AddFallAction(const std::string& animation, int fallPointIndex, bool mirror);

    // ---- quest items ------------------------------------------------------------
    // Tom walks to the point of the quest (0..4) where the item is and talks.
    virtual void FindQuestItem(int quest, const std::string& item);
    // Tom walks to the point where `from` is used on `to` in the quest (0..4).
    virtual void UseQuestItem(int quest, const std::string& to, const std::string& from);
    // The run to a quest point with its animation and words, and the second's
    // wait that sends `message` where there is no point to run to.
    void RunToQuestPoint(const QuestPoint& point);
    void WaitThenSend(const Message& message);
    // Whether Tom walks to quest items (he hands the item back at the end of
    // his walk); where he does not, the ranch hands it back itself.
    virtual bool WalksToQuestItems() const { return true; }

    // ---- the butterfly hunt -------------------------------------------------------
    // The hunt target, or (-1, -1) when no butterfly is near (or there is no
    // hunt point at all).
    IPoint StartButterflyHunt();
    // A hunt point other than the last one (the only one when there is one).
    IPoint PickButterflyPoint();
    // "ScareButterfly": the butterfly flies on to the next hunt point.
    void MoveButterflyToNextPoint();
    // An open grid cell 40 to 100 px from (x, y) (-1: his own x or y); the
    // point itself after 10,000 cells drawn in vain.
    IPoint FindGridPointNear(float px, float py);

    // Whether the point hits his box: [x - 25, x + 25) by [y, y + 60), below y 732.
    bool InBox(const IPoint& point) const;

    // ---- fields -----------------------------------------------------------------
    int behaviourCode = 0;
    std::vector<std::vector<QuestPoint>> questFindPoints;
    std::vector<std::vector<QuestPoint>> questUsePoints;
    std::vector<FallPoint> fallPoints;
    IPoint fallStart;
    IPoint fallTarget;
    float fallProgress = 0.0f;
    std::vector<TalkWithChickenPoint> talkWithChickenPoints;
    std::vector<CatchChickenPoint> catchChickenPoints;
    std::vector<RogatkaPoint> rogatkaPoints;
    std::vector<PlayDogPoint> playDogPoints;
    int currentPlayDogPoint = -1;
    std::vector<KickBallPoint> kickBallPoints;
    Butterfly* currentButterfly = nullptr;
    std::vector<IPoint> netOffsets;
    std::vector<IPoint> butterflyPoints;
    int lastButterflyPoint = -1;
    IPoint huntTarget;
    bool netSoundPlayed = false;
    std::map<std::string, std::pair<IPoint, int>> tutorialPoints;
    AnimationMap fallAnimations;
    // Run animation rates, one per drawn direction.
    std::vector<float> runAnimRates;

private:
    void SetUp();
    // A walk action of the type (3 run, 4 sneak, 5 chase).
    void AppendWalk(int type, const IPoint& point, int direction, float speed);
    // The move animation's base name, its rates and factor for what he holds
    // and his move kind; false for an object he cannot move with.
    bool ChooseMoveAnim(std::string& base, const std::vector<float>*& rates, float& factor) const;
    float Rate(const std::vector<float>& rates, int d, const char* list);
    Render::StreamingAnimation* FindFallAnimation(const std::string& name) const;

    // Where the ball lies from him facing `d` (-1: his direction).
    IPoint BallOffset(int d) const;
    void TakeBallForDog();
    void KickBallToDog();
    void DropBall();
    void StartNewspaper();
    // "StartBuyDog": he waits for the new dog by the gate.
    void StartBuyDogWalk();
    void BeginShopping(const std::string& purchase);
    // The butterfly flies to the hunt target plus the net offset of the
    // path's last leg from `from`; his own path is kept.
    void SendButterflyAhead(const IPoint& from);
    void OnStartCatchButterfly();
    void OnEndScareButterfly();
    void UnscareButterfly();
    // A "Rotate" or "FeedDog" direction: 0..7, else reported and kept.
    void TurnTo(const Message& message);
    void TomGameReportDirection(const std::string& what, const std::string& data);
    void AddNewPurchase(const std::string& purchase, bool designed);
    // Drops the talk, the held object or the path, stands up from sitting.
    void CleanUpStop();
    // One log line per key (missing ball, dog game without a point...).
    void LogOnce(const std::string& key, const std::string& text);

    std::set<std::string> reportedNames;
};

// The living Tom, or null.
extern Tom* tomInstance;

// The ranch factory's creator for the type "Tom".
GardenObject* CreateTom(const GardenXmlNode* element, const std::string& name);
