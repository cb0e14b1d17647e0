// A hen of the ranch: pecks, looks about, cleans itself, jumps and wanders
// in the poultry pen, goes into the coop in turns with the other hens, jumps
// when clicked, is chased or called by Tom through messages, and plays a
// scripted flight in one quest.
#pragma once

#include "people/PeopleParent.h"

#include <string>
#include <vector>

class Chicken : public PeopleParent
{
public:
    // Without a settings file (tests).
    explicit Chicken(const std::string& objectName = "Chicken1");
    // From its element of the ranch file: reads its part of Animal_Settings.xml.
    Chicken(const GardenXmlNode* element, const std::string& objectName);

    // ---- the ranch object ---------------------------------------------------
    void Draw() override { DrawAnimal(); }
    void DrawOverlay() override {}
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    // Refused in the quest scenes (state 7).
    bool MouseDown(const IPoint& point) override;
    // Hovered a second after the last click, within 39 units left or right
    // and 1 to 49 below its position.
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // ---- the person ---------------------------------------------------------
    // Nothing in state 7; else empties the queue and the path, and with
    // `also` ends Tom's behaviour too while the hen waits for him.
    void FastFinishCurrentBehaviuor(bool also) override;
    void StartStandAnim(float remaining) override;
    void SetMoveAnim(int direction, float advance) override;
    void DrawWalkFrame(int direction) override;
    void ExecuteCurrentAction(float dt) override;
    void ChooseBehaviour() override;

    void StartMoveAnim(int direction);
    void LoadSettings();
    // A run (action kind 3); `direction` -1 keeps the direction.
    void AddRunAction(int x, int y, int direction, float speed);
    // Into the coop for `time` seconds (until finished from outside), then
    // back into the pen; the counter starts again.
    void GoInCoop(float time);
    // Tom chases it round the yard: "poChasovoy" or "protivChasovoy" for
    // `rounds` rounds then into the coop, "chickenAnger" once and no coop.
    void StartCatchRun(int rounds, const std::string& way);
    void StartEatAtPoint(int x, int y, int direction);
    void UpdateQuestFlight(float dt);

    // Behaviours chosen since the hen last went into the coop.
    int counter = 5;
    bool waitingForTom = false;
    bool questFlight = false;
    float questProgress = 0.0f;
    // Seconds since it was last clicked.
    float clickTimer = 0.0f;

private:
    void SetUp();
    // One frame; the update runs it again with 0 for each restart asked.
    void Step(float dt);
    // Ends the first action; with nothing queued after it, asks a restart.
    void EndAction();
    float MoveFactor(int index);
    std::string MoveBase() const { return moveKind == 3 ? "Chicken_Run" : "Chicken_Walk"; }
    void Once(const std::string& animation, int count = 1);

    bool restartPending = false;
};

// The hens' turns in the coop: unless the hen with the smallest counter below
// 10 (the first of equal ones) has 1 or less, every other hen of the list is
// sent in. Objects of the list that are no hens are passed over.
void SendChickenToCoop(std::vector<GardenObject*>& chickens);

// The ranch factory's creator for the type "Chicken".
GardenObject* CreateChicken(const GardenXmlNode* element, const std::string& name);
