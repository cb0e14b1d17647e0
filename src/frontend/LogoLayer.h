// One picture layer of the main-menu logo: its place inside the logo, its
// drawing-order key (a larger bound is drawn further back), its state and
// its fade-in after a pause. The leaves, the pumpkin, the title and the bees
// derive from it; the logo drives every layer through the virtual operations
// below and the single command "SetState" ("State_NoDraw", "State_Appear",
// "State_Normal").
#pragma once

#include "frontend/LogoXml.h"

class MainMenuLogo;
class Message;

namespace Render {
class Texture;
}

class LogoLayer
{
public:
    enum State { NoDraw, Appear, Normal };

    explicit LogoLayer(MainMenuLogo* owner);
    // Layers are held through shared pointers made with their own types.
    virtual ~LogoLayer() = default;

    virtual void DrawNormal();
    virtual void DrawAppear();
    virtual void UpdateAppear(float dt);
    virtual void UpdateNormal(float dt);
    virtual void DrawTexture();
    // "x", "y", "bound", "pause", "appearTime", "textureId".
    virtual void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps);
    virtual void Draw();
    virtual void Update(float dt);
    virtual void AcceptMessage(const Message& message);

    // The fade-in alpha of the appearing layer: 1 when appearTime is not
    // above 0.
    float AppearAlpha() const;

    int x = 0;
    int y = 0;
    int bound = 0;
    State state = NoDraw;
    float timer = 0.0f;
    float appearTime = 0.0f;
    float pauseCountdown = 0.0f;
    float pause = 0.0f;
    Render::Texture* texture = nullptr;
    MainMenuLogo* owner = nullptr;
};
