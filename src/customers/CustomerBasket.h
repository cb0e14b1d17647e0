#pragma once
// A customer's basket: a back and a front picture with the vegetables the
// customer has got lying between them, each at a hand-placed spot of its
// place in the basket. The spots come from a "CustomerBusket" element of
// "CustomerBuskets.xml":
//   <CustomerBusket name="1">
//     <attributes textureBack=".." textureForw=".."/>
//     <PosInBusket id="0"><fruit id="3" x="10" y="4" angle="12.5"/>..</PosInBusket>
//   </CustomerBusket>
// Vegetables are drawn as the animations "chip1", "chip2", ... at frame 0.

#include "core/Types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Render {
class Animation;
class Texture;
}

// One vegetable picture of a basket.
class BasketFruit
{
public:
    // Reads a "fruit" element: the spot, the turn and the kind.
    void Load(const rapidxml::xml_node<char>* element);
    // Grows a shown vegetable to full size in a third of a second.
    void Update(float dt);
    // The picture centred at (x + 22, y + 22), turned and scaled.
    void Draw();

    bool visible = false;
    IPoint position;
    float angle = 0.0f;
    std::shared_ptr<Render::Animation> picture;
    float appearTime = 0.0f;
    float appearScale = 0.0f;
    int kind = 0;
};

class CustomerBasket
{
public:
    static constexpr int kPlaceCount = 3;
    // The spot table: places 0 to 3, kinds 0 to 15.
    static constexpr int kKindCount = 16;
    static constexpr int kSlotCount = 64;

    CustomerBasket();
    ~CustomerBasket();

    // Reads the "CustomerBusket" element. Places and kinds outside the spot
    // table are left out (logged).
    void Load(const rapidxml::xml_node<char>* element);
    // Frees every place and empties the basket.
    void Clear();
    // Puts a vegetable of the kind into a free place (the lowest of them
    // most of the time). A full basket takes it only when forced, at place
    // 0 or 1. A kind without a spot is kept without a picture.
    void AddFruit(int kind, bool force);
    int CountFreePlaces() const;
    void Update(float dt);
    void DrawBack();
    // The vegetables, middle one on top, then the front picture.
    void DrawFront();

    // The order values DrawFront gives to `count` vegetables, in the order
    // they were added: highest in the middle, one less per step outwards.
    static std::vector<int> OrderValues(int count);

    const std::string& GetName() const { return name; }
    const std::vector<BasketFruit>& GetContents() const { return contents; }
    const BasketFruit& GetSlot(int place, int kind) const { return slots[place * kKindCount + kind]; }
    bool IsPlaceUsed(int place) const { return usedPlaces[place]; }

private:
    std::string name;
    Render::Texture* back = nullptr;
    Render::Texture* front = nullptr;
    std::vector<BasketFruit> contents;
    bool usedPlaces[kPlaceCount];
    std::vector<BasketFruit> slots;
    std::vector<std::pair<int, int>> drawOrder;
};
