// The cartoon bees of the main-menu logo and of the credits cards. The
// body (`MyBeeBody`: the bee "MyBee" and the bee with hanging legs
// "BeeLegs", each drawn plain and mirrored by the facing blend) and the eyes
// (`MyBeeEyes`: whites, pupils and four lids) keep the shared bee parts'
// timing and draw with the logo's own pictures. `LogoBee` flies its path
// once when the logo appears, keeping level while the logo swings in and
// looking at the logo's origin; `LogoBee2` first stares with a zooming eye
// picture, then flies.
#pragma once

#include "core/Spline.h"
#include "fauna/BeeParts.h"
#include "frontend/LogoLayer.h"

#include <memory>

namespace Render {
class Animation;
}

class MyBeeBody : public BeeBody
{
public:
    // Takes its own copies of "MyBee" and "BeeLegs", looping.
    MyBeeBody();

    void Draw() override;
    void LoadTextures() override;
    // The shared body's step, and both animations advanced.
    void Update(float dt, float oldX, float newX);

    std::shared_ptr<Render::Animation> bee;
    std::shared_ptr<Render::Animation> beeLegs;
};

class MyBeeEyes : public BeeEye
{
public:
    // Looks its six pictures up.
    MyBeeEyes();

    void DrawEye() override;
    void DrawLids() override;
    // "#MyBeeEyes", "#MyBeePupil" and the four "#MyBeeVeko..." lids.
    void LoadTextures() override;
    void Draw(float facing) override;

    // The lid value the lids are revealed to: 1.05 × closure within [0, 1].
    float LidReveal() const;
};

class LogoBee : public LogoLayer
{
public:
    explicit LogoBee(MainMenuLogo* owner);

    void DrawNormal() override;
    void DrawAppear() override;
    void UpdateAppear(float dt) override;
    void DrawTexture() override;
    // The layer's attributes, "splineTime" and the path "Spline"/"key".
    void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps) override;
    void AcceptMessage(const Message& message) override;
    // The body's and eyes' own animation, every frame the logo is shown.
    virtual void UpdateBee(float dt);

    // Where on its path the bee is: the end when splineTime is not above 0.
    FPoint PathPoint() const;

    SplinePath<FPoint> path;
    float flightTimer = 0.0f;
    float splineTime = 0.0f;
    MyBeeBody body;
    MyBeeEyes eyes;
};

class LogoBee2 : public LogoBee
{
public:
    enum Phase { Idle, EyeZoom, Flight };

    explicit LogoBee2(MainMenuLogo* owner);

    void DrawAppear() override;
    void UpdateAppear(float dt) override;
    void DrawTexture() override;
    // The bee's reading, "scaleTime", "EyeSpline"/"key" and "ScaledEyePos".
    void LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps) override;
    void AcceptMessage(const Message& message) override;
    void UpdateBee(float dt) override;

    // The zoomed eye is drawn now.
    bool ShowsZoomedEye() const { return phase == EyeZoom && started; }

    Phase phase = Idle;
    bool started = false;
    HermitePath eyeZoom;
    IPoint zoomedEyePos;
    float scaleTime = 0.0f;
    Render::Texture* zoomedEye = nullptr;
};
