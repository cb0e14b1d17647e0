/*
 * Drives the loading bar through three states. In Loading, Update eases fraction towards the share
 * of the expected steps counted so far; "Loaded" switches to Filling, which runs it to 1 at
 * speedMax; Full then starts the sign's flight. The same fraction grows the meadow. lastSteps
 * stands still once Loading ends, and the destructor stores it for the next start if "Full" was
 * reported.
 */
#include "frontend/LSProgress.h"

#include "base/GameInfo.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/Message.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

const LSNode* BarOf(const LSNode* progress)
{
    return LSXml::RequiredChild(progress, "Bar");
}

Render::Texture* TextureOf(const LSNode* bar, const char* name)
{
    const LSNode* child = LSXml::RequiredChild(bar, name);
    return child ? LSXml::Texture(child, "ID") : nullptr;
}

FPoint PointOf(const LSNode* bar, const char* name)
{
    return FPoint(LSXml::Point(LSXml::RequiredChild(bar, name)));
}

void DrawAt(Render::Texture* texture, const FPoint& at)
{
    if (texture)
        texture->DrawAtF(at);
}

// The key's code as the message carries it: decimal text.
int KeyCode(const Message& message)
{
    return static_cast<int>(std::strtol(message.getData().c_str(), nullptr, 10));
}

} // namespace

int (*LSProgress::stepSource)() = &LSProgress::ApplicationSteps;

int LSProgress::ApplicationSteps()
{
    return Core::application ? Core::application->loadingSteps.load() : 0;
}

std::string LSProgress::StepsKey()
{
    // Screensaver mode is asked first and so wins over premium.
    if (gameInfo.IsScreenSaver())
        return "amountSSResources";
    if (gameInfo.PremiumMode())
        return "amountResourcesPremium";
    return "amountResources";
}

int LSProgress::ExpectedSteps(const std::string& key, int absent)
{
    // A total of 0 or less would stop the bar or divide by nothing.
    const int stored = gameInfo.getGlobalInt(key, absent);
    return stored > 0 ? stored : absent;
}

LSProgress::LSProgress(const LSNode* progress) : LSObject(-500.0f), sign(BarOf(progress))
{
    const LSNode* bar = BarOf(progress);
    barTexture = TextureOf(bar, "TexBar");
    bar2Texture = TextureOf(bar, "TexBar2");
    grassTexture = TextureOf(bar, "TexGrass");
    barPos = PointOf(bar, "PosBar");
    bar2Pos = PointOf(bar, "PosBar2");
    grassPos = PointOf(bar, "PosGrass");
    speedMax = LSXml::Float(progress, "speedMax");
    expectedSteps = ExpectedSteps(StepsKey(), kDefaultSteps);
    lastSteps = stepSource();
}

LSProgress::~LSProgress()
{
    // A load not reported as "Full" leaves the stored total alone, and so does a count of 0.
    if (learn && lastSteps >= 1)
        gameInfo.setGlobalInt(StepsKey(), lastSteps);
}

void LSProgress::Update(float dt)
{
    if (state == Loading) {
        lastSteps = stepSource();
        // The bar approaches its share of the steps the last start took; a
        // start that takes more may fill it while it still loads (the click
        // is taken only once loading has ended).
        const float target =
            std::max(0.0f, static_cast<float>(lastSteps) / static_cast<float>(expectedSteps) * kLoadingShare);
        // The bar does not move back while loading. With 3000 of 6000 steps the target is 0.465;
        // from 0.265, a dt of 0.1 adds 0.2 * 0.2 * 0.1 = 0.004.
        if (fraction < target)
            fraction += (target - fraction) * 0.2f * dt;
        fraction = std::min(fraction, 1.0f);
    } else if (state == Filling) {
        // Reaching 1 and turning Full take two updates, so the sign leaves one update after the
        // bar has filled.
        if (fraction < 1.0f) {
            fraction = std::min(1.0f, fraction + speedMax * dt);
        } else {
            fraction = 1.0f;
            state = Full;
            sign.StartFlight();
        }
    }
    sign.Update(dt);
    meadow.Update(fraction, dt);
}

void LSProgress::Draw()
{
    // The order is the depth: the meadow lies over the first bar picture and under the second,
    // with the sign on top.
    DrawAt(barTexture, barPos);
    meadow.Draw(fraction);
    DrawAt(bar2Texture, bar2Pos);
    DrawAt(grassTexture, grassPos);
    sign.Draw();
}

void LSProgress::AcceptMessage(const Message& message)
{
    if (message.is("Loaded")) {
        state = Filling;
        if (message.getData() == "Full")
            learn = true;
    } else if (message.is("TestMode")) {
        state = Filling;
    } else if (message.is("KeyPress")) {
        if (gameInfo.IsScreenSaver()) {
            appLog.LogError("Garden key press");
            Core::messageManager.putMessage(Message("CloseWindow"));
            return;
        }
        if (!gameInfo.getGlobalBool("DevMode", false))
            return;
        // The data holds the character code, so "114" is 'r' and "102" is 'f'.
        const int key = KeyCode(message);
        if (key == 'r') {
            sign.Restart();
            meadow = Meadow();
            fraction = 0.0f;
            // The counter itself is not set back, so the bar climbs from 0 towards the steps
            // already counted.
            lastSteps = stepSource();
            expectedSteps = ExpectedSteps("amountResources", kRestartSteps);
            // Withdraws an earlier "Full", so that the destructor does not store the count of this
            // replay.
            learn = false;
            state = Loading;
        } else if (key == 'f') {
            state = Filling;
        }
    }
}
