/*
 * Keeps a position and a hide request; updating and drawing do nothing.
 */
#include "CompleteLevelEffect.h"

void CompleteLevelEffect::Load(const std::string&, const IPoint& where)
{
    position = where;
}

void CompleteLevelEffect::Start(int kind)
{
    // Other kinds leave the request as it was.
    if (kind == 1)
        hideRequested = false;
    else if (kind == 3)
        hideRequested = true;
}

void CompleteLevelEffect::Update(float)
{
}

void CompleteLevelEffect::Draw()
{
}

void CompleteLevelEffect::Reset()
{
    hideRequested = false;
}
