// The walk-grid editor of the developer mode: painting cells open or closed
// with an owner and a yBound, the keys that change the values painted, the
// overlay that shows the grid, and saving the grid back to PathMap.xml.
#include "people/PersParent.h"

#include "core/DiskFiles.h"
#include "core/DiskIndex.h"
#include "core/Log.h"
#include "app/Input.h"
#include "platform/DurableFile.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>

namespace {

// SavePathMap looks this name up on disk and falls back to the bare name when the lookup finds
// nothing; the log messages use it too.
const char* const kPathMapFile = "PathMap.xml";

// The codes match PathCell::numPerson. Owner 0 has no case of its own and comes out white through
// the default, as would a number outside 1..4.
Color OwnerColor(int owner)
{
    switch (owner) {
    case 1: return Color(0, 0, 255, 255);
    case 2: return Color(0, 255, 0, 255);
    case 3: return Color(0, 255, 255, 255);
    case 4: return Color(255, 255, 0, 255);
    default: return Color(255, 255, 255, 255);
    }
}

// The cell's point, (x, y + h).
FPoint CellPoint(const PathCell& cell)
{
    return FPoint(static_cast<float>(cell.x), static_cast<float>(cell.y) + static_cast<float>(cell.h));
}

// Used for the shading in DrawPathMapEditor, where a closed cell's patch reaches half way to its
// diagonal neighbours.
FPoint Middle(const FPoint& a, const FPoint& b) { return FPoint(0.5f * (a.x + b.x), 0.5f * (a.y + b.y)); }

// A line one pixel wide from (x1, y1) to (x2, y2) in the current colour and
// texturing: the rectangle (0, 0)..(length, 1) turned by the line's angle
// about its start. The corners are worked out here rather than by a matrix
// of its own, so that the lines of a grid go to GL together.
void LineQuad(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The factors turn radians into degrees and back and cancel to about 1, so the angle stays in
    // radians for cos and sin. A line of no length gives atan2(0, 0) = 0 and a quad of no area.
    const float angle = std::atan2(dy, dx) * 180.0f / 3.14159f / 360.0f * 6.2831855f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Turns a corner of the flat rectangle about the start point. For (10, 10) to (10, 30) the
    // length is 20, c about 0 and s about 1: corner(20, 0) lands on (10, 30) and corner(0, 1) on
    // (9, 10), so the width lies to the left of the direction drawn.
    auto corner = [&](float px, float py) { return Vector3(x1 + (px * c + py * -s), y1 + (px * s + py * c), 0.0f); };
    DrawQuadUV(corner(0.0f, 0.0f), corner(length, 0.0f), corner(0.0f, 1.0f), corner(length, 1.0f), 0.0f, 1.0f,
               0.0f, 1.0f);
}

} // namespace

IPoint PersParent::FindEditorCell(const IPoint& point)
{
    IPoint found(-1, -1);
    // The comparison below is strict, so a cell at exactly 1000 is not taken, and of equally near
    // cells the first in line order wins.
    long long best = 1000;
    for (int line = 0; line < static_cast<int>(pathMap.size()); ++line)
        for (int index = 0; index < static_cast<int>(pathMap[line].size()); ++index) {
            const PathCell& cell = pathMap[line][index];
            // Widened to 64 bits before subtracting, so far-off coordinates cannot overflow int. A
            // cell at (100, 50) with h 20 is 10 + 10 = 20 away from the point (110, 60).
            const long long d = std::llabs(static_cast<long long>(cell.x) - point.x) +
                                std::llabs(static_cast<long long>(cell.y) + cell.h - point.y);
            if (d < best) {
                best = d;
                found = IPoint(line, index);
            }
        }
    return found;
}

void PersParent::OnEditorMouseDown(const IPoint& point)
{
    PathCell* cell = GetCell(FindEditorCell(point));
    // Done before the button is looked at, so a right press writes yBound as well as stepping
    // CurPerson.
    if (cell)
        cell->yBound = CuryBoundEditor;
    if (Core::InputState::IsRightButtonDown()) {
        // Keeps CurPerson within the owner codes 0..4: 3 becomes 4, and 4 wraps to 0.
        CurPerson = CurPerson + 1 > 4 ? 0 : CurPerson + 1;
        return;
    }
    if (!cell)
        return;
    cell->open = !cell->open;
    // The first press fixes the value for the whole stroke: pressing an open cell closes it, and
    // the drag then closes every cell it finds. A further press during the stroke flips its own
    // cell but leaves paintValue alone.
    if (!painting) {
        painting = true;
        paintValue = cell->open;
    }
    cell->numPerson = CurPerson;
}

