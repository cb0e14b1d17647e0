// A quest bee: it sits in its area of the ranch, rests, hops and crawls
// there, and flies off when the player uses the right item on it. The quest
// bees of a task share one count of seated bees (5); the bee that brings it
// to 0 spends the item, runs its use step and lets the hive's bees out again.
#pragma once

#include "quests/QuestItemAura.h"

#include "fauna/BeeParts.h"

class QuestBee : public QuestItemAura
{
public:
    QuestBee(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
             QuestController* controller);
    ~QuestBee() override;

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    IPoint GetHintPoint() override;
    // Within 30 of the point 23 right of and 20 below the bee.
    bool HitTestPixel(const IPoint& point) override;
    // Shown, fully faded in and not gone.
    bool IsShown() const override;
    // The aura's state and the shared count ("seat_bee_count").
    void SaveState(TiXmlElement* element) override;
    IRect HitBox() override;

    // The chase off the screen, or the next seated action.
    void NextAction(bool chased);

    // The seated bees of the task, shared by every quest bee.
    static int seatedCount;

    enum { Seated = 0, Chased = 1, Gone = 2 };
    enum { Rest = 0, Hop = 1, Crawl = 2 };

    int mode = Seated;
    int action = Rest;
    BeeBody body;
    BeeEye eye;
    float legsTime = 0.0f;
    float legsDuration = 0.0f;
    Vector3 from, to, position;
    Vector3 corner0, corner1;
    float actionTime = 0.0f;
    float actionDuration = 0.0f;
    float previousX = 0.0f;
    float swayFrequency = 4.0f;
    float rotation = 0.0f;
    float arcHeight = 20.0f;

private:
    Vector3 RandomAreaPoint() const;
    void Place();
    float Progress() const;
};

QuestItem* CreateQuestBee(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                          QuestController* controller);
