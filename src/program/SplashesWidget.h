// The splash pictures shown while the game starts: up to three full-screen
// pictures of the "../screenbranding" folder, each fading in, held and
// fading out (a click skips to the next at once). When the last one has faded the
// widget ends the splash phase.
#pragma once

#include "gui/Widget.h"

#include <memory>

class TiXmlElement;

namespace Render {
class Texture;
}

// How many splash pictures to show (set at start-up; 0 in screensaver
// mode). Values outside 0..3 count as the nearest of them.
extern int splashCount;

class SplashesWidget : public GUI::Widget
{
public:
    // Index values after the last picture: the closing half-second of black,
    // then finished.
    enum { kNoSplashLeft = 100, kFinished = 101 };

    // Loads the pictures at once; the element's attributes are not read.
    SplashesWidget(const std::string& name, TiXmlElement* element);
    ~SplashesWidget() override;

    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    // "Release" frees the pictures' video memory.
    void AcceptMessage(const Message& message) override;

    int GetIndex() const { return index; }
    bool IsTransitionActive() const { return active; }
    bool IsFadingIn() const { return fadingIn; }
    bool IsFadingOut() const { return fadingOut; }
    // Whether both side pictures of splash i (0 to 2) were found.
    bool HasSidePictures(int i) const;
    // How long the splash phase lasts with that many pictures when nobody
    // clicks (its fixed fades and holds), in seconds of game time.
    static float PhaseSeconds(int pictures);

    // Width of the side strips drawn on a wide screen, in logical units.
    static constexpr int kSideWidth = 208;

private:
    void StartFadeOut();
    // The next picture (or the closing black) fades in at once.
    void SkipToNext();

    std::unique_ptr<Render::Texture> splash[3];
    std::unique_ptr<Render::Texture> left[3];
    std::unique_ptr<Render::Texture> right[3];
    int count = 0;
    int index = 0;
    float holdTime = 0.0f;
    bool active = true;
    bool fadingOut = false;
    bool fadingIn = true;
    float progress = 0.0f;
};

// The creator of the widget type "SplashesWidget".
GUI::Widget* CreateSplashesWidget(TiXmlElement* element);
