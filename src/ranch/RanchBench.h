// The bench and its shadow. A bought bench falls from above, lands with two
// puffs and a small bounce and wobbles like a soft cushion while the
// purchase runs; its shadow slides in and fades in under it. For a quest
// both travel together along a short path.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

#include <memory>
#include <vector>

class GridMesh;

// The quest move the bench and its shadow share: "BenchPrepareForQuest"
// readies it, "BenchStartAction" starts it; after benchActionPause seconds
// the object follows its path for questActionTime seconds.
struct BenchQuestMove
{
    // The `QuestParams` child of the element, when there is one.
    void Load(const GardenXmlNode* element, const std::string& owner);
    // True when the message was one of the move's.
    bool Accept(const Message& message);
    void Update(float dt);
    // Where the path has taken the object so far.
    FPoint Offset() const;
    void Save(TiXmlElement* element) const;

    int state = 0; // 0 normal, 1 quest move
    int phase = 0; // 0 none, 1 prepared, 2 started
    float countdown = 0.0f;
    float progress = 0.0f;
    float questActionTime = 1.0f;
    float benchActionPause = 0.0f;
    SplinePath<FPoint> path;
    std::vector<FPoint> pathPoints;
};

// The three lengths of the build: the fall, the rise and the drop of the
// bounce, in units of the purchase. A length that is not a positive number
// takes no time.
struct BenchTimeline
{
    enum Phase { Fall, Rise, Drop, Done };
    // The phase at buy progress p and how far through it (0..1) it is.
    Phase At(float p, float& u) const;

    float t1 = 1.0f;
    float t2 = 0.05f;
    float t3 = 0.05f;
};

class RanchBench : public GardenStandartObject
{
public:
    static constexpr int kGrid = 10;

    RanchBench(const GardenXmlNode* element, const std::string& name);
    ~RanchBench() override;

    void Draw() override;
    void DrawHighlighted() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // Reads the wobble curve and its scales from BenchSpline.xml.
    void LoadWobble();
    // The bench's lift over its place at buy progress p; during the rise
    // the landing effects start.
    float Lift(float p);

    EffectSpawner onBuying;
    EffectSpawner onBuying2;
    EffectsContainer onBuyingEffects;
    EffectsContainer onBuying2Effects;
    // Each landing effect starts once per purchase.
    bool onBuyingFired = false;
    bool onBuying2Fired = false;
    BenchTimeline timeline;
    float fallHeight = 382.0f;
    float jumpHeight = 3.0f;
    BenchQuestMove quest;
    SplinePath<FPoint> wobble;
    FPoint wobbleScale = FPoint(1.0f, 1.0f);
    FPoint amplitude;
    // Every grid vertex's offset from its rest place, row by row.
    FPoint offsets[kGrid][kGrid];
    bool buildSoundPlayed = true;

private:
    void DrawBody();
    std::unique_ptr<GridMesh> mesh;
};

class RanchBenchShadow : public GardenStandartObject
{
public:
    RanchBenchShadow(const GardenXmlNode* element, const std::string& name);
    ~RanchBenchShadow() override;

    void Draw() override;
    void DrawHighlighted() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // Where the shadow stands over its place and how opaque it is at buy
    // progress p.
    FPoint Shift(float p, float& opacity) const;

    BenchTimeline timeline;
    FPoint moveVec = FPoint(-109.0f, 107.0f);
    FPoint jumpVec = FPoint(-3.0f, 3.0f);
    float appFrom = 0.0f;
    BenchQuestMove quest;
};

GardenObject* CreateRanchBench(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchBenchShadow(const GardenXmlNode* element, const std::string& name);
