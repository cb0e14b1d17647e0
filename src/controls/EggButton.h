// A button shaped like an egg (layer type "EggButton"): the engine's smooth
// button that wobbles and tilts while the pointer is over it and now and then
// makes a small hop. Its states, messages and sounds are the button's.
#pragma once

#include "gui/SmoothButton.h"

class TiXmlElement;

class EggButton : public GUI::SmoothButton
{
public:
    // An optional child "quake" gives "frequency" (30) and "angle" (0.1°);
    // an attribute it lacks keeps its default.
    EggButton(const std::string& name, TiXmlElement* element);

    void Draw() override;
    void Update(float dt) override;

    // The wobble for the current quake time: shift and tilt in degrees.
    void GetPose(float& dx, float& dy, float& tilt) const;

    float hopPhase = 0.0f;
    bool hopping = false;
    float quakeTime = 0.0f;
    IPoint pivot = IPoint(53, 7);
    float frequency = 30.0f;
    float angle = 0.1f;
};

GUI::Widget* CreateEggButton(TiXmlElement* element);
