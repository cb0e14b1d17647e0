/*
 * Runs the state machine that logo layers share: Draw and Update dispatch on state, and
 * AcceptMessage moves it from one state to another. An appearing layer first waits out
 * pauseCountdown, then counts timer up to appearTime, which AppearAlpha turns into the fade, and
 * at the end sends itself State_Normal. That message goes through the virtual AcceptMessage, so
 * derived layers can reset their own fields at the same moment.
 */
#include "frontend/LogoLayer.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

LogoLayer::LogoLayer(MainMenuLogo* owner) : owner(owner) {}

float LogoLayer::AppearAlpha() const
{
    if (appearTime <= 0.0f)
        return 1.0f;
    return Math::Lerp(0.0f, 1.0f, timer / appearTime);
}

void LogoLayer::DrawNormal()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(x), float(y), 0.0f));
    DrawTexture();
    renderDevice.PopMatrix();
}

void LogoLayer::DrawAppear()
{
    if (pauseCountdown > 0.0f)
        return;
    PushAlpha(AppearAlpha());
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(x), float(y), 0.0f));
    DrawTexture();
    renderDevice.PopMatrix();
    PopAlpha();
}

void LogoLayer::UpdateAppear(float dt)
{
    pauseCountdown -= dt;
    if (pauseCountdown > 0.0f)
        return;
    // The frame that ends the pause adds its whole dt: with 0.1 of pause left and a dt of 0.3, the
    // timer gains 0.3, not 0.2.
    timer += dt;
    if (timer >= appearTime) {
        pauseCountdown = pause;
        AcceptMessage(Message("SetState", "State_Normal"));
    }
}

void LogoLayer::UpdateNormal(float dt) { timer += dt; }

void LogoLayer::DrawTexture()
{
    if (texture)
        texture->Draw(IPoint(0, 0));
}

void LogoLayer::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    x = LogoXmlInt(element, "x", gaps);
    y = LogoXmlInt(element, "y", gaps);
    bound = LogoXmlInt(element, "bound", gaps);
    // A freshly loaded layer stays hidden until a SetState message arrives, even if it was showing
    // before.
    state = NoDraw;
    pause = LogoXmlFloat(element, "pause", gaps);
    pauseCountdown = pause;
    appearTime = LogoXmlFloat(element, "appearTime", gaps);
    timer = 0.0f;
    const std::string id = LogoXmlText(element, "textureId", gaps);
    texture = id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

void LogoLayer::Draw()
{
    if (state == Appear)
        DrawAppear();
    else if (state == Normal)
        DrawNormal();
}

void LogoLayer::Update(float dt)
{
    if (state == Appear)
        UpdateAppear(dt);
    else if (state == Normal)
        UpdateNormal(dt);
}

void LogoLayer::AcceptMessage(const Message& message)
{
    if (!message.is("SetState"))
        return;
    const std::string data = message.getData();
    if (data == "State_NoDraw") {
        state = NoDraw;
    } else if (data == "State_Appear") {
        state = Appear;
        timer = 0.0f;
        pauseCountdown = pause;
    } else if (data == "State_Normal") {
        state = Normal;
        timer = 0.0f;
    }
}
