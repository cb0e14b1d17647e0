// The trophy room's animated background: plain pictures, branches that
// sway about a pivot, light masks whose alpha pulses, and the lantern with
// its flickering light and flame. Each item starts at a random phase.
//
// The "BackGround" element of the room's settings: every child of its
// "Layers" child is one item; the value of the child's first attribute
// (whatever its name) is the kind:
//   "texture"           x y textureId
//   "vetka"             x y tx ty timeScale maxAngle textureId (pivot tx, ty)
//   "lightMask"         x y textureId timeScale alpha
//   "background_fonar"  the lantern at its fixed place
// Other kinds are skipped (logged).
#pragma once

#include "core/Types.h"

#include <memory>
#include <vector>

class Message;
class TiXmlElement;

namespace Render {
class Texture;
}

class TrophyRoomBackItemBase
{
public:
    virtual void LoadFromXml(const TiXmlElement* element);
    virtual void Draw() {}
    virtual void Update(float) {}
    virtual void MouseMove(const IPoint&) {}
    virtual bool MouseDown(const IPoint&) { return false; }
    virtual void AcceptMessage(const Message&) {}
    virtual ~TrophyRoomBackItemBase() = default;

    IPoint position;
};

class TrophyRoomBackTexture : public TrophyRoomBackItemBase
{
public:
    void LoadFromXml(const TiXmlElement* element) override;
    void Draw() override;

    Render::Texture* texture = nullptr;
};

class TrophyRoomBackShakingTexture : public TrophyRoomBackItemBase
{
public:
    void LoadFromXml(const TiXmlElement* element) override;
    void Update(float dt) override { phase += timeScale * dt; }
    void Draw() override;
    // The turn in degrees at the current phase.
    float Angle() const;

    float phase = 0.0f;
    IPoint pivot;
    float timeScale = 1.0f;
    float maxAngle = 0.0f;
    Render::Texture* texture = nullptr;
};

class TrophyRoomBackAlphaTexture : public TrophyRoomBackItemBase
{
public:
    void LoadFromXml(const TiXmlElement* element) override;
    void Update(float dt) override { phase += timeScale * dt; }
    void Draw() override;
    // The alpha at the current phase.
    float Alpha() const;

    Render::Texture* texture = nullptr;
    float phase = 0.0f;
    float timeScale = 1.0f;
    float alpha = 1.0f;
};

class TrophyRoomBackFonar : public TrophyRoomBackItemBase
{
public:
    TrophyRoomBackFonar();
    void Update(float dt) override { phase += 0.7f * dt; }
    void Draw() override;
    // The light's alpha and scale, and the flame's alpha, at the phase.
    static float Light(float phase);
    static float FlameAlpha(float phase);

    float phase = 0.0f;
    Render::Texture* base = nullptr;
    Render::Texture* light = nullptr;
    Render::Texture* flame = nullptr;
};

class TrophyRoomBackItems
{
public:
    // The items of the element's "Layers", in file order, replacing the
    // list.
    void Load(const TiXmlElement* element);
    void Draw();
    void Update(float dt);
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void AcceptMessage(const Message& message);

    std::vector<std::shared_ptr<TrophyRoomBackItemBase>> items;
};
