#pragma once
// The full-screen end movie (layer type "EndMoviePlayerWidget"): one video
// with its music. "Play" starts both; after 29 seconds, or on "StartFade",
// the picture fades to black and the music out over one second, and then
// "CloseWindow" is queued. Any press queues "CloseWindow" at once.

#include "gui/Widget.h"

#include <memory>

class TheoraMoviePlayer;

namespace Render {
class Texture;
}

class EndMoviePlayerWidget : public GUI::Widget
{
public:
    static constexpr float kPlayTime = 29.0f;
    static constexpr float kFadeTime = 1.0f;

    EndMoviePlayerWidget(const std::string& name, TiXmlElement* element);
    ~EndMoviePlayerWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    TheoraMoviePlayer& GetPlayer() { return *player; }
    float GetElapsed() const { return elapsed; }
    bool IsFading() const { return fading; }
    float GetFade() const { return fade; }

private:
    void BeginFade();

    std::unique_ptr<TheoraMoviePlayer> player;
    float elapsed = 0.0f;
    bool fading = false;
    float fade = 0.0f;
    Render::Texture* leftPanel = nullptr;
    Render::Texture* rightPanel = nullptr;
    Render::Texture* topPanel = nullptr;
    Render::Texture* bottomPanel = nullptr;
};

GUI::Widget* CreateEndMoviePlayerWidget(TiXmlElement* element);
