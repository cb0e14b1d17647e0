// What the story displays of the hub (the letter, the newspaper, the quest
// photo) share: messages handed straight to the hub or the ranch, and the
// freeze of the ranch's characters while a display is shown.
#pragma once

#include "core/Types.h"

#include <string>

class Message;
class TiXmlElement;
class TText;

namespace Render {
class Texture;
}

// Hands the message at once to the widget of that name in the layer of that
// name; nothing when either is missing.
void SendToLayerWidget(const std::string& layer, const std::string& widget, const Message& message);
// The hub is the widget "Shop" of the layer "Shop".
void SendToHubWidget(const Message& message);
// The ranch is the widget "Garden" of the layer "Garden".
void SendToRanchWidget(const Message& message);

// The freeze a display holds on the ranch's characters: taken once, lifted
// only by the display that took it (a switched-off display gives it back).
class RanchFreeze
{
public:
    void Take();
    void Lift();
    bool IsHeld() const { return held; }

private:
    bool held = false;
};

// A time scale read from the settings: one that is not positive and finite
// reads 1.0 (so an animation of 1 / scale seconds always ends).
float SaneTimeScale(float value);

// ---- reading the displays' settings ------------------------------------------------
// An assertion report with the hub as its source.
void ReportStoryError(const std::string& text);
// Attributes of an element (null: the fallback); numbers that do not read,
// or are not finite, give the fallback.
int StoryInt(TiXmlElement* element, const char* name, int fallback);
float StoryFloat(TiXmlElement* element, const char* name, float fallback);
std::string StoryText(TiXmlElement* element, const char* name);
// "x" and "y", 0 where absent.
IPoint StoryPoint(TiXmlElement* element);
// The texture of that name with bilinear filtering; null for "" or unknown.
Render::Texture* StoryPicture(const std::string& name);
// The text of that id in the text table; empty when it is not there.
TText StoryTextById(const std::string& id);
// The global value "DevMode".
bool StoryDevMode();
