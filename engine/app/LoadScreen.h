// How loading reports its progress to the load screen the game shows.
#pragma once

namespace Core {

class LoadScreen
{
public:
    virtual ~LoadScreen() {}
    // A loading phase begins.
    virtual void Start() = 0;
    // One loading step was made (the application counts them).
    virtual void ShowProgress() = 0;
};

} // namespace Core
