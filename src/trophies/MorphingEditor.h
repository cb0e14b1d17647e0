// The developer's morphing editor (widget type "MorphingEditor"). It sits in
// its own layer with two grids, "MorphingGrid1" (the source picture and where
// each mesh point starts) and "MorphingGrid2" (the destination and where the
// points end), three check boxes ("SrcFading", "FlipH", "FlipV") and buttons
// whose script sends it messages. From the two grids it builds a "Morpher"
// element: it plays it as a test morph, saves it by name into the morpher
// database or loads a saved morpher back into the grids. Leaving the editor
// after a save reloads the database into `morphMap`, so the trophy room uses
// the new morphers.
#pragma once

#include "gui/Widget.h"

#include <memory>
#include <string>

class Layer;
class Morpher;
class MorphingGrid;
class TiXmlElement;

class MorphingEditor : public GUI::Widget
{
public:
    MorphingEditor(const std::string& name, TiXmlElement* element);
    ~MorphingEditor() override;

    void Update(float dt) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;

    void Init();
    void SetLifetime(float seconds);
    void SetSrcFading(bool on);
    void SetFlipH(bool on);
    void SetFlipV(bool on);
    void MoveTexSelector(MorphingGrid* grid);
    bool CanPlay() const;
    // Fills the element from the grids; false (logged) when the grids hold
    // different numbers of nodes.
    bool BuildMorpherXml(const std::string& name);
    void SwitchTestMorpher();
    void Save(const std::string& name);
    void InitLoadDialog();
    void LoadMorpher(const std::string& name);
    void Clear();
    void Escape();

    float GetLifetime() const { return lifetime; }
    bool GetSrcFading() const { return sourceFading; }
    bool GetFlipH() const { return flipH; }
    bool GetFlipV() const { return flipV; }
    bool IsSaved() const { return saved; }
    const TiXmlElement& GetElement() const { return *element; }
    Morpher* GetTestMorpher() const { return testMorpher.get(); }
    MorphingGrid* Grid1() const { return grid1; }
    MorphingGrid* Grid2() const { return grid2; }
    MorphingGrid* FocusedGrid() const { return focusedGrid; }

private:
    MorphingGrid* GridNamed(const std::string& name) const;
    MorphingGrid* OtherGrid(const MorphingGrid* grid) const;
    void SendToWidget(const std::string& layer, const std::string& widget, const Message& message);

    MorphingGrid* grid1 = nullptr;
    MorphingGrid* grid2 = nullptr;
    MorphingGrid* focusedGrid = nullptr;
    Layer* layer = nullptr;
    std::unique_ptr<TiXmlElement> element;
    std::unique_ptr<Morpher> testMorpher;
    float lifetime = 2.5f;
    bool sourceFading = false;
    bool flipH = false;
    bool flipV = false;
    bool saved = false;
};

GUI::Widget* CreateMorphingEditor(TiXmlElement* element);
