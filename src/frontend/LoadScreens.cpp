/*
 * Paces a loading bar by the length of the previous loading and counts resource uploads. The
 * constructor reads how many frames the last run drew, ShowProgress draws against that number, and
 * the destructor stores the new number for the next run. The upload counters stand apart and share
 * no state with the bar.
 */
#include "frontend/LoadScreens.h"

#include "base/GameInfo.h"

#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"

std::atomic<bool> loadScreenDrawing{false};

namespace {

// Calls since the last drawn frame, shared by every load screen.
std::atomic<int> progressCalls{0};

} // namespace

LoadScreen::LoadScreen()
    : counterName(gameInfo.IsScreenSaver() ? "loadScreenCallsSS" : "loadScreenCalls")
{
    expectedSteps = gameInfo.getGlobalInt(counterName, kDefaultSteps);
    if (expectedSteps <= 0)
        expectedSteps = kDefaultSteps;
}

LoadScreen::~LoadScreen()
{
    // A run that drew no frame stores 0, which the next constructor replaces with the default.
    gameInfo.setGlobalInt(counterName, stepCount);
}

void LoadScreen::Start()
{
}

void LoadScreen::ShowProgress()
{
    if (!loadScreenDrawing)
        return;
    // Drawing needs the main thread's GL context; a script loading on
    // another thread (the preload) only moves on.
    if (!Render::UploadQueue::OnMainThread())
        return;
    if (++progressCalls <= 2)
        return;
    progressCalls = 0;

    // With 500 frames expected and 125 drawn the bar is 256 wide; dividing as floats keeps the
    // share from being cut to 0.
    const int width = int(float(stepCount) / float(expectedSteps) * 1024.0f);
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(100, 200, 70, 255));
    DrawIRect(IRect(0, 50, width, 20));
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.Present();
    ++stepCount;
}

void RanchResourceFactory::UploadTexture(Render::Texture* texture)
{
    ++count;
    ResourceFactory::UploadTexture(texture);
}

void RanchResourceFactory::UploadAnimation(Render::Animation* animation)
{
    ++count;
    ResourceFactory::UploadAnimation(animation);
}

void RanchResourceFactory::UploadStreamingAnimation(Render::StreamingAnimation* animation)
{
    ++count;
    ResourceFactory::UploadStreamingAnimation(animation);
}
