// The quest's bird: it looks and moves like a ranch bird but is steered by
// the quest. It perches where the quest placed it and hops on the spot; a
// "Quest Command" naming one of its splines makes it take off, fly along
// the spline, land on its last point and hand the spline's own commands to
// the quest controller. Items are used on it, or it is clicked, like a
// random aura.
#pragma once

#include "fauna/Bird.h"
#include "quests/QuestItemAura.h"

#include <map>
#include <string>
#include <vector>

struct SplineRecord
{
    std::vector<IPoint> keys;
    // Each a "Quest Command" with the variables "to" and "message".
    std::vector<Message> messages;
};

class QuestBird : public QuestItemRandomAura
{
public:
    enum { Perched = 1, Cruising = 2, Landing = 3, TakingOff = 4 };

    // The random aura's declaration, then the "Bird" child (without it the
    // bird is neither drawn nor hit) and the "Splines".
    QuestBird(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
              QuestController* controller);
    ~QuestBird() override;

    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    bool HitTestPixel(const IPoint& point) override;
    int GetWidth() const override;
    int GetHeight() const override;
    std::string GetCursorType() const override;
    void SaveState(TiXmlElement* element) override;
    void LoadState(TiXmlElement* element) override;
    IRect HitBox() override;

    // Takes off along the named spline after the delay; an unknown spline
    // or one without keys changes nothing but the name.
    void FlyAlongSpline(const std::string& splineName, float delay);

    // The looks and the flight fields, as a ranch bird's.
    Bird look;
    bool hasBird = false;
    float flightSpeed = 0.2f;
    float takeOffEnd = 0.15f;
    float startDelay = 0.0f;
    std::string curSplineName;
    std::map<std::string, SplineRecord> splines;
    Vector3 home;
    int birdState = Perched;
    int pendingState = 0;
};

QuestItem* CreateQuestBird(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                           QuestController* controller);
