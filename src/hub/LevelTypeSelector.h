// The developer's chooser of the next level's type. Until it is built it
// keeps its settings file and size, stays closed and takes no input.
#pragma once

#include "core/Message.h"

#include <string>

class LevelTypeSelector
{
public:
    void Load(const std::string& file, int width, int height);
    void AcceptMessage(const Message& message);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);

    std::string settingsFile;
    int width = 0;
    int height = 0;
};