void PersParent::OnEditorMouseMove(const IPoint& point)
{
    if (!painting)
        return;
    if (PathCell* cell = GetCell(FindEditorCell(point))) {
        // Sets the stroke's value instead of flipping, so several moves over one cell leave it the
        // same.
        cell->open = paintValue;
        cell->numPerson = CurPerson;
        cell->yBound = CuryBoundEditor;
    }
}

void PersParent::OnEditorMouseUp(const IPoint&) { painting = false; }

void PersParent::OnEditorKey(int key)
{
    switch (key) {
    case 'a': SavePathMap(); break;
    case 'q': CurHeightEditor -= 1; break;
    case 'w': CurHeightEditor += 1; break;
    case 'z': CurHeightEditor -= 5; break;
    case 'x': CurHeightEditor += 5; break;
    case 'r': CuryBoundEditor -= 1; break;
    case 't': CuryBoundEditor += 1; break;
    case '[': CuryBoundEditor -= 10; break;
    case ']': CuryBoundEditor += 10; break;
    case 'b':
        editorToggle = !editorToggle;
        // Only switching off reads the file, so edits to be kept have to be saved with 'a' first.
        if (!editorToggle)
            LoadPathMap();
        break;
    case 'l': LoadPathMap(); break;
    default: break;
    }
}

bool PersParent::SavePathMap()
{
    // Without this check an empty grid would replace the file with a bare root element.
    if (pathMap.empty()) {
        appLog.WriteError("PersParent", std::string(kPathMapFile) + " is not saved: the walk grid is empty");
        return false;
    }
    TiXmlDocument document;
    // InsertEndChild stores a copy and returns a pointer to it, so the temporary may die here; the
    // document owns the copy.
    TiXmlElement* root = document.InsertEndChild(TiXmlElement("root"))->ToElement();
    for (const std::vector<PathCell>& cells : pathMap) {
        TiXmlElement* line = root->InsertEndChild(TiXmlElement("Line"))->ToElement();
        // No index is written: a cell's place in the grid is only the order of the Line and Elem
        // elements. The search results, cost and visited, are left out.
        for (const PathCell& cell : cells) {
            TiXmlElement* elem = line->InsertEndChild(TiXmlElement("Elem"))->ToElement();
            elem->SetAttribute("x", cell.x);
            elem->SetAttribute("y", cell.y);
            elem->SetAttribute("yBound", cell.yBound);
            elem->SetAttribute("h", cell.h);
            elem->SetAttribute("t", cell.open ? 1 : 0);
            elem->SetAttribute("numPerson", cell.numPerson);
            elem->SetAttribute("numSound", cell.numSound);
        }
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    std::string path = FindDiskPath(kPathMapFile);
    if (path.empty())
        path = kPathMapFile;
    // The full text goes to a neighbour file first and takes the real name only once written, so a
    // failed write leaves the old map untouched.
    const std::string temporary = path + ".tmp";
    std::string error;
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error)) {
        appLog.WriteError("PersParent", std::string(kPathMapFile) + " not saved, the old file stays: " + error);
        return false;
    }
    if (!Platform::ReplaceFile(temporary, path, error)) {
        appLog.WriteError("PersParent", std::string(kPathMapFile) + " not saved, the old file stays: " + error);
        // The swap failed, so the finished temporary is removed instead of being left beside the
        // map.
        DeleteFileByName(temporary);
        return false;
    }
    ForgetDiskIndex();
    appLog.Write("PersParent: the walk grid is saved to " + path, "Gray");
    return true;
}

void PersParent::DrawLine(float x1, float y1, float x2, float y2)
{
    // Texturing is on after every call, whatever it was before. DrawPathMapEditor calls LineQuad
    // directly to avoid this switch for each link.
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    LineQuad(x1, y1, x2, y2);
    Render::TextureUploader::SetTexturing(true);
}

