// Two aura kinds with moving parts: the washing line whose pieces the
// player takes off one by one (each flies away waving and fades), and the
// butterfly perched on the ranch that a quest scares away along its path.
#pragma once

#include "quests/QuestItemAura.h"

#include "core/Math.h"
#include "core/Spline.h"

#include <memory>
#include <vector>

class GridMesh;

struct LinenPiece
{
    LinenPiece();
    ~LinenPiece();
    LinenPiece(LinenPiece&&) noexcept;
    LinenPiece& operator=(LinenPiece&&) noexcept;

    enum { Hanging = 0, Flying = 1, Gone = 2 };
    int state = Hanging;
    // Top-left corner, from the object's position.
    IPoint position;
    SplinePath<FPoint> flightPath;
    SplinePath<float> flightAngle;
    float progress = 0.0f;
    Render::Texture* texture = nullptr;
    float fade = 0.0f;
    // Made with the first drawing (it needs the device).
    std::unique_ptr<GridMesh> mesh;
    std::vector<OnFoundMessage> commands;
    QuestController* controller = nullptr;
    float wavePhase = 0.0f;

    // A press at the point (from the object's position) on the opaque part
    // of a hanging piece with an empty cursor sets it flying.
    bool OnClick(const IPoint& local, class QuestItemLinen& owner);
    void Update(float t);
    void Draw();
    bool IsOpaqueAt(const IPoint& local) const;
    // Where the flight stands; a piece without flight keys stays in place.
    FPoint FlightPoint(float at) const;
    float FlightAngle(float at) const;
};

class QuestItemLinen : public QuestItemAura
{
public:
    QuestItemLinen(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                   QuestController* controller);
    ~QuestItemLinen() override;

    void Draw() override;
    void Update(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;
    IPoint GetHintPoint() override;
    bool HitTestPixel(const IPoint& point) override;
    void SaveState(TiXmlElement* element) override;
    void LoadState(TiXmlElement* element) override;
    IRect HitBox() override;

    // With no piece hanging, sends the collect commands, once.
    void CheckAllCollected();
    // Asks the hub what the cursor holds ("Get Active Item").
    Message HeldItem() { return QueryActiveItem(); }

    std::vector<LinenPiece> pieces;
    std::vector<OnFoundMessage> collectCommands;
};

class QuestItemButterfly : public QuestItemAura
{
public:
    QuestItemButterfly(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                       QuestController* controller);

    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    bool HitTestPixel(const IPoint& point) override;
    void SaveState(TiXmlElement* element) override;
    void LoadState(TiXmlElement* element) override;
    IRect HitBox() override;

    Render::Texture* wingTexture = nullptr;
    float tilt = -45.0f;
    float wingAngle = 0.0f;
    float heading = 0.0f;
    float flapPhase = 0.0f;
    float flapSpeed = 10.0f;
    float progress = 0.0f;
    Vector3 flightStart;
    Vector3 flightTarget;
    enum { Perched, Flying };
    int state = Perched;
    bool scared = false;
    HermitePath path;

private:
    void StartFlight();
    // The path's point at t; a butterfly without keys stays where it is.
    Vector3 PathPoint(float t) const;
};

QuestItem* CreateQuestItemLinen(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                                QuestController* controller);
QuestItem* CreateQuestItemButterfly(const GardenXmlNode* element, const std::string& name,
                                    const std::string& scriptName, QuestController* controller);
