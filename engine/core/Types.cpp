/*
 * Builds points, rectangles and colours from XML attributes or text, and holds the arithmetic too
 * long for the header. Constructors first set their defaults and then let the helpers overwrite a
 * field only when its attribute is present and readable, so partial elements are fine. Two
 * AttributeText overloads hide the difference between TinyXML and RapidXML, which lets one reader
 * template serve both.
 */
#include "core/Types.h"

#include <cmath>

#include <rapidxml.hpp>
#include <tinyxml.h>

#include "core/Convert.h"
#include "core/NumberScan.h"
#include "core/StringUtils.h"

namespace
{
    const char* AttributeText(const TiXmlElement* elem, const char* name)
    {
        // A null element counts as one without attributes, so constructors given null keep their
        // defaults.
        return elem ? elem->Attribute(name) : nullptr;
    }

    const char* AttributeText(const rapidxml::xml_node<char>* node, const char* name)
    {
        if (!node)
            return nullptr;
        const rapidxml::xml_attribute<char>* attr = node->first_attribute(name);
        return attr ? attr->value() : nullptr;
    }

    // Reads an attribute as "%d" into value; leaves value alone when the
    // attribute is missing or does not start with a number.
    template<class Elem>
    void ReadInt(const Elem* elem, const char* name, int& value)
    {
        const char* text = AttributeText(elem, name);
        if (text)
            Core::ScanInt(text, value);
    }

    template<class Elem>
    void ReadFloat(const Elem* elem, const char* name, float& value)
    {
        const char* text = AttributeText(elem, name);
        if (text)
            Core::ScanFloat(text, value);
    }

    int TruncateToInt(float v)
    {
        return static_cast<int>(v);
    }
}

IPoint::IPoint(const TiXmlElement* elem) : x(0), y(0)
{
    ReadInt(elem, "x", x);
    ReadInt(elem, "y", y);
}

IPoint::IPoint(const rapidxml::xml_node<char>* node) : x(0), y(0)
{
    ReadInt(node, "x", x);
    ReadInt(node, "y", y);
}

FPoint::FPoint(const rapidxml::xml_node<char>* node) : x(0.0f), y(0.0f)
{
    ReadFloat(node, "x", x);
    ReadFloat(node, "y", y);
}

IPoint FPoint::ToIPoint() const
{
    // The cast cuts toward zero, so the half is added away from zero first: 2.5 becomes 3.0 and
    // gives 3, -2.5 becomes -3.0 and gives -3, and 2.4 becomes 2.9 and gives 2.
    const int ix = x >= 0.0f ? TruncateToInt(x + 0.5f) : TruncateToInt(x - 0.5f);
    const int iy = y >= 0.0f ? TruncateToInt(y + 0.5f) : TruncateToInt(y - 0.5f);
    return IPoint(ix, iy);
}

FPoint FPoint::Rotated(float angle) const
{
    // The angle is in radians; a quarter turn takes (1, 0) to about (0, 1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return FPoint(x * c - y * s, x * s + y * c);
}

float FPoint::Length() const
{
    return std::sqrt(x * x + y * y);
}

float FPoint::Distance(const FPoint& p) const
{
    return (*this - p).Length();
}

IRect::IRect(const FRect& r)
    : x(TruncateToInt(r.xStart)),
      y(TruncateToInt(r.yStart)),
      width(TruncateToInt(r.xEnd - r.xStart)),
      height(TruncateToInt(r.yEnd - r.yStart))
{
}

IRect::IRect(const TiXmlElement* elem) : x(0), y(0), width(0), height(0)
{
    ReadInt(elem, "x", x);
    ReadInt(elem, "y", y);
    ReadInt(elem, "width", width);
    ReadInt(elem, "height", height);
}

IRect::IRect(const rapidxml::xml_node<char>* node) : x(0), y(0), width(0), height(0)
{
    ReadInt(node, "x", x);
    ReadInt(node, "y", y);
    ReadInt(node, "width", width);
    ReadInt(node, "height", height);
}

void IRect::ApplyOrientation(int orientation)
{
    // Only the size is exchanged; x and y stay, and other orientation values change nothing.
    if (orientation == 1 || orientation == 3)
    {
        const int w = width;
        width = height;
        height = w;
    }
}

// A colour text is either "#" followed by hexadecimal pairs for red, green,
// blue and alpha, or decimal components separated by ";". A component with
// no pair or piece is 255; a piece that is not a number is 0.
Color::Color(const std::string& text) : red(255), green(255), blue(255), alpha(255)
{
    uint8_t* parts[4] = {&red, &green, &blue, &alpha};
    if (!text.empty() && text[0] == '#')
    {
        for (int i = 0; i < 4; ++i)
        {
            // Pairs start at 1, 3, 5 and 7. "#FF8000" has 7 characters, so the alpha pair would
            // end at 9 and alpha stays 255; a lone last digit is skipped in the same way.
            const std::size_t at = 1 + 2 * i;
            if (at + 2 <= text.size())
                *parts[i] = uint8_t(HexStringToInt(text.substr(at, 2)));
        }
        return;
    }
    const std::vector<std::string> pieces = SplitAtChar(text, ';', false);
    // Pieces past the fourth are ignored. "10;20" sets red and green and leaves blue and alpha at
    // 255; a value of 300 keeps its low 8 bits, 44.
    for (std::size_t i = 0; i < pieces.size() && i < 4; ++i)
        *parts[i] = uint8_t(StringToInt(pieces[i]));
}

Color::Color(const TiXmlElement* elem) : red(255), green(255), blue(255), alpha(255)
{
    const char* names[4] = {"r", "g", "b", "a"};
    uint8_t* parts[4] = {&red, &green, &blue, &alpha};
    for (int i = 0; i < 4; ++i)
    {
        int v = 0;
        const char* text = AttributeText(elem, names[i]);
        // Written only after a successful scan, so unreadable text cannot replace the default 255
        // with 0.
        if (text && Core::ScanInt(text, v))
            *parts[i] = uint8_t(v);
    }
}

Color& Color::operator*=(const Color& o)
{
    // The product is formed in int, so 255 * 255 does not overflow. 128 with 128 gives 16384 / 255
    // = 64, and a factor of 255 leaves the component unchanged.
    red = uint8_t(red * o.red / 255);
    green = uint8_t(green * o.green / 255);
    blue = uint8_t(blue * o.blue / 255);
    alpha = uint8_t(alpha * o.alpha / 255);
    return *this;
}
