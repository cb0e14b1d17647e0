/*
 * Edits two paired meshes on command and converts them to and from a "Morpher" XML element.
 * Commands enter through AcceptMessage, and "Init" has to come first because it looks up the layer
 * and both grids. A node's index pairs it with its twin in the other grid, so building and loading
 * keep both lists in the same order. BuildMorpherXml fills `element`, which feeds both the test
 * morph and the save; LoadMorpher goes the other way. `focusedGrid` decides which mesh a grid
 * command reaches, and `saved` carries a finished save over to Escape.
 */
#include "trophies/MorphingEditor.h"

#include "base/ContentXml.h"
#include "core/DiskIndex.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/XmlDepth.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "platform/DurableFile.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/TextureUpload.h"
#include "trophies/Morpher.h"
#include "trophies/MorphingGrid.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace {

const float kDefaultLifetime = 2.5f;
const char* const kLoadLayer = "MorphLoadDlgLayer";
const char* const kLoadList = "Morphers";
// The database is a settings file: anything longer is not one.
const std::size_t kMaxDatabaseSize = std::size_t(1) << 24;

// A float as the default stream formatting writes it, in the "C" locale.
std::string FloatText(float value) { return Core::FormatDouble("%g", double(value)); }

// Six significant digits are kept, so 123.4567 is written as 123.457. LoadMorpher reads back the
// first two numbers and sets z to 0.
std::string PointText(const Vector3& p)
{
    return FloatText(p.x) + "," + FloatText(p.y) + "," + FloatText(p.z);
}

bool ScanNumber(const char* text, int& value) { return Core::ScanInt(text, value); }
bool ScanNumber(const char* text, float& value) { return Core::ScanFloat(text, value); }

// The numbers of a "," list, empty pieces skipped; a piece that does not
// start a number reads as 0.
template <class T> std::vector<T> Numbers(const char* text)
{
    std::vector<T> out;
    if (!text)
        return out;
    std::string piece;
    const std::string all(text);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(',', start);
        if (end == std::string::npos)
            end = all.size();
        piece = all.substr(start, end - start);
        if (!piece.empty()) {
            T value = T();
            if (!ScanNumber(piece.c_str(), value))
                value = T();
            out.push_back(value);
        }
        start = end + 1;
    }
    return out;
}

// Missing, unreadable and non-finite values all come back as 0. BuildMorpherXml leaves p and q out
// when both are 0, so the two agree.
float ParameterOf(const TiXmlElement* element, const char* name)
{
    float value = 0.0f;
    const char* text = element->Attribute(name);
    if (!text || !Core::ScanFloat(text, value) || !std::isfinite(value))
        return 0.0f;
    return value;
}

bool StrictFlag(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    if (!text)
        return false;
    const std::string value(text);
    return value == "true" || value == "1";
}

// The database as it stands on disk, or a new one when there is none yet.
// False (logged) when the file holds something that is not a database: it
// is then left alone rather than overwritten.
bool ReadDatabase(TiXmlDocument& doc)
{
    std::string text;
    {
        // The content comes either from memory (`data`) or through an open handle. With neither,
        // `text` stays empty and the caller gets a new database.
        File f(kMorphersDbFile);
        if (f.data) {
            text.assign(reinterpret_cast<const char*>(f.data), std::size_t(f.size));
        } else if (f.handle) {
            char piece[16384];
            std::size_t got = 0;
            while ((got = std::fread(piece, 1, sizeof piece, f.handle)) > 0 && text.size() <= kMaxDatabaseSize)
                text.append(piece, got);
        }
    }
    if (text.size() > kMaxDatabaseSize) {
        appLog.LogError(kMorphersDbFile + " is too large to be a morpher database; not saved");
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
        // The depth is measured on the raw text, before Parse, because TinyXML parses nested
        // elements recursively and a very deep file would use up the stack.
        if (XmlNestingDepth(text) > 64) {
            appLog.LogError(kMorphersDbFile + " is nested too deeply; not saved");
            return false;
        }
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (doc.Error()) {
            appLog.LogError(kMorphersDbFile + " is not well-formed (" + doc.ErrorDesc() + "); not saved");
            return false;
        }
    }
    if (!doc.RootElement())
        doc.InsertEndChild(TiXmlElement("MorphersDB"));
    return true;
}

} // namespace

