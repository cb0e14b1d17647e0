#pragma once
// The game's movie player (layer type "MoviePlayerWidget", which the game
// offers before the engine's type of that name): the introductory video
// full screen, timed subtitles one after another, and a skip button.
// Scripts drive it with "Play", "Pause", "Unpause", "Stop", "SkipScene" and
// "StartFade"; 84 seconds after "Play" it queues "FinishMovie". The skip
// button queues its own "SkipButton" messages for the layer's script.

#include "controls/HandButton.h"

#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class TText;

namespace MM {
class VideoStream;
}

namespace Render {
class Texture;
}

// One subtitle: it waits its pause, fades in over half a second, stays for
// its time, and fades out over half a second.
struct TextMoviePlayer
{
    enum State { Idle = 0, FadingIn = 1, Shown = 2, FadingOut = 3, Done = 4 };

    int state = Idle;
    IPoint position;
    float pause = 0.0f;
    float timeShow = 0.0f;
    float time = 0.0f;
    std::string id;
    TText* text = nullptr;

    // Idle or done: nothing.
    void Update(float dt);
    void Begin() { state = FadingIn; time = -pause; }
};

class MoviePlayerWidget : public GUI::Widget
{
public:
    static constexpr float kMovieTime = 84.0f;
    static constexpr const char* kLayerFile = "MoviePlayer_GUI.xml";

    MoviePlayerWidget(const std::string& name, TiXmlElement* element);
    ~MoviePlayerWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    const std::string& GetVideoFile() const { return videoFile; }
    MM::VideoStream* GetStream() const { return stream.get(); }
    bool IsPlaying() const { return playing; }
    bool IsEnded() const { return ended; }
    float GetElapsed() const { return elapsed; }
    int GetCurrentSubtitle() const { return currentSubtitle; }
    const std::vector<TextMoviePlayer>& GetSubtitles() const { return subtitles; }
    HandButtonList& GetButtons() { return buttons; }

private:
    // The subtitles of a widget element, in file order.
    void ReadSubtitles(TiXmlElement* element);
    // Every subtitle back to idle, and the first one started.
    void RestartSubtitles();
    // The current subtitle begins its pause.
    void StartSubtitle();
    // Rereads the subtitles of the layer file (the developer's key).
    void ReloadSubtitles();
    void CloseStream();

    std::string videoFile;
    std::unique_ptr<MM::VideoStream> stream;
    bool playing = false;
    std::vector<TextMoviePlayer> subtitles;
    int currentSubtitle = -1;
    float elapsed = 0.0f;
    bool ended = false;
    Render::Texture* leftPanel = nullptr;
    Render::Texture* rightPanel = nullptr;
    Render::Texture* topPanel = nullptr;
    Render::Texture* bottomPanel = nullptr;
    HandButtonList buttons;
};

GUI::Widget* CreateMoviePlayerWidget(TiXmlElement* element);
