#pragma once
// Items that bend when the mouse moves across them, drawn on a deformed
// mesh. "DeformationSetka" is a findable item on a grid whose rows hang from
// the row above, each vertex a damped pendulum pushed by the pointer, the
// whole grid swinging about a pivot too; "Lenta" is the same grid, hit
// anywhere inside its picture; "Deformation" is a decoration drawn as a
// strip of bands hanging from the picture's top centre, bent by one swing.
// All of them follow the pointer's position in their update.

#include "ispy/ISpyPurchase.h"

class ISpyPurchaseSetkaWithMoving : public ISpyPurchase
{
public:
    // Rows and columns of quads at most; the arrays hold one vertex more.
    static constexpr int kMaxQuads = 100;
    static constexpr int kMaxVertices = kMaxQuads + 1;

    struct Swing {
        float angle = 0.0f; // degrees
        float speed = 0.0f;
        float time = 0.0f;
        float spare = 0.0f;
    };

    ISpyPurchaseSetkaWithMoving(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;
    IPoint GetDrawPosition() override;

    FPoint& Vertex(int row, int column) { return vertices[row][column]; }

    int rows = 1;
    int columns = 1;
    FPoint vertices[kMaxVertices][kMaxVertices];
    bool showGrid = false;
    IPoint lastMouse{-1, -1};
    int stopRow = -1;
    int upperBlock = 100;
    int lowerBlock = -1;
    float pushFactor = 1.0f;
    Swing whole;
    Vector3 pivot;
    Swing states[kMaxVertices][kMaxVertices];
    float vertexPush = 16.0f;
    float wholeTurnScale = 1.0f;
};

class ISpyLenta : public ISpyPurchaseSetkaWithMoving
{
public:
    using ISpyPurchaseSetkaWithMoving::ISpyPurchaseSetkaWithMoving;
    bool HitTest(const IPoint& point) override;
};

class ISpyDeformationPurchase : public ISpyItem
{
public:
    // Bands are this many pixels high.
    static constexpr int kBandHeight = 10;

    ISpyDeformationPurchase(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;

    FPoint leftPoint;
    FPoint rightPoint;
    float height = 0.0f;
    float width = 0.0f;
    int bands = 1;
    float pushFactor = 5.0f;
    int lowerBlock = -1;
    IPoint lastMouse{-1, -1};
    float swingAngle = 0.0f;
    float swingSpeed = 0.0f;
    float time = 0.0f;
};