// `element` starts as an empty "Morpher" so that GetElement has something to refer to before the
// first build. The grid pointers stay null until "Init" arrives.
MorphingEditor::MorphingEditor(const std::string& name, TiXmlElement* xml)
    : GUI::Widget(name, xml), element(new TiXmlElement("Morpher"))
{
}

// Defined here because the header only forward-declares Morpher and TiXmlElement, and unique_ptr
// needs the complete types to delete them.
MorphingEditor::~MorphingEditor() {}

MorphingGrid* MorphingEditor::GridNamed(const std::string& name) const
{
    return layer ? dynamic_cast<MorphingGrid*>(layer->getWidget(name)) : nullptr;
}

MorphingGrid* MorphingEditor::OtherGrid(const MorphingGrid* grid) const
{
    if (grid == grid1)
        return grid2;
    if (grid == grid2)
        return grid1;
    return nullptr;
}

// Calls the widget directly, so the message has been handled when this returns. A missing layer or
// widget drops it silently, which lets the editor run without its check boxes or load dialog.
void MorphingEditor::SendToWidget(const std::string& layerName, const std::string& widget, const Message& message)
{
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer(layerName))
        return;
    if (Layer* target = layers.getLayer(layerName))
        if (GUI::Widget* w = target->getWidget(widget))
            w->AcceptMessage(message);
}

void MorphingEditor::Init()
{
    Core::GUIManager& layers = Core::guiManager();
    layer = layers.HasLayer(getLayerName()) ? layers.getLayer(getLayerName()) : nullptr;
    grid1 = GridNamed("MorphingGrid1");
    grid2 = GridNamed("MorphingGrid2");
    // Both grids must be known before this call. SetFocus sends "focus changed" back to the editor
    // at once, and that branch compares the sender with grid1 and grid2 and takes the focus from
    // the other one.
    if (grid1)
        grid1->SetFocus(true);
    lifetime = kDefaultLifetime;
}

void MorphingEditor::SetLifetime(float seconds)
{
    if (seconds > 5.0f)
        seconds = 5.0f;
    // The negated comparison also catches NaN, which fails `>=` and so ends up as 0.5 instead of
    // passing through.
    if (!(seconds >= 0.5f))
        seconds = 0.5f;
    lifetime = seconds;
}

// Sets the field and makes the check box show it. The box's own reports are handled in
// AcceptMessage, which writes the field directly, so the two do not answer each other endlessly.
void MorphingEditor::SetSrcFading(bool on)
{
    sourceFading = on;
    SendToWidget(getLayerName(), "SrcFading", Message("SetState", on ? "1" : "0"));
}

void MorphingEditor::SetFlipH(bool on)
{
    flipH = on;
    SendToWidget(getLayerName(), "FlipH", Message("SetState", on ? "1" : "0"));
}

void MorphingEditor::SetFlipV(bool on)
{
    flipV = on;
    SendToWidget(getLayerName(), "FlipV", Message("SetState", on ? "1" : "0"));
}

void MorphingEditor::MoveTexSelector(MorphingGrid* grid)
{
    Core::GUIManager& layers = Core::guiManager();
    if (!grid || !layers.HasLayer("MorphTexSelectionLayer"))
        return;
    Layer* selection = layers.getLayer("MorphTexSelectionLayer");
    GUI::Widget* selector = selection ? selection->getWidget("TexSelector") : nullptr;
    if (!selector)
        return;
    const IRect& view = grid->ViewRect();
    const IPoint size = selector->getSize();
    selector->setPosition(IPoint(view.x + (view.width - size.x) / 2, view.y + (view.height - size.y) / 2));
}

