// The progress bar of the animated load screen: a meadow that grows as the
// game loads, with the loading sign the bees carry off once the bar is
// full. It counts the application's loading steps against the number the
// last start of the same edition and mode needed, fills to the end at a
// fixed speed once the scripts report "Loaded", and learns the real number
// for the next start.
//
// Read from the "Progress" element of LoadScreen_Objects.xml: "speedMax"
// (the fill speed, fractions a second) and the child "Bar" with the
// pictures "TexBar", "TexBar2", "TexGrass" (by "ID"), their places
// "PosBar", "PosBar2", "PosGrass" ("x", "y") and the loading sign's
// children.
#pragma once

#include "frontend/LSObject.h"
#include "frontend/LoadingSign.h"
#include "frontend/Meadow.h"

#include <string>

class LSProgress : public LSObject
{
public:
    enum { Loading = 0, Filling = 1, Full = 2 };
    static constexpr int kDefaultSteps = 6000;
    static constexpr int kRestartSteps = 5000;
    // The bar stops short of the end until loading has ended.
    static constexpr float kLoadingShare = 0.93f;

    explicit LSProgress(const LSNode* progress);
    // Stores the steps counted when loading ended with "Full".
    ~LSProgress() override;

    void Update(float dt) override;
    void Draw() override;
    // "Loaded" ("Full": learn the count), "TestMode", and the keys
    // ("KeyPress"): in screensaver mode any key closes the game; with
    // "DevMode" 'r' starts again and 'f' fills.
    void AcceptMessage(const Message& message) override;

    bool IsFull() const { return state == Full; }

    // The global value holding the steps of a start in this mode.
    static std::string StepsKey();
    // The stored steps of the key, or the default when missing or not
    // above 0.
    static int ExpectedSteps(const std::string& key, int absent);
    // The loading steps counted so far; the application's counter unless
    // tests set another source.
    static int (*stepSource)();
    static int ApplicationSteps();

    Render::Texture* barTexture = nullptr;
    Render::Texture* bar2Texture = nullptr;
    Render::Texture* grassTexture = nullptr;
    FPoint barPos;
    FPoint bar2Pos;
    FPoint grassPos;
    LoadingSign sign;
    Meadow meadow;
    // 0..1.
    float fraction = 0.0f;
    int lastSteps = 0;
    int expectedSteps = kDefaultSteps;
    float speedMax = 0.0f;
    bool learn = false;
    int state = Loading;
};
