// The hub's panel of the ranch hidden-object search. No level runs yet: it
// takes the messages it is given and shows nothing.
#pragma once

#include "core/Message.h"

#include <string>

class RanchISpyPanel
{
public:
    void LoadSettings();
    void AcceptMessage(const Message& message);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    // The level being searched; empty while none runs.
    const std::string& GetLevelName() const { return levelName; }

    std::string levelName;
};
