#include "program/SplashesWidget.h"

#include "controls/WideScreen.h"

#include "app/Application.h"
#include "core/File.h"
#include "core/Log.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>

int splashCount = 0;

namespace {

const float kHoldSeconds = 3.5f;
const float kFadeSeconds = 0.5f;

// A picture from the disk, uploaded at once without keeping its pixels.
Render::Texture* LoadPicture(const std::string& path)
{
    Render::Texture* texture = new Render::Texture(path, false, 1);
    texture->Upload(true);
    return texture;
}

} // namespace

SplashesWidget::SplashesWidget(const std::string& name, TiXmlElement*) : GUI::Widget(name)
{
    count = std::min(std::max(splashCount, 0), 3);
    for (int i = 0; i < count; ++i) {
        const std::string base = "../screenbranding/splash" + std::to_string(i + 1);
        splash[i].reset(LoadPicture(base + ".jpg"));
        if (DiskFileExists(base + "_left.jpg"))
            left[i].reset(LoadPicture(base + "_left.jpg"));
        if (DiskFileExists(base + "_right.jpg"))
            right[i].reset(LoadPicture(base + "_right.jpg"));
    }
    index = count == 0 ? kNoSplashLeft : 0;
}

SplashesWidget::~SplashesWidget() = default;

float SplashesWidget::PhaseSeconds(int pictures)
{
    // The first picture fades in while its hold runs; each is held from the
    // start of the fade before it; the last fades out and the black fades in.
    const int n = std::min(std::max(pictures, 0), 3);
    return n == 0 ? kFadeSeconds : n * kHoldSeconds + 2.0f * kFadeSeconds;
}

bool SplashesWidget::HasSidePictures(int i) const
{
    return i >= 0 && i < 3 && left[i] && right[i];
}

void SplashesWidget::StartFadeOut()
{
    holdTime = 0.0f;
    active = true;
    fadingOut = true;
    progress = 0.0f;
}

void SplashesWidget::SkipToNext()
{
    appLog.WriteBlack("Splash " + std::to_string(index + 1) + " skipped");
    ++index;
    if (index == count)
        index = kNoSplashLeft;
    // The next picture fades in at once, and is held as long as after a
    // fade-out of its own.
    holdTime = kFadeSeconds;
    active = true;
    fadingOut = false;
    fadingIn = true;
    progress = 0.0f;
}

bool SplashesWidget::MouseDown(const IPoint&)
{
    // A click skips the picture on the screen, whether it is held, fading
    // in or fading out; the closing black is not skipped.
    if (index >= 0 && index < count)
        SkipToNext();
    return true;
}

void SplashesWidget::Update(float dt)
{
    // Once finished the widget only waits for the splash phase to end.
    if (index == kFinished)
        return;
    if (active) {
        progress += dt / kFadeSeconds;
        if (progress >= 1.0f) {
            if (fadingIn) {
                active = fadingIn = fadingOut = false;
                progress = 0.0f;
                if (index == kNoSplashLeft)
                    index = kFinished;
            }
            if (fadingOut) {
                ++index;
                fadingOut = false;
                fadingIn = true;
                progress = 0.0f;
                if (index == count)
                    index = kNoSplashLeft;
            }
        }
    }
    holdTime += dt;
    if (holdTime > kHoldSeconds && !active && index != kFinished)
        StartFadeOut();
}

void SplashesWidget::Draw()
{
    if (index >= 0 && index < count && splash[index]) {
        const int width = renderDevice.GetScreenWidth();
        const int height = renderDevice.GetScreenHeight();
        const bool wide = IsWideScreen();
        Render::Texture& picture = *splash[index];
        BeginWideScreenDraw();
        picture.Draw(IPoint(0, 0));
        if (wide) {
            if (HasSidePictures(index)) {
                left[index]->Draw(IPoint(-kSideWidth, 0));
                right[index]->Draw(IPoint(width + kSideWidth - right[index]->imageWidth, 0));
            } else {
                // The splash's outer tenth, mirrored, on each side.
                picture.Bind(0, 0);
                DrawFloatRectUV(-kSideWidth, 0, kSideWidth, float(height), 0.1f, 0.0f, 0.0f, 1.0f);
                DrawFloatRectUV(float(width), 0, kSideWidth, float(height), 1.0f, 0.9f, 0.0f, 1.0f);
            }
        }
        const float p = std::min(std::max(progress, 0.0f), 1.0f);
        int alpha = 0;
        if (active)
            alpha = fadingOut ? int(255.0f * p) : int(255.0f - 255.0f * p);
        renderDevice.SetAlphaBlending(true);
        renderDevice.SetBlendMode(0);
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, alpha));
        DrawSizedRect(0, 0, float(width), float(height));
        if (wide) {
            DrawSizedRect(-kSideWidth, 0, kSideWidth, float(height));
            DrawSizedRect(float(width), 0, kSideWidth, float(height));
        }
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        EndWideScreenDraw();
    }
    if (index == kFinished && Core::application)
        Core::application->splashPhase = false;
}

void SplashesWidget::AcceptMessage(const Message& message)
{
    if (!message.is("Release"))
        return;
    for (int i = 0; i < 3; ++i)
        for (Render::Texture* texture : {splash[i].get(), left[i].get(), right[i].get()})
            if (texture)
                texture->Release();
}

GUI::Widget* CreateSplashesWidget(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<SplashesWidget>(element);
}
