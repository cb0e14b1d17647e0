#include "frontend/MainMenuLogo.h"

#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <algorithm>

void MainMenuLogo::LoadSettings()
{
    picture = Core::resourceManager.GetTexture("#MainMenuLogo", true);
}

void MainMenuLogo::StartAppear()
{
    alpha = 0.0f;
    target = 1.0f;
}

void MainMenuLogo::Show()
{
    target = 1.0f;
}

void MainMenuLogo::Hide()
{
    target = 0.0f;
}

void MainMenuLogo::AcceptMessage(const Message&) {}

void MainMenuLogo::MouseMove(const IPoint&) {}

void MainMenuLogo::Update(float dt)
{
    if (alpha < target)
        alpha = std::min(target, alpha + fadeSpeed * dt);
    else if (alpha > target)
        alpha = std::max(target, alpha - fadeSpeed * dt);
}

void MainMenuLogo::Draw()
{
    if (!picture || alpha <= 0.0f)
        return;
    PushAlpha(alpha);
    picture->Draw(IPoint(512 - picture->imageWidth / 2, 768 - picture->imageHeight - 20));
    PopAlpha();
}
