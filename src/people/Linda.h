// Linda, the ranch's visitor: she walks without carrying anything, stands
// in the idle poses her script names, changes between three talk poses
// while she has texts to say, leaves and comes back when the script turns
// her off and on, and takes part in the trio's dialogues. Clicks, her other
// messages and the end of her dialogues go to the script functions named
// after her.
#pragma once

#include "people/PeopleParent.h"

#include <set>

class Linda : public PeopleParent
{
public:
    // Becomes the current Linda, without a settings file (tests).
    Linda();
    // From her element of the ranch file: reads Linda_Settings.xml.
    Linda(const GardenXmlNode* element, const std::string& objectName);
    ~Linda() override;

    void Draw() override;
    void Update(float dt) override;
    // A click in her box: the script hears of it (or the quest's, or the
    // dialogue's); a click elsewhere skips her phrase.
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;
    void FastFinishCurrentBehaviuor(bool endTalk) override;
    // Her idle pose from the script, or while she talks the next talk pose.
    void StartStandAnim(float time) override;
    // Keeps her five walk animations in step.
    void SetMoveAnim(int direction, float advance) override;
    void DrawWalkFrame(int direction) override;

    // Activated, her dialogue state is reset and she stands at her place
    // off the ranch; deactivated, she finishes what she does, walks away and
    // tells the ranch "NotActiveLinda" once she is there.
    virtual void SetActiveLinda(bool on);

    // Whether she was last activated (the ranch object's own active flag is
    // another thing).
    bool IsLindaActive() const { return lindaActive; }

    // 0 "None", 6 "Talk", 7 "Quest", 8 "Dialog" (the last "SetBehaviour").
    int behaviourNumber = 0;
    // The talk pose (0..2) last entered; -1 before any.
    int lastTalkPose = -1;

    // Her box for the mouse: [x - 30, x + 30) by [y, y + 72), below y 732.
    bool InBox(const IPoint& point) const;

private:
    void SetUp();
    // A new talk pose, never the last one; its transition's base name.
    std::string NewTalkPose();
    // The walk rate of drawn direction d, 1.0 (reported once) when the
    // settings give none above 0.
    float WalkRate(int d);

    bool lindaActive = false;
    std::set<int> reportedRates;
};

// The living Linda, or null.
extern Linda* lindaInstance;

// The ranch factory's creator for the type "Linda".
GardenObject* CreateLinda(const GardenXmlNode* element, const std::string& name);
