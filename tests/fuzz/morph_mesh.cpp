// The morphing editor's two grids under any edits: the input's bytes are
// operations (nodes and edges in every mode, automatic triangulation,
// copying, resizing, clearing, the wheel, clicks and drags with the mouse,
// zoom and pan), and one operation hands the rest of the input over as a
// MorphersDB.xml whose morphers are loaded into the grids. Afterwards the
// editor builds its morpher element, the morpher reader builds a morpher
// of it, and both grids and the editor are drawn. No triangle may name a
// node beyond the grid's nodes; a crash, a hang or an out-of-range read is
// what the fuzzer looks for.
#include "trophies/Morpher.h"
#include "trophies/MorphingEditor.h"
#include "trophies/MorphingGrid.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// More nodes than the editor is meant for, few enough to keep an input fast.
const std::size_t kMaxNodes = 300;

MorphingGrid* NewGrid(const std::string& name, int x)
{
    const std::string text = "<MorphingGrid name='" + name + "'><clientrect x='" + std::to_string(x) +
                             "' y='120' width='370' height='370'/><background texture='" +
                             (x < 200 ? "a" : "b") + "'/></MorphingGrid>";
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    return new MorphingGrid(name, doc.RootElement());
}

struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(64, 48, Color(200, 100, 0)));
        shelf.Add("b", controlstest::Solid(40, 40, Color(0, 100, 200)));
        folder = fuzzsupport::OwnFolder("morph_mesh");
    }
    fuzzsupport::OffscreenScreen display{"morph mesh fuzz"};
    controlstest::PictureShelf shelf;
    std::filesystem::path folder;
};

