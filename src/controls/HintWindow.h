// The tool-tip box many screens share: one text inside a nine-piece frame,
// faded in and out with delays and placed relative to an anchor point. The
// owning screen creates it, sets text and anchor, calls Show and Hide as the
// mouse moves over its items, and updates and draws it every frame.
//
// Two kinds: a floating tip (placed up and to the right of its anchor and
// moved to the other side where it would leave the screen) and an anchored
// call-out with a pointer triangle on the edge facing the anchor. Whatever
// the kind, a box that would still stand partly outside the screen is moved
// in just far enough to be wholly visible; a call-out's pointer stays on the
// anchor as far as its edge allows.
#pragma once

#include "core/Types.h"

#include <string>

class TText;

namespace Render {
class Texture;
}

class HintWindow
{
public:
    // Where an anchored call-out stands: above, below, left of its anchor
    // (pointer on its right edge), or right of it (pointer on its left edge).
    enum Placement { Top, Bottom, Right, Left };

    // The text id is looked up in the text table unless empty; the frame
    // name selects the frame picture and its borders and margins.
    HintWindow(const std::string& textId, const IPoint& position, const IPoint& offset, int width,
               const std::string& frameName, bool floating);
    ~HintWindow();

    HintWindow(const HintWindow&) = delete;
    HintWindow& operator=(const HintWindow&) = delete;

    // Not owned; a new text lays the box out again.
    void SetText(TText* newText);
    void SetPosition(const IPoint& point);

    // Starts showing (after the show delay when fully hidden). Without
    // keepPendingDelay a delayed hide or show still waiting is cancelled.
    void Show(bool keepPendingDelay);
    // Show keeping a pending delay, at a new anchor.
    void ShowAt(const IPoint& point);
    // Starts hiding, after `extraDelay` seconds when fully shown. Ignored
    // before the first Update after a Show.
    void Hide(float extraDelay);
    // Fully visible at once, fading out after the given seconds.
    void HideAfter(float seconds);
    void HideNow();
    // The length of the delay now running or started next.
    void SetWaitTime(float seconds);
    void SetShowDelay(float seconds);
    // "Top", "Bottom", "Right", anything else the left-hand side; the
    // fraction places the pointer along its edge. Anchored kind only.
    void SetPlacement(const std::string& name, float fraction);

    void Update(float dt);
    void Draw();
    // 40 units under the centre of the box's lower edge (placement applied,
    // never the screen-edge shifts).
    IPoint GetBelowCentre() const;
    // The appear value clamped to 0..1 (0 hidden, 1 fully shown).
    float GetAppearFraction() const { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    // The width from the text: margins plus text width, at least one more
    // than the two side borders. Without a text the text counts as 0 × 0.
    void Layout();

    // The box height: margins plus text height, at least the two borders.
    int BoxHeight() const;
    // Where the box's lower-left corner is drawn, in the owner's coordinates,
    // when the owner's coordinates start at `origin` on a screen of `screen`
    // units: the kind's placement, then moved wholly onto the screen.
    IPoint DrawnCorner(const IPoint& origin, const IPoint& screen) const;
    // A box of `size` at `corner` moved as little as possible to lie inside
    // (0, 0)–`screen`; one larger than the screen keeps its lower-left
    // corner on it.
    static IPoint KeepOnScreen(const IPoint& corner, const IPoint& size, const IPoint& screen);

    TText* text = nullptr;
    IPoint anchor;
    IPoint offset;
    int width = 0;
    Render::Texture* frameTexture = nullptr;
    // Pointer triangles: below the box, above it, and on its side.
    Render::Texture* pointerBottom = nullptr;
    Render::Texture* pointerTop = nullptr;
    Render::Texture* pointerRight = nullptr;
    int borderLeft = 0, borderRight = 0, borderBottom = 0, borderTop = 0;
    int padLeft = 0, padRight = 0, padBottom = 0, padTop = 0;
    int extraBottom = 0;   // extra height under the text; owners write it
    int minWidth = 0;      // the box is at least this wide; owners write it
    Placement placement = Top;
    float pointerFraction = 0.5f;
    bool floating = false;
    float showDelay = 0.0f;
    float fadeTime = 0.1f;
    float value = 0.0f;
    float fadeFrom = 0.0f, fadeTo = 0.0f, fadeElapsed = 0.0f;
    bool fading = false;
    bool delayActive = false;
    float delayElapsed = 0.0f, delayLength = 0.0f;
    bool shown = false;
    bool updatedSinceShow = false;
    float drawAlpha = 0.0f;
    IRect boxRect;
    // The box as last drawn, in the owner's coordinates: placed for its kind
    // and moved onto the screen. Owners put what belongs in the box there.
    IRect drawnRect;

private:
    // The anchored kind's shift for the placement.
    IPoint PlacementShift(int height) const;
    IPoint PlacementShift(int height, Placement which) const;
    // The placement the anchored kind is drawn with: a box above its anchor
    // that would leave the screen at the top goes under it, and one under
    // its anchor that would leave at the bottom goes above it.
    Placement ShownPlacement(const IPoint& origin, const IPoint& screen) const;
    void DrawFrame();
    // `along` moves the pointer along its edge (the box was moved the other
    // way to stay on the screen).
    void DrawPointer(int along, Placement which);
    int TextWidth() const;
    int TextHeight() const;
};
