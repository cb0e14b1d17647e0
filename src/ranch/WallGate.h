// The ranch gate: it opens by itself when a person of the ranch comes near
// and closes once they have all gone; bought, it drops into place and
// closes behind the buyer.
#pragma once

#include "ranch/GardenObjects.h"

#include <memory>

namespace Render {
class StreamingAnimation;
}

class WallGate : public GardenObject
{
public:
    enum State { Closed = 0, Opening = 1, Open = 2, Closing = 3 };

    WallGate(const GardenXmlNode* element, const std::string& name);
    ~WallGate() override;

    void Draw() override;
    void DrawHighlighted() override;
    void DrawAura(float time) override;
    void DrawBlinking() override;
    void Update(float dt) override;
    void UpdateHighlight(float dt) override;
    void MouseMove(const IPoint& point) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // Whether a person standing at the point opens the gate, and whether one
    // there keeps it from closing.
    static bool AtGate(const FPoint& point);
    static bool NearGate(const FPoint& point);

    int gateState = Closed;
    std::shared_ptr<Render::StreamingAnimation> animation;
    float alphaAura = 1.0f;
    float blinkTime = 0.0f;
    EffectsContainer effects;

private:
    // The places of the ranch's persons that exist.
    static std::vector<FPoint> PersonPlaces();
    void StartOpening();
    void StartClosing();
    // Advances the opening or closing; at its end the gate stands open or
    // closed.
    void AdvanceSwing(float dt);
    void DrawFrameAt(float dx, float dy) const;
};

GardenObject* CreateWallGate(const GardenXmlNode* element, const std::string& name);
