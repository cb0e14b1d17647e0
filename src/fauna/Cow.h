// The ranch's cow: stands in its place and loops through chewing, moving its
// head, standing and mooing (with a moo sound); a click makes it moo at once.
// It never walks and handles no messages.
#pragma once

#include "people/PeopleParent.h"

#include <string>

class Cow : public PeopleParent
{
public:
    // Without animations (tests give them).
    explicit Cow(const std::string& objectName = "Cow");
    // From its element of the ranch file: fetches its four animations.
    Cow(const GardenXmlNode* element, const std::string& objectName);

    // ---- the ranch object ---------------------------------------------------
    void Draw() override;
    void Update(float dt) override;
    // The appear slide: invisible for the buy pause, then in from 40 units
    // left and 40 below its place.
    void UpdateHighlight(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    // 230 × 230 from its position.
    IRect GetRect() const override;
    // Drops every message.
    void AcceptMessage(const Message&) override {}
    void SaveToXml(TiXmlElement* element) override;

    // ---- the person ---------------------------------------------------------
    void FastFinishCurrentBehaviuor(bool also) override;
    void SetMoveAnim(int, float) override {}

    // The moo sound at frame 3 of a moo, once per moo.
    void UpdateMooSound();

    float appearX = 0.0f;
    float appearY = 0.0f;
    float appearAngle = 0.0f;
    // The moo sound of the current moo has been played (or a click's was).
    bool mooPlayed = false;

private:
    void SetUp();
    void Step(float dt);
    void EndAction();

    bool restartPending = false;
};

// The ranch factory's creator for the type "Cow".
GardenObject* CreateCow(const GardenXmlNode* element, const std::string& name);
