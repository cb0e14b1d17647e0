#pragma once
// The objects of a hidden-object scene. Every picture of a scene file becomes
// an ISpyItem or an object of a class derived from it; the scene (ISpyField)
// creates them by type name, keeps them in file order and drives them.
// ISpyShade is a shadow picture that follows its owner, ISpyLightRays a fan
// of shimmering light rays. Findable items are ISpyPurchase (ISpyPurchase.h).
//
// Coordinates are the logical screen's (y grows upwards), angles degrees.

#include "core/Math.h"
#include "core/Message.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <string>
#include <vector>

class ISpyField;
class TiXmlDocument;
class TiXmlElement;

namespace GUI {
class Widget;
}
namespace Render {
class Texture;
}

// The hidden-object screen: the widget "ISpyField" of the layer "ISpyField",
// looked up at each use; null when either is missing (nothing is logged).
GUI::Widget* FindISpyScreen();

// Reads an XML file of the hidden-object mode through the file layer (a pack
// member first, then the disk file under any case). Files over 16 MiB or
// nested deeper than 64 elements are refused. False with the reason in
// `problem` (when given) when the file is missing, refused or not well formed.
bool LoadISpyXml(const std::string& path, TiXmlDocument& doc, std::string* problem = nullptr);

class ISpyItem
{
public:
    ISpyItem(TiXmlElement* element, ISpyField* owner);

    // The item's operations, in the order the item classes rely on.
    virtual void DrawTexture();
    virtual void Draw();
    virtual void DrawShade();
    virtual void UpdateShade(float dt);
    virtual bool OnClick(const IPoint& point);
    virtual void SetMousePoint(const IPoint& point);
    virtual void AcceptParentMessage(const Message& message);
    virtual bool HitTest(const IPoint& point);
    virtual IPoint GetPosition();
    virtual void Update(float dt);
    virtual void MouseMove(const IPoint& point);
    virtual void AcceptMessage(const Message& message);
    virtual bool IsFound();
    virtual void HideShade();
    virtual bool IsWanted();
    // The offset this item gives a child attached to it at `point`; `rotating`
    // is true for children that turn with it.
    virtual Vector3 GetShadePoint(const FPoint& point, bool rotating);
    virtual IPoint GetDrawPosition();

    virtual ~ISpyItem();

    ISpyItem(const ISpyItem&) = delete;
    ISpyItem& operator=(const ISpyItem&) = delete;

    // The whole pixel nearest to a point; false for a point beyond any
    // picture (not finite, or a million pixels out).
    static bool ToPixel(const FPoint& point, IPoint& pixel);
    // Where the hints show the item: its draw position, moved (and turned)
    // with the item it hangs from as the drawing moves it.
    IPoint HintPoint();
    // The point of the item's own picture (pixels from its corner) that the
    // drawing puts at the screen point; false when there is none.
    bool PicturePoint(const IPoint& point, IPoint& pixel) const;

    // The parent's object id (the field sets it after construction).
    void SetParentName(const std::string& id);
    // The parent pointer, once every item of the scene exists (null: none).
    void SetParent(const std::shared_ptr<ISpyItem>& item) { parent = item; }

    std::string objectId;
    EffectsContainer effects;           // the "NotFound" effect, drawn after the item
    Render::Texture* texture = nullptr; // through the field; not owned
    IPoint position;                    // the centre of the picture
    IPoint origin;                      // the corner the picture is drawn at
    float xZoom = 1.0f;
    float yZoom = 1.0f;
    float angle = 0.0f;
    float alpha = 1.0f;
    bool alwaysHit = false;
    float fade = 1.0f;
    IPoint effectPoint;
    ISpyField* owner = nullptr;
    std::string name;        // the shopping-list name of a findable item
    std::string shadowOwner; // the findable item whose shadow this is
    int fading = 0;
    std::string parentName;
    std::shared_ptr<ISpyItem> parent;
    Vector3 parentOffset;    // x, y: displacement; z: angle given by the parent
    bool rotateWithParent = false;
};

// A shadow picture: it moves with its owner's displacement but does not turn.
class ISpyShade : public ISpyItem
{
public:
    ISpyShade(TiXmlElement* element, ISpyField* owner);
    void DrawTexture() override;
    void Update(float dt) override;

    Vector3 shadeOffset;
};

// A fan of additive light rays that sway and shimmer.
class ISpyLightRays : public ISpyItem
{
public:
    ISpyLightRays(TiXmlElement* element, ISpyField* owner);
    void DrawTexture() override;
    void Update(float dt) override;

    struct Ray {
        float x, y, angle, phase, speed;
    };

    // More rays than this are not made.
    static constexpr int kMaxRays = 1000;

    int rayType = 0;
    float widthBias = 0.0f;
    float upperY = 450.0f;
    float xShift = 0.0f;
    float lowerY = 260.0f;
    float rayAngle = -18.0f;
    int rayCount = 40;
    Render::Texture* rayTexture = nullptr;
    float lowAlpha = 0.0f;
    float highAlpha = 32.0f;
    std::vector<Ray> rays;
    float time = 0.0f;
};
