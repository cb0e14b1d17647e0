// The windmill: drops from above when bought, squashes on landing and springs
// back; afterwards its sails turn with a wandering speed, stand still now and
// then when the wind drops, and spin up for a moment on a gust.
#pragma once

#include "ranch/GardenObjects.h"

#include <memory>

class GridMesh;
namespace Render {
class StreamingAnimation;
}

class RanchWindmill : public GardenObjectWithEffect
{
public:
    enum SailState { Anim1 = 0, Anim2 = 1, From2To1 = 2, From1To2 = 3 };

    RanchWindmill(const GardenXmlNode* element, const std::string& name);
    ~RanchWindmill() override;

    void Draw() override;
    void DrawHighlighted() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // The animation of the sail state; null when it is missing.
    Render::StreamingAnimation* CurrentSails() const;

    std::shared_ptr<Render::StreamingAnimation> from1To2, from2To1, anim1, anim2;
    int sailState = Anim2;
    IPoint posAnim;
    float windFactor = 1.0f;
    float speed = 1.0f;
    float targetSpeed = 1.0f;
    float calmTimer = 0.0f;
    bool windDropping = false;
    bool gust = false;
    bool held = false;
    float clock = 0.0f;
    bool buildSoundPlayed = false;

private:
    void UpdateSails(float dt);
    void SailStep(Render::StreamingAnimation* sails, float d);
    void DrawSails() const;

    // Made at the first draw of a landing, when the GL context exists.
    std::unique_ptr<GridMesh> mesh;
};

GardenObject* CreateRanchWindmill(const GardenXmlNode* element, const std::string& name);
