// The newspaper of a story with its companion page. Nothing is printed yet:
// it is never shown.
#pragma once

#include "core/Types.h"

#include <string>

class Newspaper
{
public:
    void Start(const std::string& page, float delay);
    void Update(float dt);
    void Draw();
    void MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);

    std::string page;
};
