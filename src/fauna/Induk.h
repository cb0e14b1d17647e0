// The ranch's turkey: shakes, looks about and moves its head, takes short
// walks in the poultry pen, now and then stands at the coop for a while,
// answers a click with a sound and a short animation, and stands at the coop
// during one quest.
#pragma once

#include "people/PeopleParent.h"

#include <string>

class Induk : public PeopleParent
{
public:
    // Without a settings file (tests).
    explicit Induk(const std::string& objectName = "Induk");
    // From its element of the ranch file: reads its part of Animal_Settings.xml.
    Induk(const GardenXmlNode* element, const std::string& objectName);

    // ---- the ranch object ---------------------------------------------------
    void Draw() override { DrawAnimal(); }
    void Update(float dt) override;
    // The hens' appear fade; while it runs the frame does nothing else.
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    bool MouseDown(const IPoint& point) override;
    // Hovered after two idle seconds, within 39 units left or right and 1 to
    // 49 below its position.
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // ---- the person ---------------------------------------------------------
    // Empties the queue and the path.
    void FastFinishCurrentBehaviuor(bool also) override;
    void StartStandAnim(float time) override;
    void SetMoveAnim(int direction, float advance) override;
    void DrawWalkFrame(int direction) override;
    void ExecuteCurrentAction(float dt) override;
    void ChooseBehaviour() override;

    void StartMoveAnim(int direction);
    // To the coop, a stand of `time` seconds there (until finished from
    // outside), then back into the pen.
    void VisitCoop(float time);
    void LoadSettings();

    // Behaviours chosen since the last coop visit.
    int counter = 5;
    // Seconds since it was last clicked.
    float idleTime = 0.0f;

private:
    void SetUp();
    // The walk rate of a drawn direction; 1.0 (reported once) for a missing
    // or unusable one.
    float MoveFactor(int index);
};

// The ranch factory's creator for the type "Induk".
GardenObject* CreateInduk(const GardenXmlNode* element, const std::string& name);