// A morph needs a picture on each side and the same triangles between the same node indices. Two
// valid meshes can still differ here, for example when the diagonal of a square runs the other way
// in one of them.
bool MorphingEditor::CanPlay() const
{
    return grid1 && grid2 && !grid1->GetTextureName().empty() && !grid2->GetTextureName().empty() &&
           grid1->IsValid() && grid2->IsValid() && grid1->GetTriples() == grid2->GetTriples();
}

// Besides filling `element` this changes the grids, because it evens out p and q between twin
// nodes. When the early checks fail, `element` keeps its former content.
bool MorphingEditor::BuildMorpherXml(const std::string& name)
{
    if (!grid1 || !grid2)
        return false;
    if (grid1->nodes.size() != grid2->nodes.size()) {
        appLog.LogError("MorphingEditor: the grids hold " + std::to_string(grid1->nodes.size()) + " and " +
                        std::to_string(grid2->nodes.size()) + " nodes; the morpher \"" + name +
                        "\" is not built");
        return false;
    }
    // A new element, so that the attributes stand in their order.
    element.reset(new TiXmlElement("Morpher"));
    element->SetAttribute("name", name);
    element->SetAttribute("src_texture_id", grid1->GetTextureName());
    element->SetAttribute("dst_texture_id", grid2->GetTextureName());
    element->SetAttribute("lifetime", FloatText(lifetime));
    element->SetAttribute("source_fading", sourceFading ? "1" : "0");
    element->SetAttribute("flip_h", flipH ? "1" : "0");
    element->SetAttribute("flip_v", flipV ? "1" : "0");
    // Centres a picture of the source grid's size on the 800 x 600 screen: a width of 300 gives x
    // = 250. Save replaces this in the entry it stores.
    element->SetAttribute("position", std::to_string((800 - grid1->Width()) / 2) + "," +
                                          std::to_string((600 - grid1->Height()) / 2));

    // Twins share one p and q. The source node's pair wins when either value is non-zero,
    // otherwise the destination's pair is copied back. After this loop it is enough to read them
    // from grid1.
    for (std::size_t i = 0; i < grid1->nodes.size(); ++i) {
        MorphingGrid::Node& source = grid1->nodes[i];
        MorphingGrid::Node& destination = grid2->nodes[i];
        if (source.p != 0.0f || source.q != 0.0f) {
            destination.p = source.p;
            destination.q = source.q;
        } else if (destination.p != 0.0f || destination.q != 0.0f) {
            source.p = destination.p;
            source.q = destination.q;
        }
    }
    // Vertices are written in node order because the triangles name them by index and LoadMorpher
    // rebuilds both node lists in document order.
    for (std::size_t i = 0; i < grid1->nodes.size(); ++i) {
        const MorphingGrid::Node& node = grid1->nodes[i];
        TiXmlElement vertex("vertex");
        vertex.SetAttribute("index", int(i));
        vertex.SetAttribute("src", PointText(node.position));
        vertex.SetAttribute("dst", PointText(grid2->nodes[i].position));
        if (node.p != 0.0f || node.q != 0.0f) {
            vertex.SetAttribute("p", FloatText(node.p));
            vertex.SetAttribute("q", FloatText(node.q));
        }
        element->InsertEndChild(vertex);
    }
    for (const MorphingGrid::Triple& t : grid1->GetTriples()) {
        TiXmlElement triangle("triangle");
        triangle.SetAttribute("indices",
                              std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]));
        element->InsertEndChild(triangle);
    }
    return true;
}

// A toggle: a running test is dropped and the grids are shown again, otherwise a new test is
// built. Failures on the way return before the grids are hidden.
void MorphingEditor::SwitchTestMorpher()
{
    if (testMorpher) {
        testMorpher.reset();
        if (grid1)
            grid1->setVisible(true);
        if (grid2)
            grid2->setVisible(true);
        return;
    }
    if (!CanPlay() || !BuildMorpherXml("tmp_morpher"))
        return;
    testMorpher = CreateMorpherFromXml(element.get(), "tmp_morpher");
    if (!testMorpher)
        return;
    grid1->setVisible(false);
    grid2->setVisible(false);
    testMorpher->pingPong = true;
    testMorpher->Start();
    appLog.Write("MorphingEditor: the test morph plays", "Gray");
}

