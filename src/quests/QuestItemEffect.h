// Quest items that decorate a quest: particle effects started after pauses
// once the item is fully shown (moved and turned along two splines), sound
// samples played after pauses, and the stand-in of the ranch's hammock,
// which tells the hub when the hammock goes and comes back.
#pragma once

#include "quests/QuestItems.h"
#include "ranch/Gamak.h"

#include "core/Spline.h"
#include "gui/EffectsContainer.h"

#include <string>
#include <vector>

class ParticleEffect;

struct EffectCue
{
    std::string name;
    FPoint position;
    float pause = 0.0f;
};

class QuestItemEffect : public QuestItem
{
public:
    QuestItemEffect(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                    QuestController* controller);
    ~QuestItemEffect() override;

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    bool HitTestPixel(const IPoint& point) override;
    std::string GetTypeName() const override;
    // A shown item is brought 100 seconds on: appeared, its cues started.
    void LoadState(TiXmlElement* element) override;

    std::vector<EffectCue> effectCues;
    // Started effects; the container owns them.
    std::vector<ParticleEffect*> effects;
    EffectsContainer container;
    SplinePath<FPoint> positionSpline;
    SplinePath<float> angleSpline;
    float splineTime = 0.0f;
    float splineDelta = 1.0f;
    FPoint anglePivot;
    bool hasPositionSpline = false;
    bool hasAngleSpline = false;

private:
    // A spline given without keys leaves the item where it is.
    bool MovesAlongPosition() const { return hasPositionSpline && positionSpline.keyCount() > 0; }
    bool TurnsAlongAngle() const { return hasAngleSpline && angleSpline.keyCount() > 0; }
};

struct QuestSoundCue
{
    std::string name;
    float pause = 0.0f;
    bool played = false;
};

class QuestItemSound : public QuestItem
{
public:
    QuestItemSound(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                   QuestController* controller);

    void Draw() override {}
    void Update(float dt) override;

    std::vector<QuestSoundCue> sounds;
};

// The quest's hammock: made, it has the hub take the ranch's hammock away;
// shown, it has the hub bring it back. It is a hammock of its own (made
// hidden, as the quest's hammock is) and a quest item, held by the quest
// controller through its quest item part; it draws nothing itself, the
// visible hammock is the ranch's.
class QuestGamak : public Gamak, public QuestItem
{
public:
    QuestGamak(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
               QuestController* controller);

    void Draw() override {}
    // The quest item's, then the hammock's.
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void LoadState(TiXmlElement* element) override;
};

QuestItem* CreateQuestItemEffect(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                                 QuestController* controller);
QuestItem* CreateQuestItemSound(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                                QuestController* controller);
QuestItem* CreateQuestGamak(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                            QuestController* controller);
