// The purchase panel's small parts: the padlock that hangs on a nail over a
// locked slot and swings when the pointer brushes it, and the table of
// purchase slots with their icons, prices and tool-tip places.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

class TiXmlElement;

namespace Render {
class Texture;
}

class Lock
{
public:
    Lock();
    virtual ~Lock();

    // Other owners (the manors panel) derive their own lock and replace
    // these two.
    virtual void LoadTextures();
    virtual void Draw();

    void Update(float dt);
    // Ignored while the lock swings fast (|speed| >= 4).
    void Push(float impulse);
    // The point in the owner's frame: over an opaque pixel of the resting
    // lock it pushes the lock by a random 4 to 10 either way.
    void MouseMove(const IPoint& point);

    Render::Texture* lockTexture = nullptr;
    Render::Texture* nailTexture = nullptr;
    IPoint pivot;
    IPoint position;
    float angle = 0.0f;
    float speed = 0.0f;
};

struct SlotIconsIcon
{
    Render::Texture* texture = nullptr;
    std::string text;
    float trianglePos = 0.0f;
    int price = 0;
    int designPrice = 0;
};

class SlotIconsPurchase
{
public:
    // "$" + smallest + " - $" + largest price (design price when `design`).
    std::string GetPriceRange(bool design) const;
    std::string GetName() const { return name; }
    std::string GetStateToolTip() const { return stateToolTip; }

    std::vector<SlotIconsIcon> icons;
    IPoint iconsPosition;
    IPoint toolTipPosition;
    std::string name;
    std::string stateToolTip;
    int objectCount = 0;
    int textWidth = 0;
};

class SlotIcons
{
public:
    static const char* const kFile;        // "SlotIcons.xml"
    static const char* const kPremiumFile; // "Premium\SlotIcons.xml"

    // Empties the table and reads the file of the edition. Whatever the file
    // lacks is logged: no file or no "Purchases" leaves the table empty, a
    // missing place reads (0, 0), a missing attribute empty or 0.
    void Load();
    // The same from a file's text.
    void LoadText(const std::string& text, const std::string& file);

    int GetPurchaseCount() const { return int(purchases.size()); }
    // A row outside the table is logged and answers null.
    const SlotIconsPurchase* GetPurchase(int row) const;

    // A row or column outside the table is logged and answers 0, null or
    // an empty text.
    int GetIconCount(int row) const;
    Render::Texture* GetIconTexture(int row, int column) const;
    std::string GetIconName(int row, int column) const;
    float GetTrianglePos(int row, int column) const;
    // 0: price; 1: design price; 2: design price per object + 1; else 1000.
    int GetIconParam(int row, int column, int kind) const;
    // The smallest price (or design price); 100000000 without icons.
    int GetMinPrice(int row, bool design) const;
    IPoint GetIconsPosition(int row) const;
    IPoint GetToolTipPosition(int row) const;
    std::string GetName(int row) const;
    std::string GetStateToolTip(int row) const;
    int GetTextWidth(int row) const;

    std::vector<SlotIconsPurchase> purchases;

private:
    void Read(const TiXmlElement* root, const std::string& file);
    const SlotIconsIcon* Icon(int row, int column, const char* what) const;
};
