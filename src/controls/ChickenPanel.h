// A panel with two chickens on it, a fat one and a long one (layer type
// "ChickenPanel"). On a reset (and at construction) they drop onto it and the
// panel bounces; then each plays idle behaviours chosen at random, sometimes
// answering the other's look. A click ruffles a chicken; a pressed button
// of the layer, or a change of the sound settings, makes both look up.
#pragma once

#include "core/Spline.h"
#include "gui/Panel.h"

#include <memory>
#include <vector>

class TiXmlElement;

namespace Render {
class StreamingAnimation;
}

class ChickenPanel : public GUI::Panel
{
public:
    enum { kAnimations = 13, kBehaviours = 12 };
    enum { Fat = 0, Long = 1 };
    // Behaviours: 0 fall, 1 scratch, 2 go, 3 go left, 4 go right, 5 see,
    // 6 and 7 looks at the other, 8 up, 9 tousle, 10 stroke, 11 stand.
    enum { BehaviourFall = 0, BehaviourGoLeft = 3, BehaviourGoRight = 4, BehaviourSee = 5, BehaviourLookA = 6,
           BehaviourLookB = 7, BehaviourTousle = 9, BehaviourOut = 10, BehaviourStand = 11 };

    struct Chicken
    {
        std::shared_ptr<Render::StreamingAnimation> animations[kAnimations];
        int behaviour = 0;
        int step = 0;
        int queued = 0;
        float speed = 1.0f;
        IPoint offset = IPoint(0, 500);
        IPoint base;
        // The animation of the current step (null when its resource is missing).
        Render::StreamingAnimation* Current() const;
    };

    ChickenPanel(const std::string& name, TiXmlElement* element);
    ~ChickenPanel() override;

    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Reset() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    static const char* AnimationName(int chicken, int index);
    static const std::vector<int>& BehaviourSteps(int behaviour);

    // Starts a behaviour from its first step.
    void Start(int chicken, int behaviour);
    bool IsOnChicken(int chicken, const IPoint& point) const;

    Chicken chickens[2];
    float dropTime = 1.0f;
    float bounceTime = 0.0f;
    IPoint home;

private:
    void Advance(int chicken, float dt);
    void NextBehaviour(int chicken);

    SplinePath<float> dropCurve;
    SplinePath<float> bounceCurve;
};

GUI::Widget* CreateChickenPanel(TiXmlElement* element);
