// The trophy-room farmer's speech bubble: one phrase at a time in a framed
// bubble that grows in along a scale curve, with a talk sound, the
// farmer's mouth moving (his "head" bone's pictures) while the phrase is
// read, an optional bouncing arrow, and hiding after the reading time or
// on a click. It shows a phrase about a new trophy ("NewTrophy"), the
// first-visit monologue ("FirstVisit"; at its end "OnHideTrophyBubble"
// goes to the widget "TrophyRoom" of the layer "TrophyRoom") and the hint
// at the back button ("ShowTutorialBack").
//
// The "Bubble" element of the room's settings:
//   <Bubble x y move_scale time_start first_text>
//     <back_button_text textID=".."><Arrow x y direction size/></back_button_text>
//     <spline_size value=".."/>..
//     <phrases><text textID=".."/>..</phrases>
//     <monolog><text textID=".."><Arrow .../></text>..</monolog>
//   </Bubble>
// Arrow directions: "left", "right", "up", "up-left", "up-right",
// "down-left", "down-right" (anything else points down).
#pragma once

#include "core/Spline.h"
#include "core/Types.h"

#include <string>
#include <vector>

class Message;
class TText;
class TiXmlElement;
class TrophyRoomFermer;

namespace Render {
class Texture;
}

struct TrophyRoomArrow {
    TrophyRoomArrow() = default;
    explicit TrophyRoomArrow(const TiXmlElement* element);
    // The turn of a direction name in degrees.
    static float DirectionAngle(const std::string& direction);
    void Draw() const;

    bool hidden = true;
    float time = 0.0f;
    IPoint position;
    std::string direction;
    float size = 0.0f;
};

struct TrophyRoomPhrase {
    TrophyRoomPhrase() = default;
    explicit TrophyRoomPhrase(const TiXmlElement* element);

    TText* text = nullptr; // the text table's
    std::string textId;
    TrophyRoomArrow arrow;
};

class TrophyRoomBubble
{
public:
    TrophyRoomBubble();

    void Load(const TiXmlElement* element, TrophyRoomFermer* farmer);
    void LoadTextures();
    void Update(float dt);
    void Draw(const FPoint& at);
    bool MouseDown(const IPoint& point);
    void AcceptMessage(const Message& message);
    bool IsIdle() const { return state == 0; }
    // The nine-piece frame around w × h with the bound texture.
    void DrawFrame(int w, int h);

    TrophyRoomFermer* farmer = nullptr;
    int mode = 0;
    int firstText = 0;
    float time = 0.0f;
    float startDelay = 0.0f;
    float hideTime = 0.0f;
    float mouthSpeed = 0.1f;
    float mouthPhase = 1.2f;
    float talkTime = -1.0f;
    float mouthAmplitude = 2.5f;
    int mouthFrame = 0;
    int phraseIndex = 0;
    TrophyRoomPhrase* current = nullptr;
    std::vector<TrophyRoomPhrase> phrases;
    std::vector<TrophyRoomPhrase> monologue;
    TrophyRoomPhrase backPhrase;
    SplinePath<float> scaleCurve;
    int state = 0;
    float appear = 0.0f;
    float appearSpeed = 1.0f;
    bool talkSoundPlayed = false;
    Render::Texture* frame = nullptr;
    Render::Texture* innerFrame = nullptr;
    Render::Texture* tail = nullptr;
    FPoint position{200.0f, 300.0f};

private:
    void SendHead(const std::string& texture);
    void Tell(const Message& message);
    // The reading time of the phrase plus the time to grow in.
    float ShowTime(const TrophyRoomPhrase& phrase) const;
};

// The picture "#ARROW" that every bubble shares.
extern Render::Texture* TrophyArrowTexture;
