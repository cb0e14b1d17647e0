#pragma once
// Reading the "attributes" child of a scene picture for the item kinds that
// keep their settings there: numbers as "%f" or "%d" (0 when unreadable),
// defaults for what is absent, and coordinates kept far inside the integer
// range so that cutting them to whole units stays defined.

#include "core/Convert.h"
#include "core/Log.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ispyattr {

inline TiXmlElement* Attributes(TiXmlElement* element)
{
    return element ? element->FirstChildElement("attributes") : nullptr;
}

inline bool Has(const TiXmlElement* attributes, const char* name)
{
    return attributes && attributes->Attribute(name);
}

inline std::string Text(const TiXmlElement* attributes, const char* name, const std::string& fallback = std::string())
{
    const char* value = attributes ? attributes->Attribute(name) : nullptr;
    return value ? std::string(value) : fallback;
}

inline float Float(const TiXmlElement* attributes, const char* name, float fallback)
{
    const char* value = attributes ? attributes->Attribute(name) : nullptr;
    return value ? StringToFloat(value) : fallback;
}

inline int Int(const TiXmlElement* attributes, const char* name, int fallback)
{
    const char* value = attributes ? attributes->Attribute(name) : nullptr;
    return value ? StringToInt(value) : fallback;
}

// A place in the scene: not a number reads 0, anything beyond a million
// units is cut to it.
inline float Place(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return std::min(std::max(value, -1.0e6f), 1.0e6f);
}

inline int PlaceInt(int value)
{
    return std::min(std::max(value, -1000000), 1000000);
}

inline void Log(const std::string& objectId, const std::string& text)
{
    appLog.WriteError("ISpyItem", "the picture \"" + objectId + "\" " + text);
}

} // namespace ispyattr
