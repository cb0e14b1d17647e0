// A vegetable bed: a wall-like purchase that carries the plants growing on
// it, passes the plant commands on to them and appears with a diagonal wipe
// in two halves.
#pragma once

#include "ranch/GardenWall.h"

class RanchBed : public GardenWall
{
public:
    RanchBed(const GardenXmlNode* element, const std::string& name);
    ~RanchBed() override;

    // Puts the plants after what the list holds.
    void CollectChildren(std::vector<GardenObject*>& list) override;
    void DrawHighlighted() override;
    void AcceptMessage(const Message& message) override;
    void SetHighlight(uint8_t mode, float pause) override;
    void SaveToXml(TiXmlElement* element) override;

    // The same objects as the children, which own them.
    std::vector<GardenObject*> plants;
};

GardenObject* CreateRanchBed(const GardenXmlNode* element, const std::string& name);
