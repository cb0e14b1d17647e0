// A picture cut into a lattice of small quads that hangs like a flexible
// sheet: every row hangs from the row above, turned by the wind and by the
// mouse, whose strokes push the lattice points like damped pendulums; the
// whole sheet swings about its pivot too. The boy of the load scene holds
// one and draws it inside his hand's transform.
//
// The element gives "texID", "x" and "y"; its child "attributes" the
// optional "WidthQuad" (12) and "HeightQuad" (9), the quad sizes; the rows
// that stay at rest: those at or above "blockUpper" (100), at or below
// "blockLower" (-1) and "stopPoint" (-1); the push factor "AddV" (1), the
// sheet's turn factor "FullRotateScale" (1), its pivot
// "TranslationPointX" / "TranslationPointY" (the top centre), and
// "showSetka" (draws the lattice points).
#pragma once

#include "frontend/LSObject.h"

#include "core/Math.h"

class LSWind;

class LSGridWithMoving
{
public:
    // Quads in either direction at most; the arrays hold one point more.
    static constexpr int kMaxQuads = 100;
    static constexpr int kMaxPoints = kMaxQuads + 1;

    // One swinging record: angle (degrees), velocity, timer.
    struct Swing
    {
        float angle = 0.0f;
        float velocity = 0.0f;
        float timer = 0.0f;
    };

    // The wind is the widget's and outlives the lattice; none keeps the
    // rows straight.
    LSGridWithMoving(const LSNode* node, LSWind* wind);
    virtual ~LSGridWithMoving() = default;

    // The picture over the lattice, in the caller's frame (the lattice's
    // lower-left point at the origin).
    virtual void Draw();
    virtual void Update(float dt);
    // The middle of the picture's top edge on the screen.
    virtual IPoint GetTopCentre();
    // The lattice takes no clicks.
    virtual bool HitTest(const IPoint& point);

    FPoint& Point(int row, int column) { return points[row][column]; }
    Swing& Motion(int row, int column) { return motion[row][column]; }
    // Where point (row, column) rests.
    FPoint RestPoint(int row, int column) const;

    int rows = 1;
    int cols = 1;
    float width = 0.0f;
    float height = 0.0f;
    FPoint points[kMaxPoints][kMaxPoints];
    bool showGrid = false;
    IPoint previousMouse{-1, -1};
    int stopRow = -1;
    int upperRow = 100;
    int lowerRow = -1;
    int addV = 1;
    Swing sway;
    Vector3 pivot;
    Render::Texture* texture = nullptr;
    IPoint position;
    IPoint swayCentre{0, 0};
    Swing motion[kMaxPoints][kMaxPoints];
    float pushScale = 16.0f;
    int rotateScale = 1;
    LSWind* wind = nullptr;

private:
    // The picture over the lattice (its texture bound).
    void DrawPicture();
    // Whether points (row, first..last) lie at origin + k * step.
    bool RowOnMap(int row, int first, int last, const FPoint& origin, const FPoint& step) const;
};
