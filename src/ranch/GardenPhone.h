// The telephone on the ranch: a body with a separate handset. It fades out
// and in on command, rings (a sound, a particle effect above everything and
// a shaking handset) for a second at a time until it is answered, and takes
// a click on a small area at its foot.
#pragma once

#include "ranch/GardenObjects.h"

class ParticleEffect;

class GardenPhone : public GardenStaticTexture
{
public:
    GardenPhone(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void DrawHighlighted() override;
    void DrawOverlay() override;
    void DrawBlinking() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void MouseMove(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    bool disappearing = false;
    // Seconds before the fade or the ringing go on.
    float phoneTimer = 0.0f;
    float visibility = 1.0f;
    bool ringing = false;
    float ringTime = 0.0f;
    bool ringStarted = false;
    Render::Texture* bodyTexture = nullptr;

private:
    // The body at the origin and the handset on it, still.
    void DrawStill() const;
};

GardenObject* CreateGardenPhone(const GardenXmlNode* element, const std::string& name);