void MorphingEditor::Save(const std::string& name)
{
    if (name.empty() || !grid1 || !grid2)
        return;
    if (!BuildMorpherXml(name))
        return;
    TiXmlDocument doc;
    if (!ReadDatabase(doc))
        return;
    TiXmlElement* root = doc.RootElement();
    for (TiXmlElement* e = root->FirstChildElement("Morpher"); e;) {
        // The sibling is fetched first because RemoveChild deletes `e`. The loop runs to the end,
        // so several entries of the same name all go.
        TiXmlElement* next = e->NextSiblingElement("Morpher");
        const char* entry = e->Attribute("name");
        if (entry && name == entry)
            root->RemoveChild(e);
        e = next;
    }
    // InsertEndChild stores a clone, so only the saved entry gets the new position and `element`
    // keeps the centred one. A morpher that is saved again moves to the end.
    if (TiXmlNode* added = root->InsertEndChild(*element))
        added->ToElement()->SetAttribute("position", "0,0");

    // The new database takes the old one's name only once it is written.
    TiXmlPrinter printer;
    doc.Accept(&printer);
    std::string path = FindDiskPath(kMorphersDbFile);
    if (path.empty())
        path = kMorphersDbFile;
    const std::string temporary = path + ".tmp";
    std::string error;
    // The replacement is tried only after a successful write. If either step fails, the temporary
    // file is removed and `saved` is left as it was.
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error) ||
        !Platform::ReplaceFile(temporary, path, error)) {
        std::remove(temporary.c_str());
        appLog.LogError("MorphingEditor: " + path + " was not saved: " + error);
        return;
    }
    ForgetDiskIndex();
    // Set only after the replacement has succeeded; it tells Escape that morphMap is out of date.
    saved = true;
    appLog.Write("MorphingEditor: the morpher \"" + name + "\" is saved", "Gray");
}

void MorphingEditor::InitLoadDialog()
{
    // Cleared before the checks below, so an absent or unreadable database leaves an empty list
    // instead of old names.
    SendToWidget(kLoadLayer, kLoadList, Message("Clear"));
    if (!FileExists(kMorphersDbFile))
        return;
    TiXmlDocument doc;
    if (!LoadContentXml(kMorphersDbFile, doc))
        return;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("Morpher"); e;
         e = e->NextSiblingElement("Morpher")) {
        if (const char* name = e->Attribute("name"))
            SendToWidget(kLoadLayer, kLoadList, Message("Add", std::string(name)));
    }
}

