// A picture chosen at random from a list (layer type "RandomTexture"): each
// entry is a texture and the point where it is drawn. "Rand" chooses again;
// in developer mode the key r steps to the next entry.
#pragma once

#include "gui/Widget.h"

#include <vector>

class TiXmlElement;

namespace Render {
class Texture;
}

class RandomTexture : public GUI::Widget
{
public:
    struct Entry
    {
        IPoint position;
        Render::Texture* texture = nullptr;
        std::string id;
    };

    // The common widget attributes, then "textures" with its "texture"
    // children (id, x, y); one of them is chosen at once.
    RandomTexture(const std::string& name, TiXmlElement* element);

    // The chosen entry's texture at the entry's point (in the parent's
    // frame; the widget's own position is not added).
    void Draw() override;
    void AcceptMessage(const Message& message) override;

    const std::vector<Entry>& GetEntries() const { return entries; }
    // The chosen entry; 0 when there is none.
    int GetIndex() const { return index; }
    // Shows entry i (ignored outside the list).
    void SetIndex(int i)
    {
        if (i >= 0 && i < static_cast<int>(entries.size()))
            index = i;
    }

private:
    void Choose();

    std::vector<Entry> entries;
    int index = 0;
};

// The creator of the game's type "RandomTexture".
GUI::Widget* CreateRandomTexture(TiXmlElement* element);
