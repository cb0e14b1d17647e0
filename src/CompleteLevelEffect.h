#pragma once
// The sprites that fly over the board when a level is won. The board owns
// one for its whole life: it loads it once, resets it at every level load,
// starts it at the level's end, asks it to hide, and waits until it has
// finished.
//
// For now the effect holds its position and hide request only and has no
// sprites, so it counts as finished at once.

#include "core/Types.h"

#include <string>

class CompleteLevelEffect
{
public:
    CompleteLevelEffect() = default;

    void Load(const std::string& fileName, const IPoint& where);
    void SetPosition(const IPoint& where) { position = where; }
    // 1 starts the appearance, 3 asks for the hide.
    void Start(int kind);
    void Update(float dt);
    void Draw();
    bool IsFinished() const { return true; }
    void Reset();

    bool hideRequested = false;
    IPoint position;
};
