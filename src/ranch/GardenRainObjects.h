// The ranch's rain drops and puddles, as the scene keeps them among its
// objects. A drop splashes at one of the ranch's rain points; a puddle lies
// on the ground under its picture and fills with the rain.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Types.h"

#include <string>
#include <vector>

class GardenRainDrop : public GardenObject
{
public:
    // `points` are the scene's rain points, shared by every drop.
    GardenRainDrop(const std::string& name, const std::vector<IPoint>* points);

    const std::vector<IPoint>* Points() const { return points; }

private:
    const std::vector<IPoint>* points;
};

class GardenPuddle : public GardenObject
{
public:
    // The texture is looked up by its name as it stands in the file.
    GardenPuddle(const std::string& name, const std::string& textureName, const std::vector<IPoint>& rings);

    void Draw() override;
    // The rectangle of the picture at the puddle's place; empty without one.
    IRect GetRect() const override;
    // "GetAlpha" answers "alpha": how full the puddle is, 0..210.
    Message QueryState(const Message& query) override;

    const std::vector<IPoint>& Rings() const { return rings; }

    // How full the puddle is, 0..1.
    float level = 0.0f;

private:
    std::vector<IPoint> rings;
};
