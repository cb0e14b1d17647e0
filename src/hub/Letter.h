// A story's letter. No letter is ever brought yet: it stays in state 0 (no
// letter), is never open and takes no clicks.
#pragma once

#include "core/Types.h"

#include <string>

class Letter
{
public:
    void LoadSettings();
    void Update(float dt);
    // Drawn shifted by the offset while closed.
    void Draw(const FPoint& offset);
    void MouseMove(const IPoint& point);
    // True when a click on the letter starts it.
    bool StartFromPoint(const IPoint& point);
    void MouseUp(const IPoint& point);
    void SetState(int value) { state = value; }
    // Brings the named letter after the delay.
    void Start(const std::string& letterName, float delay);
    // Open from state 4 up.
    bool IsOpen() const { return state > 3; }

    int state = 0;
    std::string name;
    float startDelay = 0.0f;
};
