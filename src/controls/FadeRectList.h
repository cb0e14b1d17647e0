#pragma once
// A darkening shade over the whole screen with textured holes in it: the
// holes leave parts of the screen visible, and the rest is covered by black
// rectangles laid around them without overlap. The holes come from "Rect"
// children of a settings element ("type" "Texture", "textureId", "x", "y").

#include "core/Types.h"

#include <memory>
#include <vector>

#include <rapidxml.hpp>

class TiXmlElement;
namespace Render {
class Texture;
}

// A black rectangle drawn untextured in the current alpha.
class FadeRectBase
{
public:
    explicit FadeRectBase(const IRect& rect) : rect(rect) {}
    virtual ~FadeRectBase() = default;
    virtual void Draw() const;
    virtual IRect GetRect() const { return rect; }

    IRect rect;
};

// A hole: its texture at its own size at a point.
class FadeTexture : public FadeRectBase
{
public:
    FadeTexture(const IPoint& position, Render::Texture* texture);
    void Draw() const override;
    // The position with the texture's image size (empty without a texture).
    IRect GetRect() const override;

    IPoint position;
    Render::Texture* texture;
};

class FadeRectList
{
public:
    // At most this many holes are read, and at most this many shade
    // rectangles laid: settings from outside cannot make the layout explode
    // (laying a piece looks at every piece laid before it).
    static constexpr int kMaxHoles = 64;
    static constexpr int kMaxRectangles = 1024;

    // Empties the list, then reads the holes of the element and lays the
    // shade around them on a screen of the given size (the logical screen
    // when none is given). A missing element leaves the list empty.
    void Load(const TiXmlElement* element, int screenWidth = 0, int screenHeight = 0);
    void Load(const rapidxml::xml_node<char>* element, int screenWidth = 0, int screenHeight = 0);
    void Clear();
    // The holes and the shade at alpha 0.5 (times the current alpha).
    void Draw() const;

    // The holes first, in file order, then the shade pieces.
    std::vector<IRect> rectangles;
    std::vector<std::shared_ptr<FadeRectBase>> pieces;

private:
    void AddHole(const IPoint& position, const char* textureId);
    void LayShade(int screenWidth, int screenHeight);
    void AddShade(int x, int y, std::size_t ignore, int screenWidth, int screenHeight);
};
