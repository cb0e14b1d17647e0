#include "ranch/GardenRainObjects.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <cmath>

GardenRainDrop::GardenRainDrop(const std::string& name, const std::vector<IPoint>* points)
    : GardenObject(name), points(points)
{
    type = "GardenDrop";
}

GardenPuddle::GardenPuddle(const std::string& name, const std::string& textureName, const std::vector<IPoint>& rings)
    : GardenObject(name), rings(rings)
{
    type = "GardenPuddle";
    texID = textureName;
    texture = textureName.empty() ? nullptr : Core::resourceManager.GetTexture(textureName);
}

void GardenPuddle::Draw()
{
    const int opacity = static_cast<int>(210.0f * level);
    if (!texture || opacity <= 0)
        return;
    PushAlpha(static_cast<float>(opacity) / 255.0f);
    texture->Draw(IPoint(GardenTrunc(x), GardenTrunc(y)));
    PopAlpha();
}

IRect GardenPuddle::GetRect() const
{
    if (!texture)
        return IRect(GardenTrunc(x), GardenTrunc(y), 0, 0);
    const IRect image = texture->GetBitmapRect();
    return IRect(GardenTrunc(x), GardenTrunc(y), image.width, image.height);
}

Message GardenPuddle::QueryState(const Message& query)
{
    Message answer;
    if (query.is("GetAlpha")) {
        const float full = std::isfinite(level) ? level : 0.0f;
        answer.getVariables().setInt("alpha", static_cast<int>(210.0f * full));
    }
    return answer;
}
