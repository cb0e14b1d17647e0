// The hub's part of the hidden-object search on the ranch: the counter panel
// that slides up from the bottom edge, the level's introductory dialogue,
// the hint jar, the found items on their way to the counter, and the notices
// to the scripts ("RanchISpyLogic") and the level's statistics.
#pragma once

#include "ispy/QuestBanka.h"
#include "people/DialogController.h"

#include "core/Math.h"
#include "core/Message.h"
#include "core/Types.h"

#include <memory>
#include <string>

class TText;
namespace GUI {
class Widget;
}
namespace Render {
class Texture;
}

class RanchISpyPanel
{
public:
    // The hub receives the panel's messages; the panel becomes the current
    // one.
    explicit RanchISpyPanel(GUI::Widget* hub = nullptr);
    ~RanchISpyPanel();
    RanchISpyPanel(const RanchISpyPanel&) = delete;
    RanchISpyPanel& operator=(const RanchISpyPanel&) = delete;

    void LoadSettings();
    void AcceptMessage(const Message& message);
    void Start(const std::string& name);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    // True when the jar took the click.
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    // The level being searched; empty while none runs.
    const std::string& GetLevelName() const { return levelName; }

    float elapsedTime = 0.0f;
    int hintsUsed = 0;
    int hintClicks = 0;
    Render::Texture* sideTexture = nullptr;
    std::string levelName;
    DialogController dialogs;
    std::string fontName;
    IPoint textPos0, textPos1;
    const TText* countLabel = nullptr;
    const TText* endText = nullptr;
    const TText* oneMoreText = nullptr;
    // 0 the counter, 1 one more, 2 the end text.
    int textMode = 0;
    IPoint endTextPos;
    int count = 0;
    Vector3 panelPos;
    float slideOffset = 0.0f;
    // 0 sliding in or shown, 1 sliding out, 2 sliding out to end the level.
    int slideState = 0;
    Render::Texture* panelTexture = nullptr;
    float slideProgress = 0.0f;
    // The hint jar, made at the first start (its pictures come with the
    // hidden-object screen's group).
    std::unique_ptr<QuestBanka> jar;
    GUI::Widget* hub = nullptr;

private:
    void TellHub(const std::string& name);
};

// Hands a copy of the message to the script function "RanchISpyLogic".
void CallRanchISpyLogic(const Message& message);
