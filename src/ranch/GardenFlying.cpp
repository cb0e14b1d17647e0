#include "ranch/GardenFlying.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

Render::Texture* Picture(const char* id)
{
    return Core::resourceManager.GetTexture(id);
}

void DrawCentred(Render::Texture* picture, float x, float y, float opacity)
{
    if (!picture || opacity <= 0.0f)
        return;
    const IRect image = picture->GetBitmapRect();
    PushAlpha(opacity);
    picture->Draw(IPoint(GardenTrunc(x) - image.width / 2, GardenTrunc(y) - image.height / 2));
    PopAlpha();
}

} // namespace

GardenDart::GardenDart(float x, float y, float firstFactor, float secondFactor, bool bought)
    : GardenObject("GardenDart"), firstFactor(firstFactor), secondFactor(secondFactor), bought(bought)
{
    type = "GardenDart";
    this->x = x;
    this->y = y;
    yBound = y;
    texID = "RanchDart";
    texture = Picture("RanchDart");
}

void GardenDart::Draw() { DrawCentred(texture, x, y, alpha); }

bool GardenDart::IsFinished() { return finished; }

void GardenDart::AcceptMessage(const Message& message)
{
    if (message.is("Finish"))
        finished = true;
}

Message GardenDart::QueryState(const Message& query)
{
    if (query.is("IsDart"))
        return Message("true");
    return Message();
}

GardenStone::GardenStone(const FPoint& start, const FPoint& stonePoint, const FPoint& dropPoint,
                         const std::string& happening)
    : GardenObject("GardenStone"), start(start), stonePoint(stonePoint), dropPoint(dropPoint), happening(happening)
{
    type = "GardenStone";
    x = start.x;
    y = start.y;
    yBound = dropPoint.y;
    texID = "RanchStone";
    texture = Picture("RanchStone");
}

void GardenStone::Draw()
{
    if (!finished)
        DrawCentred(texture, x, y, alpha);
}

void GardenStone::Update(float dt)
{
    if (finished || !std::isfinite(dt) || dt <= 0.0f)
        return;
    flightTime += dt;
    const float t = std::min(1.0f, flightTime / kFlightTime);
    // Out to the stone point over the first half, down to the drop point
    // over the second.
    if (t < 0.5f) {
        const float s = t * 2.0f;
        x = start.x + (stonePoint.x - start.x) * s;
        y = start.y + (stonePoint.y - start.y) * s;
    } else {
        const float s = (t - 0.5f) * 2.0f;
        x = stonePoint.x + (dropPoint.x - stonePoint.x) * s;
        y = stonePoint.y + (dropPoint.y - stonePoint.y) * s;
    }
    if (t >= 1.0f)
        finished = true;
}

bool GardenStone::IsFinished() { return finished; }

void GardenStone::AcceptMessage(const Message& message)
{
    if (message.is("Finish"))
        finished = true;
}

GardenKost::GardenKost(const FPoint& point, float value) : GardenObject("GardenKost"), value(value)
{
    type = "GardenKost";
    x = point.x;
    y = point.y;
    yBound = point.y;
    texID = "RanchKost";
    texture = Picture("RanchKost");
}

void GardenKost::Draw()
{
    if (!finished && age < value)
        DrawCentred(texture, x, y, alpha);
}

void GardenKost::Update(float dt)
{
    if (std::isfinite(dt) && dt > 0.0f)
        age += dt;
}

bool GardenKost::IsFinished() { return finished; }

void GardenKost::AcceptMessage(const Message& message)
{
    if (message.is("Finish"))
        finished = true;
}

Message GardenKost::QueryState(const Message& query)
{
    if (query.is("IsActive"))
        return Message(!finished && age < value ? "Active" : "NoActive");
    return Message();
}