void MorphingEditor::LoadMorpher(const std::string& name)
{
    if (name.empty() || !grid1 || !grid2)
        return;
    TiXmlDocument doc;
    if (!LoadContentXml(kMorphersDbFile, doc))
        return;
    const TiXmlElement* found = nullptr;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("Morpher"); e && !found;
         e = e->NextSiblingElement("Morpher")) {
        const char* entry = e->Attribute("name");
        if (entry && name == entry)
            found = e;
    }
    if (!found)
        return;

    const char* source = found->Attribute("src_texture_id");
    const char* destination = found->Attribute("dst_texture_id");
    // The textures go first because SetTexture resizes the grid and rescales its nodes. With the
    // nodes already loaded, a change from a 200 to a 400 texel wide picture would turn a stored x
    // of 100 into 200.
    grid1->SetTexture(source ? source : "");
    grid2->SetTexture(destination ? destination : "");
    float seconds = kDefaultLifetime;
    if (const char* text = found->Attribute("lifetime"))
        Core::ScanFloat(text, seconds);
    SetLifetime(seconds);
    SetSrcFading(StrictFlag(found, "source_fading"));
    SetFlipH(StrictFlag(found, "flip_h"));
    SetFlipV(StrictFlag(found, "flip_v"));

    for (MorphingGrid* grid : {grid1, grid2}) {
        grid->selected = grid->highlighted = -1;
        grid->ClearEdges();
        grid->nodes.clear();
    }
    const std::string where = kMorphersDbFile + ", morpher \"" + name + "\": ";
    const TiXmlElement* child = found->FirstChildElement();
    // Skips to the first vertex, and the loop below ends at the first other element. The vertices
    // therefore have to stand in one unbroken run.
    while (child && child->ValueStr() != "vertex")
        child = child->NextSiblingElement();
    for (; child && child->ValueStr() == "vertex"; child = child->NextSiblingElement()) {
        const std::vector<float> src = Numbers<float>(child->Attribute("src"));
        const std::vector<float> dst = Numbers<float>(child->Attribute("dst"));
        if (src.size() < 2 || dst.size() < 2 || !std::isfinite(src[0]) || !std::isfinite(src[1]) ||
            !std::isfinite(dst[0]) || !std::isfinite(dst[1])) {
            appLog.LogError(where + "a vertex without two numbers in \"src\" and \"dst\" is skipped");
            continue;
        }
        MorphingGrid::Node node;
        // Both grids get their node in the same pass and with the same p and q, which keeps twins
        // at equal indices.
        node.p = ParameterOf(child, "p");
        node.q = ParameterOf(child, "q");
        node.position = Vector3(src[0], src[1], 0.0f);
        grid1->nodes.push_back(node);
        node.position = Vector3(dst[0], dst[1], 0.0f);
        grid2->nodes.push_back(node);
    }

    const int count = int(grid1->nodes.size());
    // Pairs are stored as (smaller, larger), so a side shared by two triangles is kept once:
    // "0,1,2" and "2,1,3" give 0-1, 0-2, 1-2, 1-3 and 2-3, five edges instead of six.
    std::set<std::pair<int, int>> edges;
    child = found->FirstChildElement();
    while (child && child->ValueStr() != "triangle")
        child = child->NextSiblingElement();
    for (; child && child->ValueStr() == "triangle"; child = child->NextSiblingElement()) {
        const std::vector<int> n = Numbers<int>(child->Attribute("indices"));
        if (n.size() < 3 || n[0] < 0 || n[1] < 0 || n[2] < 0 || n[0] >= count || n[1] >= count || n[2] >= count) {
            appLog.LogError(where + "a triangle that does not name three of its " + std::to_string(count) +
                            " vertices is skipped");
            continue;
        }
        const std::pair<int, int> sides[3] = {{n[0], n[1]}, {n[1], n[2]}, {n[0], n[2]}};
        // A repeated index would join a node to itself, so that side is left out: "4,4,5" adds
        // only the edge 4-5.
        for (const auto& side : sides)
            if (side.first != side.second)
                edges.insert(std::make_pair(std::min(side.first, side.second), std::max(side.first, side.second)));
    }
    for (MorphingGrid* grid : {grid1, grid2}) {
        for (const auto& e : edges) {
            MorphingGrid::Edge edge;
            edge.a = e.first;
            edge.b = e.second;
            grid->edges.push_back(edge);
        }
        grid->Validate();
    }
}

void MorphingEditor::Clear()
{
    for (MorphingGrid* grid : {grid1, grid2}) {
        if (!grid)
            continue;
        grid->centre = FPoint(0.5f, 0.5f);
        grid->zoom = 1.0f;
        grid->selected = grid->highlighted = -1;
        grid->ClearEdges();
        grid->nodes.clear();
        grid->AddCorners();
    }
}

// Steps out one level at a time: a running test is stopped first, and only the next call leaves
// the editor. Without a handler on the layer nothing happens and `saved` stays set.
void MorphingEditor::Escape()
{
    if (testMorpher) {
        SwitchTestMorpher();
        return;
    }
    MessageFunc* handler = layer ? layer->GetHandler() : nullptr;
    if (!handler)
        return;
    // The reload comes before the handler is told, so morphMap already holds the new entries when
    // the editor is left.
    if (saved) {
        saved = false;
        morphMap.Reload(kMorphersDbFile);
    }
    appLog.Write("MorphingEditor: left", "Gray");
    (*handler)(Message("exit morphing editor"));
}

void MorphingEditor::Update(float dt)
{
    if (testMorpher)
        testMorpher->Update(dt);
}

