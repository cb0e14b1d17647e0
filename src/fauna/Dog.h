// The ranch's dog. It lives by its queue of actions: when the queue runs
// dry the scripts decide in normal play, in quests and in the ranch's
// hidden-object mode, and its own routines fill the gaps with idle
// animations and walks. It goes into its kennel in the rain, plays ball
// with Tom or alone, eats its bone, sits near the purchases while the player
// shops, and answers clicks with a sound and a short animation.
#pragma once

#include "people/LittlePeople.h"
#include "people/PeopleParent.h"

#include <string>
#include <vector>

class ParticleEffect;

class Dog : public PeopleParent
{
public:
    // Becomes the ranch's dog, without a settings file (tests).
    Dog();
    // From its element of the ranch file: reads its part of Animal_Settings.xml.
    Dog(const GardenXmlNode* element, const std::string& objectName);
    ~Dog() override;

    // ---- the ranch object ---------------------------------------------------
    void Update(float dt) override;
    void Draw() override;
    void DrawOverlay() override;
    // Takes a click only while hovered; never reports it as taken.
    bool MouseDown(const IPoint& point) override;
    // Hovered after two idle seconds, within 39 pixels left or right and 1 to
    // 49 above its position.
    void MouseMove(const IPoint& point) override;
    // Links the "Ball" of its settings to the ranch object and lays it there.
    void LinkObjects(GardenObjectMap& objects, Garden* garden) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // ---- the person ---------------------------------------------------------
    // Ends what it does at once (its queue shrinks to what finishes the pose).
    void FastFinishCurrentBehaviuor(bool also) override;
    // The choice of the next standing animation.
    void StartStandAnim(float time) override;
    // The dog's walk (action kind 2); `direction` -1 keeps the direction.
    void WalkTo(const IPoint& point, int direction, float speed) override;
    // Only the ball can be dropped.
    void AddDropAction(const std::string& objectName) override;
    void SetMoveAnim(int direction, float advance) override;
    void DrawWalkFrame(int direction) override;
    void ExecuteCurrentAction(float dt) override;
    void ChooseBehaviour() override;

    // The dog's run (action kind 3).
    virtual void RunTo(const IPoint& point, int direction, float speed);
    // A visit to the kennel: into it, sleep or lie, out again.
    virtual void GoInKennel(float speed);
    // A whole ball game alone; a speed above 1.0 runs to the ball.
    virtual void RunPlayBall(float speed);
    // Its walk or run animation of the direction, with or without the ball.
    void StartMoveAnim(int direction);

    // ---- behaviours ---------------------------------------------------------
    void WalkAround(int legs);
    void RunIdleProgram();
    void ReactToClick();
    void PlayWithBallHere();
    void FetchBall();
    void CarryBallToNearestPoint(const IPoint& point);

    // Reads its element of Animal_Settings.xml.
    void LoadSettings();
    // From its position to the ball before its mouth; -1 for its direction.
    IPoint GetBallOffset(int direction) const;

    // 0 nobody, 1 Tom (ball play), 2 Vurir (feeding).
    int playPartner = 0;
    std::vector<ArrowPoint> ballPoints;
    bool digEffectShown = false;
    // Also the bark of frame 3 (the two animations never play at once).
    bool digSoundPlayed = false;
    bool bark7 = false;
    bool bark12 = false;
    // Seconds since it was last clicked.
    float idleTime = 0.0f;
    bool inKennel = false;
    bool sleepInKennel = false;
    int ballRounds = 0;
    ParticleEffect* sleepEffect = nullptr;

private:
    void SetUp();
    void AddOnce(const std::string& animation);
    void AddTimes(const std::string& animation, int count);
    void AddOnceReversed(const std::string& animation);
    void AddStart(const char* message);
    void AddEnd(const char* message);
    // The ranch object of the ball, or null when it is not linked.
    GardenObject* BallObject();
    // The walk rate of a drawn direction; 1.0 (reported once) for a missing
    // or unusable one.
    float MoveFactor(int index);
    std::string MoveBase() const;
    void UpdateKennelPath();
    void UpdateDigging();
    void UpdateSleepEffect();
    void UpdateBarkSound();
    void RunToCatchBall(const Message& message);
    void StartTomPlayDog(const Message& message);
    void DropBall();
    void GoEat(const IPoint& pos);
    void BeginShopping(const std::string& purchase);
};

// The ranch's dog, or null.
extern Dog* dogInstance;

// The ranch factory's creator for the type "Dog".
GardenObject* CreateDog(const GardenXmlNode* element, const std::string& name);
