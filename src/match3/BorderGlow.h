#pragma once
// The travelling light over the board's frame: the frame drawn once into an
// offscreen picture, and that picture drawn again with a diagonal light band
// when a level starts, when play begins and now and then during play; it
// fades out at the level's end.
//
// The board captures its frame into the target whenever NeedsCapture says
// so (a new target, or one a device reset emptied) and draws the glow
// translated to the frame's rectangle.

#include "core/Types.h"

class TiXmlElement;
namespace Render {
class Target;
}

class BorderGlow
{
public:
    enum Mode { StartGlow = 0, Glow = 1, FadeOut = 2 };

    BorderGlow() = default;
    ~BorderGlow();
    BorderGlow(const BorderGlow&) = delete;
    BorderGlow& operator=(const BorderGlow&) = delete;

    void Create(int x0, int y0, int x1, int y1);
    void Release();
    bool NeedsCapture() const;
    void BeginCapture();
    void EndCapture();
    void Start(int newMode);
    void SetMode(int newMode);
    void Update(float dt);
    void Draw();
    // The attributes of the "match3Border" element; absent ones keep their
    // values.
    void LoadSettings(const TiXmlElement* match3Border);
    // How far the band has come: 0 at the start, 1 at the glow's end.
    float Progress() const;
    // The alpha of the whole glow: below 1 only while it fades out.
    float FadeAlpha() const;

    Render::Target* target = nullptr;
    // The corner (x0, y0) of the rectangle the target holds.
    IPoint origin;
    int width = 0;
    int height = 0;
    bool running = false;
    float glowTime = 0.0f;
    float hideTime = 0.0f;
    float sweepWidth = 7.0f;
    int columns = 10;
    int rows = 10;
    int mode = Glow;

    // Settings.
    float glowLength = 1.0f;
    float startGlowLength = 1.0f;
    float endLevelHideTime = 0.5f;
};
