// A short word to the player that a link of a screen could not be opened:
// the text "LinkNotOpened" in a tool-tip box at the click point, fully shown
// at once and fading out after a while, the way the hub shows its messages.
// Where the desktop has no opener for it, the notice also says where the
// player finds the file or page ("LinkOpenYourself" and the place under it)
// and stays long enough to read it. The screen forwards its update and
// drawing.
#pragma once

#include "core/Types.h"

#include <memory>
#include <string>

class HintWindow;
class TText;

class LinkNotice
{
public:
    LinkNotice();
    ~LinkNotice();

    LinkNotice(const LinkNotice&) = delete;
    LinkNotice& operator=(const LinkNotice&) = delete;

    void Show(const IPoint& point);
    // The desktop could not open `place` (a path or an address): the notice
    // names it, so that the player can open it another way.
    void ShowPlace(const IPoint& point, const std::string& place);
    void Update(float dt);
    void Draw();
    // Something of the notice is on the screen.
    bool Visible() const;

    static constexpr float kShowTime = 3.0f;
    static constexpr float kPlaceShowTime = 8.0f;

private:
    std::unique_ptr<HintWindow> box;
    std::unique_ptr<TText> placeText;
};
