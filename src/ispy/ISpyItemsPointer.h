#pragma once
// Findable scene items that answer the pointer while the player searches:
// a lamp lit by a click on its parent or by the pointer's nearness ("Lamp"),
// a globe spun by strokes ("Globus"), a compass needle that follows the
// pointer ("Kompas"), a propeller that speeds up under it ("Plopeller"), a
// puff of particles ("Effect") with a pressing hand ("Spray"), a random
// sound ("Sound") and a trophy that shows once won and glows ("Trophy").

#include "ispy/ISpyPurchase.h"

#include <vector>

class ISpyLamp : public ISpyPurchase
{
public:
    ISpyLamp(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool OnClick(const IPoint& point) override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    bool on = false;
    float light = 0.0f;
    float targetLight = 0.0f;
    Vector3 pivot;
    float turn = 0.0f; // degrees, given by the parent
    std::string method = "onClick";
};

class ISpyGlobus : public ISpyPurchase
{
public:
    static constexpr int kRings = 33;
    static constexpr int kPoints = 65;

    ISpyGlobus(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    // The stand, the sphere drawn over it and its rim.
    bool HitTest(const IPoint& point) override;

    // Whether the sphere can be drawn (its map and size are usable).
    bool HasSphere() const { return !sphere.empty(); }

    IPoint lastPointer;
    Render::Texture* map = nullptr;
    Render::Texture* mask = nullptr;
    FPoint centre;
    float scale = 1.0f;
    float tiltX = 0.0f, tiltZ = 0.0f;
    std::vector<Vector3> sphere; // ring k, point i at k * kPoints + i
    float spinSpeed = 0.0f;      // degrees per update
    float spin = 0.0f;
    float radius = 0.0f;
    IPoint pointer;
    std::string tint = "#FFFFFF";
    bool tinted = false;
};

class ISpyKompas : public ISpyPurchase
{
public:
    ISpyKompas(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    Render::Texture* needle = nullptr;
    float needleAngle = 0.0f;
    float target = 0.0f;
    Vector3 pivot;
    float time = 0.0f;
    float timeScale = 1.0f;
    IPoint pointer;
};

class ISpyPlopeller : public ISpyPurchase
{
public:
    ISpyPlopeller(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool HitTest(const IPoint& point) override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    Render::Texture* blades = nullptr;
    Vector3 pivot;
    bool over = false;
    float slowSpeed = 0.0f; // degrees per second
    float fastSpeed = 0.0f;
    float bladeAngle = 0.0f;
    float blend = 0.0f;
};

class ISpyClickEffect : public ISpyPurchase
{
public:
    ISpyClickEffect(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    EffectsContainer puffs;
    ParticleEffect* lastEffect = nullptr; // owned by puffs
    FPoint effectAt;
    std::string effectName;
    float sinceEffect = 5.0f;
    float delay = 0.05f;
};

class ISpySpray : public ISpyClickEffect
{
public:
    ISpySpray(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    // The can and the hand that presses it.
    bool HitTest(const IPoint& point) override;

    // The hand's turn now, in degrees.
    float HandAngle() const;

    Render::Texture* hand = nullptr;
};

class ISpySound : public ISpyPurchase
{
public:
    ISpySound(TiXmlElement* element, ISpyField* owner);

    void Update(float dt) override;

    float level = 0.0f;
    float fallRate = 0.0f;
    std::vector<std::string> samples;
    // The sound swelling now; -1 when none, 0 while a play that failed
    // counts down before the next try.
    int playingId = -1;
};

class ISpyTrophy : public ISpyPurchase
{
public:
    ISpyTrophy(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    EffectsContainer shine;
    float glow = 0.0f;
    bool over = false;
    bool won = false;
};
