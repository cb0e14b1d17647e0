#pragma once
// The developer's basket editor (widget type "BusketEditor"): it shows the
// baskets of "CustomerBuskets.xml" one at a time with one vegetable at one
// place, lets the keys move or turn that vegetable and writes the spots back
// to the file. Keys act only while the game value "DevMode" is true:
//   F5          the next basket (by number, wrapping to the lowest)
//   F6          the next place (0, 1, 2, 0, ...)
//   F7          moving or turning the vegetable
//   arrows      move it by a pixel, or (Left, Right) turn it by a degree
//   F2          save: only "angle", "x" and "y" of the "fruit" elements
//               change; the old file is kept as "CustomerBuskets.xml.bak"
// A click on the column of vegetables chooses the vegetable shown.

#include "gui/Widget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Message;
class TiXmlDocument;
class TiXmlElement;
namespace Render {
class Animation;
class Texture;
}

// One vegetable of the column to choose from.
class PaletteChip
{
public:
    std::shared_ptr<Render::Animation> picture;
    IPoint position;
    bool highlighted = false;
    IPoint mouse = IPoint(-1, -1);

    // The point lies strictly inside the picture.
    bool Contains(const IPoint& point) const;
};

// One vegetable spot being edited.
class EditorFruit
{
public:
    enum Mode { Move = 0, Rotate = 1 };

    explicit EditorFruit(TiXmlElement* element);
    void AcceptMessage(const Message& message);
    void Draw();
    // Writes the spot into its element.
    void WriteBack();

    TiXmlElement* element;
    float angle = 0.0f;
    IPoint position;
    std::shared_ptr<Render::Animation> picture;
    int mode = Move;
};

class EditorBasket
{
public:
    explicit EditorBasket(TiXmlElement* element);
    // The mode caption, the back, the active vegetable and the front.
    void Draw();
    void WriteBack();
    // The vegetable at the active place and index, or none.
    EditorFruit* ActiveFruit();

    std::string name;
    int activePlace = 0;
    int activeFruit = 0;
    Render::Texture* back = nullptr;
    Render::Texture* front = nullptr;
    std::map<int, std::vector<EditorFruit>> places;
};

class BusketEditWidget : public GUI::Widget
{
public:
    static const char* const kFile;

    explicit BusketEditWidget(const std::string& name);
    ~BusketEditWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    int GetActiveBasket() const { return activeBasket; }
    int GetActivePlace() const { return activePlace; }
    int GetActiveFruit() const { return activeFruit; }
    const std::map<int, EditorBasket>& GetBaskets() const { return baskets; }
    const std::vector<PaletteChip>& GetPalette() const { return palette; }
    // The vegetable the keys act on, or none.
    EditorFruit* ActiveFruit();

    // Writes every basket back and saves the file where it was read. False
    // (logged) when nothing could be saved; the old file stays then.
    bool Save();

private:
    void Load();

    int activeFruit = 0;
    int activePlace = 0;
    int activeBasket = 1;
    std::unique_ptr<TiXmlDocument> document;
    std::string path;
    std::vector<PaletteChip> palette;
    std::map<int, EditorBasket> baskets;
};

// The creator of the widget type "BusketEditor".
GUI::Widget* CreateBusketEditor(TiXmlElement* element);
