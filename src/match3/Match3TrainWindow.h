#pragma once
// One step of the match-3 tutorial on screen: a framed box with a text, an
// optional check box and buttons, and bouncing arrows. It pops in after a
// short delay, stays until a release after its minimum time, then shrinks
// away and tells the tutorial ("KillTrainWindow").

#include "controls/HandButton.h"
#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class CheckBox;
class TText;
class TiXmlElement;
namespace Render {
class Texture;
}

class Match3TrainWindow
{
public:
    Match3TrainWindow();
    ~Match3TrainWindow();
    Match3TrainWindow(const Match3TrainWindow&) = delete;
    Match3TrainWindow& operator=(const Match3TrainWindow&) = delete;

    // Reads a "TrainLayer" element; false (logged) when it lacks "pos" or
    // "textId", and the window is then not to be used.
    bool Read(TiXmlElement* element);

    void AcceptMessage(const Message& message);
    void Update(float dt);
    void Draw();
    bool MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point);
    void MouseUp(const IPoint& point);
    // Moves the window and its one arrow next to the point; answers the
    // window's new position.
    IPoint PlaceAt(const IPoint& point);

    float GetElapsed() const { return elapsed; }
    bool IsKilled() const { return killed; }

    Render::Texture* frameTexture = nullptr;
    IPoint position{-1, -1};
    Render::Texture* arrowTexture = nullptr;
    int width = 0, minWidth = 0, height = 0;
    int borderLeft = 35, borderRight = 35, borderBottom = 35, borderTop = 35;
    int marginLeft = 30, marginRight = 30, marginBottom = 25, marginTop = 30;
    IRect rect;
    float appear = 0.0f;
    float appearTime = 0.6f;
    float elapsed = 0.0f;
    SplinePath<float> appearCurve;
    float alpha = 0.0f, scale = 0.0f;
    bool hidden = true, killed = false;
    float startDelay = 0.2f;
    TText* text = nullptr;
    std::vector<IPoint> arrowPositions;
    std::vector<std::string> arrowDirections;
    std::vector<float> arrowSizes;
    HandButtonList buttons;
    float minimumTime = 1.0f;
    std::unique_ptr<CheckBox> checkBox;
    IPoint clickOrigin;

    // The rotation of the arrow picture for a direction, in degrees.
    static float ArrowRotation(const std::string& direction);

private:
    void Resize();
    void DrawFrame();
    void DrawArrows();
};
