// The things that stand on the ranch: buildings, plants, decorations, the
// persons and the animals. Every one is a GardenObject made by the ranch
// scene's factory from its element of the purchase file, kept by the scene
// under its name and drawn in depth order every frame.
#pragma once

#include "ranch/EffectSpawner.h"

#include "core/Message.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Garden;
class GardenObject;
class TiXmlElement;
namespace Render {
class Texture;
}

typedef std::map<std::string, GardenObject*> GardenObjectMap;
typedef rapidxml::xml_node<char> GardenXmlNode;

// Children nested deeper than this are not made.
constexpr int kMaxGardenChildDepth = 32;

class GardenObject
{
public:
    explicit GardenObject(const std::string& name);
    // Reads the common attributes and makes the children listed under
    // "Children" through the ranch scene's factory.
    GardenObject(const GardenXmlNode* element, const std::string& name);
    // A copy never takes the children: they belong to the original.
    GardenObject(const GardenObject& other);
    GardenObject& operator=(const GardenObject& other);

    virtual bool IsClickSampleEnabled() const;
    // Objects the scene drew in the current frame are active; only they
    // take the mouse.
    virtual void SetActive(bool on);
    virtual bool IsActive() const;
    // Puts the children, in their order, before what the list holds.
    virtual void CollectChildren(std::vector<GardenObject*>& list);
    virtual bool HasChild(const GardenObject* object) const;
    virtual bool HasChildren() const;
    virtual std::vector<GardenObject*> GetChildren() const;
    // Deletes the children.
    virtual ~GardenObject();
    virtual void Draw();
    virtual void DrawHighlighted();
    virtual void DrawAura(float time);
    virtual void DrawOverlay();
    virtual void DrawBlinking();
    virtual void Update(float dt);
    virtual void UpdateHighlight(float dt);
    // A flying dart or stone is removed by the scene once this says so.
    virtual bool IsFinished();
    // True when this object took the click; children are told but never
    // take it for their parent.
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseMove(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    // Looks up the objects this one works with.
    virtual void LinkObjects(GardenObjectMap& objects, Garden* garden);
    virtual bool IsUnderMouse() const;
    virtual float GetYBound() const;
    virtual bool IsMouseOver() const;
    virtual bool HitTest(const IPoint& point);
    virtual IRect GetRect() const;
    virtual void AcceptMessage(const Message& message);
    virtual Message QueryState(const Message& query);
    // Starts the appearance; the base keeps its own buyPause whatever the
    // pause asked.
    virtual void SetHighlight(uint8_t mode, float pause);
    virtual void SaveToXml(TiXmlElement* element);

    const std::string& GetName() const { return name; }

    std::string type;
    bool active = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float basePointX = 0.0f;
    float basePointY = 0.0f;
    // Made through the scene's factory; owned here.
    std::vector<GardenObject*> children;
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float yBound = 0.0f;
    // Where the editor's drag took hold of the object, from its position.
    FPoint dragOffset;
    uint8_t highlightMode = 0;
    float highlightProgress = 0.0f;
    float buyTimeScale = 1.0f;
    float highlightPause = 0.0f;
    float buyPause = 0.0f;
    bool underMouse = false;
    bool activeObject = false;
    bool mouseOver = false;
    float highlightAlpha = 1.0f;
    IPoint posAura;
    Render::Texture* auraTexture = nullptr;
    std::string texAuraID;
    bool sampleClickEnable = true;
    std::string texID;
    Render::Texture* texture = nullptr;
    // How opaque the object is; the persons fade themselves in and out
    // through it, and the scene asks the ranch hand's before it shows his
    // bone and darts.
    float alpha = 1.0f;

protected:
    // Reads the textured attributes ("texID", "activeObject", "texAuraID",
    // posAura, "alphaAura") and looks the textures up.
    void ReadTexturedAttributes(const GardenXmlNode* element, float& alphaAura);
    void DrawPlain(Render::Texture* picture) const;
    void DrawAuraPulse(float time, float alphaAura) const;
    void DrawBlink(float blinkTime) const;
    // The same in the world matrix the caller set up, with `body` drawing
    // the object's picture at its origin.
    void DrawAuraLayers(float time, float alphaAura, const std::function<void()>& body) const;
    static void DrawBlinkLayer(float blinkTime, const std::function<void()>& body);
    // Whether the aura mask is hit at the point; sets underMouse. False
    // without an aura texture (underMouse then unchanged).
    bool AuraHit(const IPoint& point, bool& hasAura);
    IRect TextureRect() const;
    void WriteTexturedAura(TiXmlElement* element, float alphaAura, bool withAlpha) const;
};

// An object drawn with one texture, with an aura that marks it and tests
// the mouse.
class GardenStaticTexture : public GardenObject
{
public:
    GardenStaticTexture(const GardenXmlNode* element, const std::string& name);
    // No texture: the owner fills it.
    explicit GardenStaticTexture(const std::string& name);

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void DrawBlinking() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    float alphaAura = 1.0f;
    float blinkTime = 0.0f;
    EffectsContainer effects;
};

// A textured object that is wiped in from the bottom when it appears and
// starts particle effects where it is clicked.
class GardenStandartObject : public GardenStaticTexture
{
public:
    GardenStandartObject(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void DrawHighlighted() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void SaveToXml(TiXmlElement* element) override;

    std::string effName;
    EffectSpawner clickEffects;
    EffectsContainer clickEffectsContainer;
    float localTimeScale = 1.0f;
};

// A standard object that fades in instead of being wiped in.
class SimpleAppearObject : public GardenStandartObject
{
public:
    SimpleAppearObject(const GardenXmlNode* element, const std::string& name);

    void DrawHighlighted() override;
    void MouseMove(const IPoint& point) override;
};

// An object that plays a list of particle effects while it appears.
class GardenObjectWithEffect : public GardenObject
{
public:
    struct EffectEntry
    {
        std::string name;
        IPoint pos;
        float pause = 0.0f;
        float timeLeft = -1.0f;
        bool back = false;
    };

    GardenObjectWithEffect(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void DrawBlinking() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;
    virtual void UpdateEffects(float dt);

    std::vector<EffectEntry> effectList;
    float alphaAura = 1.0f;
    float blinkTime = 0.0f;
    EffectsContainer frontEffects;
    EffectsContainer backEffects;
};

// Factory creators of the ranch scene's table.
GardenObject* CreateGardenStaticTexture(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateGardenStandartObject(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateSimpleAppearObject(const GardenXmlNode* element, const std::string& name);

// Attribute helpers of the ranch objects' XML readers: a missing attribute
// gives "" or 0; a number that is not finite reads as 0 and is reported.
std::string GardenAttribute(const GardenXmlNode* element, const char* name);
bool HasGardenAttribute(const GardenXmlNode* element, const char* name);
float GardenFloatAttribute(const GardenXmlNode* element, const char* name, float fallback);
int GardenIntAttribute(const GardenXmlNode* element, const char* name, int fallback);
// Six significant digits in the "C" locale.
std::string GardenFloatText(float value);
// float to int, saturating; NaN gives 0.
int GardenTrunc(float value);
