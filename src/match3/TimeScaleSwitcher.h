#pragma once
// A developer's speed switch that a game screen embeds: Scroll Lock and Pause
// step through a fixed list of factors, and the owner multiplies its own
// time step by the chosen one.

#include <string>

class TimeScaleSwitcher
{
public:
    // Key codes as "KeyPress" carries them: negated virtual-key codes.
    static constexpr int kScrollLockKey = -145;
    static constexpr int kPauseKey = -19;

    void OnKey(int code);
    float GetScale() const;
    // Prints "time scale " and the factor near the top-right corner while it
    // is not the first entry.
    void Draw() const;

    int GetIndex() const { return index; }
    const std::string& GetText() const;

private:
    int index = 0;
};
