// Attribute readers shared by the trophy room's settings readers: numbers
// as "%d" and "%f" read them (text that does not parse, or is not finite,
// counts as 0), a fallback for an absent attribute.
#pragma once

#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/Types.h"

#include <tinyxml.h>

#include <cmath>
#include <string>

inline const TiXmlElement* TrophyChild(const TiXmlElement* e, const char* name)
{
    return e ? e->FirstChildElement(name) : nullptr;
}

inline float TrophyFloat(const TiXmlElement* e, const char* name, float fallback = 0.0f)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    if (!text)
        return fallback;
    float value = 0.0f;
    Core::ScanFloat(text, value);
    return std::isfinite(value) ? value : 0.0f;
}

inline int TrophyInt(const TiXmlElement* e, const char* name, int fallback = 0)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    if (!text)
        return fallback;
    int value = 0;
    Core::ScanInt(text, value);
    return value;
}

inline std::string TrophyText(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    return text ? text : "";
}

inline IPoint TrophyPoint(const TiXmlElement* e)
{
    return IPoint(TrophyInt(e, "x"), TrophyInt(e, "y"));
}

// rand() / 32768: one draw of the game's generator in [0, 1).
inline float TrophyRandom01() { return static_cast<float>(RandomDraw()) / 32768.0f; }
