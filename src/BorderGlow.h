#pragma once
// The travelling light over the board's frame: the frame drawn once into an
// offscreen picture, and that picture drawn again with a diagonal light band
// when a level starts, when play begins and now and then during play; it
// fades out at the level's end.
//
// The settings and the frame's size are kept now; capturing and drawing the
// glow come later, so for now no glow runs and nothing is drawn.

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

    Render::Target* target = nullptr;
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