void PersParent::DrawPathMapEditor() const
{
    const int lines = static_cast<int>(pathMap.size());
    // The whole grid is drawn untextured, its lines and shaded cells in one
    // go.
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // Each cell looks only to the next line and the next cell, so no link is drawn twice. The last
    // line and each line's last cell serve only as neighbours.
    for (int i = 0; i + 1 < lines; ++i) {
        const std::vector<PathCell>& row = pathMap[i];
        for (int j = 0; j + 1 < static_cast<int>(row.size()); ++j) {
            const PathCell& c = row[j];
            const FPoint p = CellPoint(c);
            // Lines may be shorter than the first: what lies past a line's
            // end is left out.
            const PathCell* d = GetCell(i + 1, j);
            const PathCell* r = GetCell(i, j + 1);
            if (c.open) {
                // A link takes the colour of the cell it starts from, even when the other end has
                // another owner.
                PushColor(OwnerColor(c.numPerson));
                if (d && d->open) {
                    const FPoint q = CellPoint(*d);
                    LineQuad(p.x, p.y, q.x, q.y);
                }
                if (r && r->open) {
                    const FPoint q = CellPoint(*r);
                    LineQuad(p.x, p.y, q.x, q.y);
                }
                // Pairs with the push above; the closed branch pushes no colour, so its continue
                // leaves nothing to undo.
                PopColor();
            } else if (i > 0 && j > 0) {
                const PathCell* a = GetCell(i - 1, j + 1);
                const PathCell* b = GetCell(i + 1, j + 1);
                const PathCell* e = GetCell(i + 1, j - 1);
                const PathCell* f = GetCell(i - 1, j - 1);
                // A patch needs all four diagonal neighbours; beside a shorter line it is skipped.
                if (!a || !b || !e || !f)
                    continue;
                const FPoint ma = Middle(p, CellPoint(*a)), mb = Middle(p, CellPoint(*b));
                const FPoint me = Middle(p, CellPoint(*e)), mf = Middle(p, CellPoint(*f));
                const Color shade(0, 0, 0, 140);
                // The corners form two edges, each running from line i - 1 to i + 1, the order
                // LineQuad uses too. With cells 20 pixels apart and no heights, the patch is 20 by
                // 20 around the cell and meets those of closed neighbours.
                DrawQuadColored(Vector3(ma.x, ma.y, 0.0f), Vector3(mb.x, mb.y, 0.0f), Vector3(mf.x, mf.y, 0.0f),
                                Vector3(me.x, me.y, 0.0f), shade, shade, shade, shade, 0.0f, 1.0f, 0.0f, 1.0f);
            }
        }
    }
    PushColor(Color(0, 255, 0, 100));
    DrawSizedRect(0.0f, 0.0f, 210.0f, 80.0f);
    PopColor();
    // Switched back on before the text is printed, and left on for whatever draws next.
    Render::TextureUploader::SetTexturing(true);
    SetCurrentFont("arial");
    auto print = [](int y, const std::string& text) { PrintText(5, y, text, 1.0f, 0, false); };
    print(60, "PATH MAP EDITOR MODE");
    print(45, "CurHeightEditor = " + std::to_string(CurHeightEditor));
    print(30, "CuryBoundEditor = " + std::to_string(CuryBoundEditor));
    print(85, "CurPerson = " + std::to_string(CurPerson));
    print(15, vertical ? "PoVerticali" : "PoGorizontali");
    print(0, firstClick ? "FirstClick" : "SecondClick");
}

void PersParent::DrawPath() const
{
    // Fewer than two steps have no leg to draw; n steps give n - 1 lines.
    if (path.size() > 1) {
        PushColor(Color(255, 0, 0, 255));
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const PathStep& a = path[i];
            const PathStep& b = path[i + 1];
            DrawLine(static_cast<float>(a.x), static_cast<float>(a.y + a.h), static_cast<float>(b.x),
                     static_cast<float>(b.y + b.h));
        }
        PopColor();
    }
    SetCurrentFont("arial");
    // Runs over every step, so a path of a single step still shows its number 0 though it has no
    // line.
    for (std::size_t i = 0; i < path.size(); ++i)
        PrintText(path[i].x + 20, path[i].y, std::to_string(i), 1.0f, 0, false);
}
