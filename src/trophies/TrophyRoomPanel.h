// The trophy room's description panel: filled with a trophy's description
// texts and pushed in ("PUSH") when the player clicks a trophy on its
// shelf; it dims the screen, zooms and fades in, shows the texts and an OK
// button ("TropyPanelOkButton", active only after "ActivatePanel"), and
// fades out on "POP". "SHOW" and "HIDE" jump to shown or hidden.
//
// The "TrophyPanel" element (under "Interface" in the room's settings):
//   <TrophyPanel><texture textureId/><position x y/><text x y/>
//     <Ok_button><position x y/><texture normal active pressed/></Ok_button>
//   </TrophyPanel>
#pragma once

#include "core/Types.h"
#include "trophies/TrophyLayer.h"

#include <map>
#include <memory>
#include <string>

class HandButtonSimple;
class Message;
class TiXmlElement;

namespace GUI {
class Widget;
}
namespace Render {
class Texture;
}

class TrophyRoomPanel
{
public:
    enum State { Appearing = 0, Disappearing = 1, Shown = 2, Hidden = 3 };

    TrophyRoomPanel();
    ~TrophyRoomPanel();
    TrophyRoomPanel(const TrophyRoomPanel&) = delete;
    TrophyRoomPanel& operator=(const TrophyRoomPanel&) = delete;

    void Load(const TiXmlElement* element, GUI::Widget* room);
    void AcceptMessage(const Message& message);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    void SetDelay(float seconds) { delay = seconds; }
    void HideNow();
    bool IsShown() const { return state != Hidden; }
    void ClearDescriptions() { descriptions.clear(); }
    void AddDescription(const TrophyDescText& text) { descriptions[text.textId] = text; }

    int state = Hidden;
    IPoint position;
    Render::Texture* picture = nullptr;
    std::unique_ptr<HandButtonSimple> okButton;
    IPoint textOffset;
    std::map<std::string, TrophyDescText> descriptions;
    float progress = 0.0f;
    float delay = 0.0f;
    bool buttonActive = false;

private:
    IPoint Relative(const IPoint& point) const { return IPoint(point.x - position.x, point.y - position.y); }
};
