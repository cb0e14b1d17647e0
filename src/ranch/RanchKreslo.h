// The rocking chair and the darts board. The chair is a frame animation
// whose frame follows a damped rocking angle: a sideways stroke across the
// seat rocks it, a hit jolts it, and it is not drawn while somebody sits in
// it. The board grows out of its centre when bought and is crossed by a
// glint.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Spline.h"

#include <memory>

namespace Render {
class StreamingAnimation;
}

class RanchKreslo : public GardenObject
{
public:
    RanchKreslo(const GardenXmlNode* element, const std::string& name);
    ~RanchKreslo() override;

    void Draw() override;
    void DrawHighlighted() override {}
    void DrawAura(float) override {}
    void DrawOverlay() override {}
    void DrawBlinking() override;
    void Update(float dt) override;
    // The countdown of the textured objects: a bought chair shows at once
    // when its pause is over.
    void UpdateHighlight(float dt) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    // "SitChair", "StandChair", "AddBroken"; nothing goes on to children.
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // The frame shown for the current angle.
    int FrameForAngle() const;

    std::string texID;
    std::shared_ptr<Render::StreamingAnimation> animation;
    // Degrees; 10 x the speed per second.
    float angle = 0.0f;
    float speed = 0.0f;
    IPoint lastMouse = IPoint(-1, -1);
    int frames = 0;
    // 0 free, 2 somebody sits in it.
    int seatState = 0;

private:
    void DrawFrame();
};

class RanchDarts : public GardenStaticTexture
{
public:
    RanchDarts(const GardenXmlNode* element, const std::string& name);

    void DrawHighlighted() override;
    void UpdateHighlight(float dt) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // Whether the build's jingle has been started (a board loaded from the
    // ranch has it).
    bool jinglePlayed = true;
    SplinePath<float> scaleCurve;
};

GardenObject* CreateRanchKreslo(const GardenXmlNode* element, const std::string& name);
GardenObject* CreateRanchDarts(const GardenXmlNode* element, const std::string& name);