void MorphingEditor::Draw()
{
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(80, 80, 80));
    DrawSizedRect(0.0f, 0.0f, 800.0f, 600.0f);
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    if (testMorpher)
        testMorpher->Draw();
    if (grid1) {
        const IRect& client = grid1->ClientRect();
        SetCurrentFont("arial");
        PrintText(client.x + 95, client.y + client.height + 21, "Lifetime:", 1.0f, 2, false);
        PrintText(client.x + 95, client.y + client.height + 3, FloatText(lifetime), 1.0f, 2, false);
    }
}

void MorphingEditor::AcceptMessage(const Message& message)
{
    const std::string& name = message.publisher;
    const std::string& data = message.data;
    if (name == "Init") {
        Init();
    } else if (name == "move tex selector") {
        MoveTexSelector(GridNamed(data));
    } else if (name == "set focus") {
        if (MorphingGrid* grid = GridNamed(data))
            grid->SetFocus(true);
    } else if (name == "focus changed") {
        MorphingGrid* grid = GridNamed(data);
        // The HasFocus test ends the exchange: SetFocus(false) on the other grid sends "focus
        // changed" too, and that nested call stops here. `focusedGrid` thus stays with the grid
        // that gained the focus.
        if (grid && grid->HasFocus() && (grid == grid1 || grid == grid2)) {
            focusedGrid = grid;
            if (MorphingGrid* other = OtherGrid(grid))
                other->SetFocus(false);
        }
    } else if (name == "node click") {
        // The focused grid reports the index it picked, and the other grid highlights the twin; -1
        // clears the highlight.
        if (focusedGrid)
            if (MorphingGrid* other = OtherGrid(focusedGrid))
                other->AcceptMessage(message);
    } else if (name == "duplicate grid") {
        if (focusedGrid)
            if (MorphingGrid* other = OtherGrid(focusedGrid))
                other->CopyFrom(*focusedGrid);
    } else if (name == "node color") {
        // The top byte is forced to 0xFF whatever the message carries, so 0x00FF8800 becomes
        // 0xFFFF8800.
        if (focusedGrid)
            focusedGrid->nodeColor = uint32_t(message.integerParam) | 0xFF000000u;
    } else if (name.compare(0, 4, "grid") == 0) {
        // "grid" and one separator, then the grid's own message.
        if (focusedGrid && name.size() > 5) {
            // "grid add nodes" reaches the focused grid as "add nodes". A name with nothing after
            // the separator is ignored.
            Message forwarded(message);
            forwarded.publisher = name.substr(5);
            focusedGrid->AcceptMessage(forwarded);
        }
    } else if (name == "switch test morpher") {
        SwitchTestMorpher();
    } else if (name == "escape") {
        Escape();
    } else if (name == "save") {
        Save(data);
    } else if (name == "init load dlg") {
        InitLoadDialog();
    } else if (name == "load") {
        LoadMorpher(data);
    } else if (name == "clear") {
        Clear();
    } else if (name == "lifetime") {
        if (data == "inc")
            SetLifetime(lifetime + 0.5f);
        else if (data == "dec")
            SetLifetime(lifetime - 0.5f);
    } else if (name == "src fading state" || name == "fliph state" || name == "flipv state") {
        // Reports from the check boxes. A non-zero number means on; text that is not a number
        // counts as off.
        int value = 0;
        if (!Core::ScanInt(data.c_str(), value))
            value = 0;
        if (name == "src fading state")
            sourceFading = value != 0;
        else if (name == "fliph state")
            flipH = value != 0;
        else
            flipV = value != 0;
    } else if (name == "zoom in" || name == "zoom out" || name == "cliprect left" || name == "cliprect right" ||
               name == "cliprect down" || name == "cliprect up") {
        if (focusedGrid)
            focusedGrid->AcceptMessage(message);
    }
}

Message MorphingEditor::QueryState(const Message& query)
{
    // The answer is 1 or 0; other queries get an empty message.
    if (query.is("can play"))
        return Message("answer", CanPlay() ? 1 : 0);
    return Message();
}

GUI::Widget* CreateMorphingEditor(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<MorphingEditor>(element);
}
