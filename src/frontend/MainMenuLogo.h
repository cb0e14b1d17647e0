// The main menu's logo: one picture that fades in when the menu appears and
// out when it is left.
#pragma once

#include "core/Message.h"

namespace Render {
class Texture;
}

class MainMenuLogo
{
public:
    // Reads its picture "#MainMenuLogo" (none is drawn without it).
    void LoadSettings();
    // Fades in from nothing.
    void StartAppear();
    void Show();
    void Hide();
    void AcceptMessage(const Message& message);
    void MouseMove(const IPoint& point);
    void Update(float dt);
    void Draw();

    Render::Texture* picture = nullptr;
    float alpha = 0.0f;
    float target = 0.0f;
    float fadeSpeed = 2.0f;
};
