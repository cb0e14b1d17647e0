// What the game's script functions act on: the current characters, the
// ranch scene and the hub. Each answers null, with one log line naming the
// function, when its object is not about.
#pragma once

class Dog;
class Garden;
class Linda;
class LittlePeople;
class Tom;

namespace GUI {
class Widget;
}

namespace GameScript {

Linda* NeedLinda(const char* function);
Tom* NeedTom(const char* function);
LittlePeople* NeedRanchHand(const char* function);
Dog* NeedDog(const char* function);
Garden* NeedGarden(const char* function);
// The widget "Shop" of the layer "Shop".
GUI::Widget* NeedShop(const char* function);

} // namespace GameScript