void CheckMesh(const MorphingGrid& grid)
{
    const int count = int(grid.GetNodes().size());
    for (const auto& t : grid.GetTriples())
        for (int n : t)
            if (n < 0 || n >= count)
                std::abort();
    for (const auto& e : grid.GetEdges())
        if (e.a < 0 || e.b >= count || e.a >= e.b)
            std::abort();
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool More() const { return at < size; }
    int Byte() { return at < size ? data[at++] : 0; }
    std::string Rest()
    {
        std::string text(reinterpret_cast<const char*>(data + at), size - at);
        at = size;
        return text;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

void Click(MorphingGrid& grid, int x, int y, float held, int dx, int dy)
{
    const IPoint press(x, y);
    grid.MouseDown(press);
    grid.Update(held);
    grid.MouseMove(IPoint(x + dx, y + dy));
    grid.MouseUp(IPoint(x + dx, y + dy));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    fuzzsupport::InFolder inside(world.folder);
    std::filesystem::remove(world.folder / kMorphersDbFile);

    Layer* layer = new Layer("MorphingEditorLayer");
    TiXmlElement element("MorphingEditor");
    MorphingEditor* editor = new MorphingEditor("MorphingEditor", &element);
    MorphingGrid* grids[2] = {NewGrid("MorphingGrid1", 20), NewGrid("MorphingGrid2", 410)};
    layer->AddWidget(editor);
    layer->AddWidget(grids[0]);
    layer->AddWidget(grids[1]);
    Core::guiManager().AddLayer(layer);
    editor->AcceptMessage(Message("Init"));

    Reader in(data, size);
    while (in.More()) {
        const int op = in.Byte();
        MorphingGrid& grid = *grids[op >> 7];
        MorphingGrid& other = *grids[1 - (op >> 7)];
        const bool database = (op & 15) == 15;
        const int a = database ? 0 : in.Byte(), b = database ? 0 : in.Byte();
        switch (op & 15) {
        case 0: // a node where the bytes say, a little outside included
            if (grid.GetNodes().size() < kMaxNodes) {
                grid.SetMode(MorphingGrid::AddingNodes);
                MorphingGrid::Node node;
                node.position = Vector3(float(a - 8) * float(grid.Width()) / 240.0f,
                                        float(b - 8) * float(grid.Height()) / 240.0f, 0.0f);
                grid.AddNode(node);
            }
            break;
        case 1:
            grid.SetMode(MorphingGrid::RemovingNodes);
            grid.RemoveNode(a - 2);
            break;
        case 2:
            grid.SetMode(MorphingGrid::AddingEdges);
            grid.AddEdge(a, b);
            break;
        case 3:
            grid.SetMode(MorphingGrid::ErasingEdges);
            grid.RemoveEdge(a, b);
            break;
        case 4:
            grid.SetMode(a % 6);
            grid.AutoEdges();
            break;
        case 5:
            editor->AcceptMessage(Message("set focus", grid.getName()));
            editor->AcceptMessage(Message("duplicate grid"));
            break;
        case 6:
            grid.Resize(a - 1, b - 1);
            break;
        case 7: // the wheel on a selected node
            grid.SetFocus(true);
            grid.SetMode(MorphingGrid::MovingNodes);
            grid.selected = a % int(grid.GetNodes().size() + 2) - 1;
            grid.MouseWheel(int(int8_t(b)));
            break;
        case 8: // a click or a drag in the current mode
            Click(grid, 20 + a * 380 / 255 - 5, 120 + b * 380 / 255 - 5, float(in.Byte()) / 200.0f,
                  in.Byte() - 128, in.Byte() - 128);
            break;
        case 9:
            grid.SetMode(a % 7 - 1);
            break;
        case 10:
            editor->AcceptMessage(Message("clear"));
            break;
        case 11: {
            static const char* const kViews[] = {"zoom in", "zoom out", "cliprect left", "cliprect right",
                                                 "cliprect down", "cliprect up"};
            editor->AcceptMessage(Message("set focus", grid.getName()));
            editor->AcceptMessage(Message(kViews[a % 6]));
            break;
        }
        case 12: // a row of nodes on one line, some repeated
            grid.SetMode(MorphingGrid::AddingNodes);
            for (int i = 0; i < a % 24 && grid.GetNodes().size() < kMaxNodes; ++i) {
                MorphingGrid::Node node;
                node.position = Vector3(float((i * (b % 7 + 1)) % grid.Width()), float(grid.Height() / 2), 0.0f);
                grid.AddNode(node);
            }
            break;
        case 13:
            if (grid.GetNodes().size() < kMaxNodes)
                grid.AddCorners();
            break;
        case 14:
            editor->AcceptMessage(Message("node click", "", a - 2));
            other.AcceptMessage(Message("node click", "", b - 2));
            break;
        case 15: { // the rest is a database: each of its morphers is loaded
            const std::string text = in.Rest();
            fuzzsupport::WriteFile(world.folder / kMorphersDbFile, text);
            TiXmlDocument doc;
            doc.Parse(text.c_str());
            int loaded = 0;
            if (const TiXmlElement* root = doc.RootElement())
                for (const TiXmlElement* e = root->FirstChildElement("Morpher"); e && loaded < 4;
                     e = e->NextSiblingElement("Morpher"), ++loaded)
                    if (const char* name = e->Attribute("name"))
                        editor->AcceptMessage(Message("load", name));
            for (MorphingGrid* g : grids) {
                g->SetMode(MorphingGrid::AddingNodes);
                if (g->GetNodes().size() <= kMaxNodes)
                    g->AutoEdges();
            }
            break;
        }
        }
        CheckMesh(*grids[0]);
        CheckMesh(*grids[1]);
    }

    if (editor->BuildMorpherXml("fuzz")) {
        const int vertices = int(grids[0]->GetNodes().size());
        for (const TiXmlElement* t = editor->GetElement().FirstChildElement("triangle"); t;
             t = t->NextSiblingElement("triangle"))
            for (const MorphingGrid::Triple& triple : grids[0]->GetTriples())
                if (triple[2] >= vertices)
                    std::abort();
        if (auto morpher = CreateMorpherFromXml(&editor->GetElement(), "fuzz")) {
            morpher->Start();
            morpher->Update(0.3f);
        }
    }
    editor->AcceptMessage(Message("switch test morpher"));
    editor->Update(0.1f);
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    editor->Draw();
    grids[0]->Draw();
    grids[1]->Draw();
    renderDevice.EndScene();
    editor->AcceptMessage(Message("save", "fuzz"));
    Core::guiManager().DeleteAllLayers();
    return 0;
}
