// The small scene pieces of the premium screens (the bonus-levels screen,
// the quest guide): plain decoration, pictures, drifting clouds, swaying
// branches, the star counter, texts, a scroll slider, a clipped area of
// quest texts and the window that joins the slider with that area. They are
// not widgets: a screen reads them from the "Item" elements of its settings,
// keeps them in shared pointers, draws them in ascending layer index and
// forwards updates and the mouse to them. Coordinates are logical (y up); a
// picture drawn at a point has its lower-left corner there.
//
// Every item is built from (element, owner): "x", "y", "yBound" and "type",
// then its own attributes and children. What the element lacks reads as 0
// or empty and is noted in the given gap list (when one is given), which
// the screen logs once for the whole file.
#pragma once

#include "core/Types.h"

#include <rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

class HandButtonSimple;
class HandButtonWithBlick;
class SmoothStateVisual;
class TText;

namespace GUI {
class Widget;
}

namespace Render {
class Texture;
}

typedef rapidxml::xml_node<char> BonusXmlNode;

// What a settings file lacks, each gap once, in the order met.
class BonusXmlGaps
{
public:
    void Note(const std::string& what);
    // One error line "<file>: missing ... (read as 0 or empty)" when any gap
    // was noted; the list is emptied.
    void Report(const std::string& file);
    const std::vector<std::string>& Gaps() const { return gaps; }

private:
    std::vector<std::string> gaps;
};

// Attribute readers: a missing attribute is noted and reads as 0 or empty;
// numbers that are not finite read as 0, numbers beyond +-kBonusXmlLimit as
// the limit (so that sums of places and sizes stay far from overflow).
const int kBonusXmlLimit = 1000000;
int BonusXmlInt(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps);
float BonusXmlFloat(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps);
std::string BonusXmlText(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps);
// The first child element of that name; null (noted) when there is none.
const BonusXmlNode* BonusXmlChild(const BonusXmlNode* element, const char* name, BonusXmlGaps* gaps);

class BonusItem
{
public:
    BonusItem(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);
    virtual ~BonusItem();

    BonusItem(const BonusItem&) = delete;
    BonusItem& operator=(const BonusItem&) = delete;

    virtual void Draw();
    virtual void Update(float dt);
    virtual void MouseMove(const IPoint& point);
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual void Reset(int value);
    virtual int GetLayerIndex();
    virtual std::string GetName();
    virtual bool HitTest(const IPoint& point);
    virtual IRect GetRect();
    virtual void MouseWheel(int delta);

    int x = 0;
    int y = 0;
    int yBound = 0;
    GUI::Widget* owner = nullptr;
    std::string type;
};

typedef std::shared_ptr<BonusItem> BonusItemPtr;

// Sorts by layer index keeping the order of equal indices.
void SortByLayerIndex(std::vector<BonusItemPtr>& items);

// A picture at (x, y), "textureId" (a "#" id or a name).
class BonusTexture : public BonusItem
{
public:
    BonusTexture(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    std::string GetName() override;
    // (x, y, image width, image height); (x, y, 0, 0) without a picture.
    IRect GetRect() override;

    Render::Texture* texture = nullptr;
};

// A picture drifting left at "speed" pixels a second; once it has left the
// screen at the left it comes back in from the right.
class BonusCloud : public BonusTexture
{
public:
    BonusCloud(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    void Update(float dt) override;

    float speed = 0.0f;
    float offset = 0.0f;
};

// A branch swaying about the pivot of its child "attributes" ("x", "y"),
// with a speed and an amplitude (degrees) drawn at random.
class BonusVetka : public BonusTexture
{
public:
    BonusVetka(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    void Update(float dt) override;
    float Angle() const;

    IPoint pivot;
    float phase = 0.0f;
    float speed = 0.0f;
    float amplitude = 0.0f;
};

// The star counter: after a delay of 1.5 s it counts one step each 0.2 s
// towards its target, glowing while it counts. At 90 stars it asks the
// script to tell the player about them until the hint is marked shown.
class BonusCounter : public BonusItem
{
public:
    BonusCounter(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    void Update(float dt) override;

    // Rolls the shown count to n after the delay.
    void SetTarget(int n);
    // Shows n at once without glow.
    void SetCount(int n);

    int shown = 0;
    int target = 0;
    float timer = 0.0f;
    float delay = 1.5f;
    float glow = 0.0f;
};

// A text of the text tables ("textId") at (x, y).
class BonusText : public BonusItem
{
public:
    BonusText(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    std::string GetName() override;
    // (x, y, text width, text height).
    IRect GetRect() override;

    TText* text = nullptr;
};

// A vertical scroll bar: a strip, a handle that can be dragged between
// ManMaxPos (where it starts, position 0) and ManMinPos (position 1), and an
// up and a down button ("upButton", "downButton") that move it faster the
// longer they are held.
class BonusSlider : public BonusItem
{
public:
    BonusSlider(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);
    ~BonusSlider() override;

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;

    // 0 at ManMaxPos, 1 at ManMinPos; 0 when the two ends are one point.
    float GetPosition() const;
    // The handle's y kept between the ends.
    void ClampHandle();

    static constexpr float kMaxSpeed = 150.0f;
    // How far a press on an arrow moves the handle at once.
    static constexpr float kArrowStep = 12.0f;

    Render::Texture* handleNormal = nullptr;
    Render::Texture* handleActive = nullptr;
    Render::Texture* strip = nullptr;
    IPoint stripPosition;
    std::unique_ptr<SmoothStateVisual> look;
    FPoint manMinPos;
    FPoint manMaxPos;
    FPoint handle;
    bool handleHovered = false;
    bool stripHovered = false;
    bool dragging = false;
    IPoint lastPoint;
    float glow = 0.0f;
    std::unique_ptr<HandButtonSimple> upButton;
    std::unique_ptr<HandButtonSimple> downButton;
    bool upHeld = false;
    bool downHeld = false;
    float speed = 0.0f;
};

// A clipped area of the current quest's pictures and texts: the "Quest"
// child named by the player's "QuestName" ("Iter2History1" when empty)
// gives its "Item"s of type "BonusTexture" and "BonusText".
class ClippingScreen : public BonusItem
{
public:
    ClippingScreen(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    void Update(float dt) override;

    // Sets the lowest extent from the children: the smallest of 0, each
    // picture's bottom and each text's top minus its height, less 10.
    void MeasureLowestExtent();

    int width = 0;
    int height = 0;
    // The lowest edge of the content below the top, minus a margin of 10.
    int lowestExtent = 0;
    float scrollOffset = 0.0f;
    std::vector<BonusItemPtr> children;
};

// A slider and a clipping screen: the slider scrolls the content.
class GuideWindow : public BonusItem
{
public:
    GuideWindow(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void Reset(int value) override;
    void MouseWheel(int delta) override;

    std::vector<BonusItemPtr> children;
    // The first of each among the children; null when there is none.
    BonusSlider* slider = nullptr;
    ClippingScreen* clipping = nullptr;
};

// The frame the bonus-levels, extras and more-games screens share: the four
// edge panels, the stone, the wide-screen side panel, the side bars, the
// back button and, with "DevMode", the memory line.
struct BonusScreenFrame {
    Render::Texture* leftPanel = nullptr;
    Render::Texture* rightPanel = nullptr;
    Render::Texture* topPanel = nullptr;
    Render::Texture* bottomPanel = nullptr;
    Render::Texture* stone = nullptr;
    Render::Texture* sidePanel = nullptr;

    void Load();
    void Draw(HandButtonWithBlick* backButton) const;
};
