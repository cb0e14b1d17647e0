// The layers an icon of the extras screen is drawn from: plain pictures, a
// picture that lights up while the icon is hovered, a picture with a
// recurring glint, a net whose rows hang from its top like chains and sway
// under the cursor, and the ropes the icon and its sign hang on. Each is
// built from one "Item" child of the icon ("x", "y", "textureId",
// "mouseIgnore"); coordinates are local to the icon, y upwards.
//
// A layer starts hidden (state 2); Reset makes it appear at the next update
// (state 0, then 1 shown). Ropes and nets draw and move in every state.
#pragma once

#include "frontend/BonusItems.h"

#include <memory>
#include <vector>

class ExtrasIcon;
class GridMesh;

class ExtrasIconLayer
{
public:
    ExtrasIconLayer(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps = nullptr);
    virtual ~ExtrasIconLayer();

    ExtrasIconLayer(const ExtrasIconLayer&) = delete;
    ExtrasIconLayer& operator=(const ExtrasIconLayer&) = delete;

    virtual void Draw();
    virtual void Update(float dt);
    virtual void MouseMove(const IPoint& point);
    virtual bool IsClickable();
    virtual void MouseUp(const IPoint& point);
    // The picture is not transparent at point - position.
    virtual bool HitTest(const IPoint& point);
    virtual bool IsShown();
    virtual void Reset();
    virtual void Hide();

    enum { Appearing = 0, Shown = 1, Hidden = 2 };

    int state = Hidden;
    IPoint position;
    Render::Texture* texture = nullptr;
    ExtrasIcon* owner = nullptr;
    bool mouseIgnore = false;

protected:
    bool OwnerHovered() const;
    void DrawPicture();
};

// Fades in to half opacity over 0.2 s while the icon is hovered.
class ExtrasIconLayerLight : public ExtrasIconLayer
{
public:
    using ExtrasIconLayer::ExtrasIconLayer;

    void Draw() override;
    void Update(float dt) override;

    float light = 0.0f;
};

// A glint runs over the picture for 2 s, then waits 10 s; the first one
// comes after a random wait of up to 20 s.
class IconsLayerWithBlick : public ExtrasIconLayer
{
public:
    IconsLayerWithBlick(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    void Update(float dt) override;
    void Reset() override;

    static constexpr float kGlintLength = 2.0f;
    float timer = 0.0f;
};

// A rope drawn as a strip that bends in a quarter sine from its top; the
// icon hangs from its lower end and takes over the tilt of its lowest
// segment. It swings on its own and is pushed by strokes of the cursor.
class ExtrasIconRope : public ExtrasIconLayer
{
public:
    ExtrasIconRope(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps = nullptr);
    ~ExtrasIconRope() override;

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    // The sideways bend and the rise of the rope at t (0 top, 1 bottom).
    float CurveX(float t) const;
    float CurveY(float t) const;
    FPoint GetEndPoint() const;

    static constexpr int kMeshRows = 5;

    IPoint last;
    float bend = 0.0f;     // D
    float velocity = 0.0f; // V
    float angle = 0.0f;    // degrees
    std::unique_ptr<GridMesh> mesh;
};

// A net of cells about 12 × 9 pixels; its rows below "blockUpper" hang from
// the ones above and swing when the cursor passes through them.
class ExtrasSetka : public ExtrasIconLayer
{
public:
    ExtrasSetka(const BonusXmlNode* element, ExtrasIcon* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    // Rows and columns each stay within 1..kMaxCells.
    static constexpr int kMaxCells = 100;

    int rows = 1;
    int columns = 1;
    int blockUpper = 0;
    float width = 0.0f;
    float height = 0.0f;
    // Points (rows + 1) × (columns + 1), row 0 at the bottom.
    std::vector<FPoint> points;
    std::vector<float> angles;
    std::vector<float> velocities;
    IPoint mouse{-1, -1};
    IPoint lastMouse{-1, -1};

    std::size_t Index(int row, int column) const { return std::size_t(row) * std::size_t(columns + 1) + std::size_t(column); }

private:
    void SpringStep(int row, int column, float dt, float cellWidth, float cellHeight);
};

typedef std::shared_ptr<ExtrasIconLayer> ExtrasIconLayerPtr;
