#include "BorderGlow.h"

#include "core/Xml.h"

BorderGlow::~BorderGlow()
{
    Release();
}

void BorderGlow::Create(int x0, int y0, int x1, int y1)
{
    // The offscreen picture itself comes with the glow's drawing; the size
    // of the frame it will hold is known now.
    hideTime = 0.0f;
    width = x1 - x0;
    height = y1 - y0;
    running = false;
}

void BorderGlow::Release()
{
    hideTime = 0.0f;
}

bool BorderGlow::NeedsCapture() const
{
    return false;
}

void BorderGlow::BeginCapture()
{
}

void BorderGlow::EndCapture()
{
}

void BorderGlow::Start(int)
{
}

void BorderGlow::SetMode(int)
{
}

void BorderGlow::Update(float)
{
}

void BorderGlow::Draw()
{
}

void BorderGlow::LoadSettings(const TiXmlElement* match3Border)
{
    if (!match3Border)
        return;
    ReadFloatAttribute(match3Border, "glow_time", glowLength);
    ReadFloatAttribute(match3Border, "start_glow_time", startGlowLength);
    ReadFloatAttribute(match3Border, "end_level_hide_time", endLevelHideTime);
}
