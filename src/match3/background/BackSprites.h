#pragma once
// The sprites of the match-3 background: the base every background piece
// derives from, the still picture, the drifting cloud, the cloud shadow, the
// particle-effect piece, the water surface and the colour strip. The
// swaying pieces are in SwayingSprites.h.
//
// Sprites are built from their elements of the background files (read with
// rapidxml). Positions are logical screen units (1024 x 768, y upwards),
// times seconds. The widget draws larger yBound values first, so they lie
// further back.

#include "core/Types.h"
#include "gui/EffectsContainer.h"
#include "render/RibbonStrip.h"

#include <string>

class Message;
class ParticleEffect;
namespace Render {
class Texture;
}
namespace rapidxml {
template <class Ch> class xml_node;
}
typedef rapidxml::xml_node<char> BackNode;

// Reading the attributes of background elements. Numbers are read like
// "%d" and "%f"; a missing or unreadable one gives the default.
namespace BackXml {
// The attribute's text, or null when the element does not have it.
const char* Attribute(const BackNode* node, const char* name);
// The attribute's text, empty when absent.
std::string Text(const BackNode* node, const char* name);
int Int(const BackNode* node, const char* name, int def = 0);
float Float(const BackNode* node, const char* name, float def = 0.0f);
// The first child element of that name, or null.
const BackNode* Child(const BackNode* node, const char* name);
// The resource manager's texture named by the attribute, or null.
Render::Texture* Texture(const BackNode* node, const char* name);
} // namespace BackXml

class BaseSprite
{
public:
    virtual ~BaseSprite() = default;
    virtual void Draw() {}
    virtual void Update(float /*dt*/) {}
    virtual void MouseMove(const IPoint& /*point*/) {}
    virtual bool MouseDown(const IPoint& /*point*/) { return false; }
    virtual void MouseUp(const IPoint& /*point*/) {}
    virtual void AcceptMessage(const Message& /*message*/) {}

    // The depth key: larger values are drawn first.
    float yBound = 0.0f;
    // The sprite's own alpha (crawling creatures fade with it).
    float alpha = 1.0f;
};

// A still picture whose lower-left corner is at `position`.
class M3BackObject : public BaseSprite
{
public:
    M3BackObject() = default;
    // "texID", "x", "y", "yBound" (whole units).
    explicit M3BackObject(const BackNode* node);
    void Draw() override;

    Render::Texture* texture = nullptr;
    FPoint position;
};

// A cloud drifting sideways at "speed" units a second (negative: leftwards),
// coming back in at the other edge.
class M3BackCloud : public M3BackObject
{
public:
    explicit M3BackCloud(const BackNode* node);
    void Update(float dt) override;

    float speed = 0.0f;
};

// A large black cloud shadow ("alpha" its opacity) that crosses the screen
// at "speed" and comes again after a pause of 90 to 150 seconds, at a new
// size and height.
class CloudShade : public M3BackObject
{
public:
    explicit CloudShade(const BackNode* node);
    void Update(float dt) override;
    void Draw() override;
    // Waits `delay` seconds, then crosses at a new random size and height.
    void Restart(float delay);

    float speed = 0.0f;
    float delay = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float scale = 1.0f;
    Color colour;
};

// A particle effect of the effect library ("name") placed at "x", "y". The
// effect advances through the engine's effect updating while it is drawn.
// When the library has no such effect the piece stays empty and draws
// nothing.
class M3BackPartition : public M3BackObject
{
public:
    explicit M3BackPartition(const BackNode* node);
    void Draw() override;

    ParticleEffect* Effect() const { return effect; }

private:
    EffectsContainer effects;
    ParticleEffect* effect = nullptr;
};

// A water surface: a still picture ("texFon") and three layers of the wave
// picture ("tex") scrolling at their own speeds, tinted and added on top.
// Read as a template from the settings file; every placed water is a copy
// with its own depth and its own time.
class FonWater : public M3BackObject
{
public:
    explicit FonWater(const BackNode* node);
    FonWater(const FonWater&) = default;
    void Update(float dt) override;
    void Draw() override;

    std::string name;
    Render::Texture* waveTexture = nullptr;
    Render::Texture* backTexture = nullptr;
    Color colour;
    float sX1 = 0.0f, sY1 = 0.0f, sX2 = 0.0f, sY2 = 0.0f, sX3 = 0.0f, sY3 = 0.0f;
    float scale = 0.0f;
    float time = 0.0f;
    float speed = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A ribbon along a curve of keys, drawn twice with a scrolling texture,
// bobbing up and down, its colour pulsing between two colours.
// Read as a template from the settings file; every placed strip is a copy
// with its own mesh, depth and time.
class FonStrip : public M3BackObject
{
public:
    explicit FonStrip(const BackNode* node);
    FonStrip(const FonStrip&) = default;
    void Update(float dt) override;
    void Draw() override;
    // The colour at the current time.
    Color CurrentColor() const;

    // Keys beyond this many are not read.
    static constexpr int kMaxKeys = 1000;

    std::string name;
    RibbonStrip ribbon;
    Color lowerColour;
    Color upperColour;
    float scale1 = 0.0f, scale2 = 0.0f;
    float speed1 = 0.0f, speed2 = 0.0f;
    float ySpeed = 0.0f;
    float time = 0.0f;
};
