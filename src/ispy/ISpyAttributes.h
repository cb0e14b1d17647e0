#pragma once
// Reading the "attributes" child of a scene picture, for the item kinds that
// take their settings from it. Numbers read as "%f" or "%d" do; text that
// does not parse reads 0. Textures are the level's, looked up through the
// scene; one without a usable image counts as none.

#include "ispy/ISpyField.h"

#include "core/Log.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace ISpyAttributes {

inline TiXmlElement* Of(TiXmlElement* picture)
{
    return picture ? picture->FirstChildElement("attributes") : nullptr;
}

inline const char* Text(TiXmlElement* attributes, const char* name)
{
    return attributes ? attributes->Attribute(name) : nullptr;
}

inline bool Has(TiXmlElement* attributes, const char* name)
{
    return Text(attributes, name) != nullptr;
}

inline float Float(TiXmlElement* attributes, const char* name, float absent)
{
    const char* text = Text(attributes, name);
    if (!text)
        return absent;
    float value = 0.0f;
    if (std::sscanf(text, "%f", &value) != 1)
        return 0.0f;
    return value;
}

inline int Int(TiXmlElement* attributes, const char* name, int absent)
{
    const char* text = Text(attributes, name);
    if (!text)
        return absent;
    int value = 0;
    if (std::sscanf(text, "%d", &value) != 1)
        return 0;
    return value;
}

// A distance of the scene file kept far inside the integer range, so that
// positions built from it can be rounded to integers; not-a-number reads 0.
inline float Distance(float value)
{
    const float limit = 1000000.0f;
    if (std::isnan(value))
        return 0.0f;
    return std::min(std::max(value, -limit), limit);
}

// An opacity for drawing: 0..1, not-a-number reads clear.
inline float Opacity(float alpha)
{
    if (std::isnan(alpha))
        return 0.0f;
    return std::min(std::max(alpha, 0.0f), 1.0f);
}

inline Render::Texture* Texture(ISpyField* field, const char* name)
{
    if (!field || !name)
        return nullptr;
    Render::Texture* texture = field->GetTexture(name);
    if (!texture || texture->imageWidth <= 0 || texture->imageHeight <= 0)
        return nullptr;
    return texture;
}

inline Render::Texture* Texture(ISpyField* field, TiXmlElement* attributes, const char* name)
{
    return Texture(field, Text(attributes, name));
}

inline void Log(const std::string& text)
{
    appLog.WriteError("ISpyItem", text);
}

} // namespace ISpyAttributes
