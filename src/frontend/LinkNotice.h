// A short word to the player that a link of a screen could not be opened:
// the text "LinkNotOpened" in a tool-tip box at the click point, fully shown
// at once and fading out after three seconds, the way the hub shows its
// messages. The screen forwards its update and drawing.
#pragma once

#include "core/Types.h"

#include <memory>

class HintWindow;

class LinkNotice
{
public:
    LinkNotice();
    ~LinkNotice();

    LinkNotice(const LinkNotice&) = delete;
    LinkNotice& operator=(const LinkNotice&) = delete;

    void Show(const IPoint& point);
    void Update(float dt);
    void Draw();
    // Something of the notice is on the screen.
    bool Visible() const;

    static constexpr float kShowTime = 3.0f;

private:
    std::unique_ptr<HintWindow> box;
};
