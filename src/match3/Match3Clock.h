#pragma once
// The match-3 level clock and the pieces of the frames drawn around the
// board.
//
// The clock counts a level's time down without drawing anything (the timer
// jar of the level interface shows it). On the way it tells the tutorial when
// half the time has gone, the customers' script when less than 30 % is left,
// keeps the profile's "LevelTimeAfter" current, ticks in the last 20 % and
// tells its parent "time is over" at the end. In relax mode it never runs
// out: at zero it gets a tenth of the level time back.
//
// A FadeRect is one textured quad of a board frame, able to fade in and out.
// The board builds its frames from them, one piece for each lattice point
// between four cells where the framed region changes.

#include "match3/TimeScaleSwitcher.h"

#include "core/Types.h"
#include "gui/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;
namespace Render {
class Texture;
}

class Match3Clock : public GUI::Widget
{
public:
    // From the "Clock" element of the screen's layer element.
    explicit Match3Clock(TiXmlElement* element);
    ~Match3Clock() override;

    void SetLevelTime(float seconds);
    void SetTimeLeft(float seconds) { timeLeft = seconds; }
    float GetTimeLeft() const { return timeLeft; }
    // The seconds counted since the level time was set (locked time
    // included): the time the level has used. A level taken up again gets
    // back what it had used before it was left.
    void SetTimeUsed(float seconds) { elapsed = seconds; }
    float GetTimeUsed() const { return elapsed; }
    // The share of the level time left; 1 for a level without time.
    float GetTimeLeftFraction() const;
    bool IsTimeOver() const { return timeLeft <= 0.0f; }
    bool IsStopped() const { return stopped; }
    void SetLocked(bool on);
    void Start();
    void Stop();
    // "Get Time Parameters": "Time Parameters" with the seconds used
    // ("TimeLeft") and the level time ("LevelTime"), both whole.
    Message GetTimeParameters(const Message& query) const;

    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    void Draw() override;

    int tickingSample = -1;
    float timeLeft = 0.0f;
    bool stopped = true;
    bool locked = true;
    float moneyTime = 0.0f;
    float levelTime = 100.0f;
    GUI::Widget* statistic = nullptr;
    float elapsed = 0.0f;
    bool halfTimeSent = false;
    bool lateTimeSent = false;
    TimeScaleSwitcher timeScale;
};

// The settings one frame set shares among its pieces.
struct FrameSetSettings
{
    IRect bigQuad;    // the outer frame picture, texture pixels
    IRect smallQuad;  // the inner-corner picture
    int shift = 0;    // how far the frame reaches past the cells
    Render::Texture* texture = nullptr;
    Render::Texture* shadeTexture = nullptr;
    int hx = 0, hy = 0;  // half the cell size
    float appearance = 0.0f;
    float disappearance = 0.0f;
    // Which texels of the set's pictures (the frame and its shade) are not
    // clear in one of them, in the texture's rows; empty when not known.
    std::vector<uint8_t> drawnTexels;
    int texelsWidth = 0, texelsHeight = 0;
};

class FadeRect
{
public:
    enum FrameSet { Scope = 0, GrassScope = 1 };
    enum State { Shown = 0, Appearing = 1, Disappearing = 2, Hidden = 3 };

    explicit FadeRect(int frameSet = Scope) : frameSet(frameSet) {}

    // Reads a frame set's element ("scope" or "grassScope"); the cell size
    // must be known by then.
    static void LoadSettings(const TiXmlElement* element, int frameSet);
    static FrameSetSettings& Settings(int frameSet);
    // Reads which texels of the set's pictures are not clear, from their
    // files (LoadSettings does it); pieces built later leave out their clear
    // rows and columns.
    static void FindDrawnTexels(int frameSet);

    // The piece for the lattice point p between the cells (i − 1, j − 1),
    // (i, j − 1), (i − 1, j) and (i, j); each flag tells whether that cell
    // belongs to the framed region. The piece starts appearing.
    FadeRect& Build(const IPoint& p, bool flag0, bool flag1, bool flag2, bool flag3);
    void SetState(int value) { state = value; }
    void SetPause(float seconds) { pause = seconds; }
    void Update(float dt);
    void BindTexture() const;
    void BindShadeTexture() const;
    void Draw() const;
    void DrawPlain() const;
    FRect GetRect() const { return rect; }

    int frameSet;
    int state = Appearing;
    FRect rect;
    FRect uv;
    float time = 0.0f;
    float pause = 0.0f;

private:
    void DrawQuad() const;
    // The part of the piece that draws anything: rows and columns shown at
    // the picture's own size whose texels are clear in every picture of the
    // set leave the target as it is, and are left out.
    void TrimClearEdges(const FRect& window);

    FRect drawnRect;
    FRect drawnUV;
};
