#pragma once
// A textured panel with a chicken that drops onto it from above, runs a short
// scripted turn (stand, look, look, stand, jump) and then idles with randomly
// chosen animations. It answers hovering and clicks on the bird and a few
// messages ("Reset" drops it again, "Out" makes it jump, the sound and music
// switches make it look). The statistics screen is built on it.

#include "core/Spline.h"
#include "core/Types.h"
#include "gui/Panel.h"

#include <map>
#include <memory>
#include <string>

class TiXmlElement;

namespace Render {
class StreamingAnimation;
}

class StatChickenPanel : public GUI::Panel
{
public:
    StatChickenPanel(const std::string& name, TiXmlElement* element);
    ~StatChickenPanel() override;

    // Takes a mirrored copy of each of the bird's animations, builds the drop
    // curve and drops the bird.
    void LoadAnimations();

    // Drops the bird onto the panel again.
    void Reset() override;
    void Update(float dt) override;
    void Draw() override;
    // A click on the bird ruffles it; the click is never taken (false).
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;

    // Where the bird stands on the panel: lower on bonus levels.
    static IPoint BasePoint();
    // The bird's animation by short name ("Fall", "Look"...), or null.
    Render::StreamingAnimation* Animation(const std::string& shortName) const;

    std::map<std::string, std::shared_ptr<Render::StreamingAnimation>> chickenAnimations;
    std::string currentAnimation;
    std::string queuedAnimation;
    int introSteps = 0;
    IPoint chickenOffset{0, 500};
    IPoint chickenBase;
    float fallTimer = 1.0f;
    float animationSpeed = 1.0f;
    Spline dropCurve;

protected:
    // The bird is under the point (less than 30 from its middle).
    bool OnChicken(const IPoint& point) const;

private:
    // `name` becomes current and plays from its first frame.
    void StartAnimation(const std::string& name);
};

GUI::Widget* CreateStatChickenPanel(TiXmlElement* element);
