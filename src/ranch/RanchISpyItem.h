// The things to find in the hidden-object search on the ranch: a picture
// hidden among the ranch's objects, and a picture found by clicking a
// rectangle of it. Each runs a small search: hidden, flying to the hub's
// counter, fading, done. In developer mode they are moved, turned, scaled
// and mirrored with the mouse and written back into the level file.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Math.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

class ParticleEffect;

class RanchISpyItem : public GardenObject
{
public:
    enum { Hidden = 0, Flying = 1, Fading = 2, Done = 3 };

    RanchISpyItem(const GardenXmlNode* element, const std::string& name);
    // Used by the clones.
    RanchISpyItem();
    ~RanchISpyItem() override;

    // The item with its found effect.
    virtual void DrawItem();
    virtual void DrawEditMarks();
    // True once the search of this item is over and the game may delete it.
    virtual bool UpdateSearch(float dt);
    virtual void MouseWheel(int steps);
    virtual FPoint GetCenter() const;
    virtual bool IsHidden() const;
    virtual RanchISpyItem* Clone() const;
    bool HitTest(const IPoint& point) override;

    void Draw() override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    int searchState = Hidden;
    int index = 0;
    bool dragging = false;
    bool mirrored = false;
    IRect textureRect;
    float flightTime = 0.0f;
    Vector3 flightTarget;
    float angle = 0.0f;
    float size = 1.0f;
    Vector3 drawPosition;
    EffectsContainer effects;
    ParticleEffect* foundEffect = nullptr;
    float curveScale = 1.0f;
    // What the wheel edits: 0 yBound, 1 size, 2 angle.
    int editMode = 0;
    bool editing = false;

protected:
    // Copies the item's own fields (the effect is not copied).
    void CopyItemFields(const RanchISpyItem& other);
    // Starts the flight to the counter with the effect "Shlef21".
    void StartFind();
    // The flight and the fade of a found item, and its effect.
    bool UpdateFlight(float dt);
    // The point in the picture's own pixels: rotated back, unscaled and
    // unmirrored about the picture's centre. False when the size is 0.
    bool ToPicture(const FPoint& point, FPoint& picture) const;
    void DrawOutline(const IRect& rect) const;
    void WriteItemAttributes(TiXmlElement* element) const;
};

// A picture found by a click into a rectangle of it.
class RanchISpyCheckRect : public RanchISpyItem
{
public:
    RanchISpyCheckRect(const GardenXmlNode* element, const std::string& name);
    RanchISpyCheckRect() = default;

    RanchISpyItem* Clone() const override;
    bool HitTest(const IPoint& point) override;
    void SaveToXml(TiXmlElement* element) override;

    IRect checkRect = IRect(0, 0, 200, 200);
};

// The moving items' "time_scale": written on the item element; read from
// it, else from its "attributes" child, so that both forms load.
float ReadItemTimeScale(const GardenXmlNode* element, float fallback);
// The "pos0" and "pos1" points of the "attributes" child (z 0).
void ReadItemEnds(const GardenXmlNode* element, Vector3& end0, Vector3& end1);
// Writes the "attributes" child with the two points.
void WriteItemEnds(TiXmlElement* element, const Vector3& end0, const Vector3& end1);
