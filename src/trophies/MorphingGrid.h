// One of the two grids of the developer's morphing editor (widget type
// "MorphingGrid"): a texture shown in a view inside the client rectangle,
// and over it a small triangle mesh of numbered nodes and the edges between
// them. Node i of the first grid is where mesh point i of a morpher starts,
// node i of the second grid where it ends; the triangles the edges close
// become the morpher's triangles.
//
// The developer adds and removes nodes, joins and separates them, lets the
// grid triangulate automatically, drags nodes, sets a node's path bend
// (p with the wheel, q with Control and the wheel), and zooms and pans the
// view. The grid tells the widget "MorphingEditor" of its own layer when it
// takes the focus ("focus changed") and which node a press picked ("node
// click", -1 on release); the editor shows that node in the other grid.
//
// Layer file: a child "clientrect" (x, y, width, height) and optionally
// "background" whose "texture" names the first texture.
#pragma once

#include "core/Types.h"
#include "gui/Widget.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;

namespace Render {
class Texture;
}

class MorphingGrid : public GUI::Widget
{
public:
    // The editing modes; a grid starts in Viewing.
    enum Mode { AddingNodes = 0, RemovingNodes = 1, AddingEdges = 2, ErasingEdges = 3, MovingNodes = 4, Viewing = 5 };

    struct Node
    {
        Vector3 position; // texels of the image, z always 0
        float p = 0.0f;   // the path's bend along the way
        float q = 0.0f;   // and across it
    };

    struct Edge
    {
        int a = 0, b = 0; // a < b
        int triangles[2] = {-1, -1};
    };

    struct Triangle
    {
        int nodes[3] = {0, 0, 0};
        int edges[3] = {-1, -1, -1};
    };

    typedef std::array<int, 3> Triple; // node numbers, ascending

    MorphingGrid(const std::string& name, TiXmlElement* element);
    ~MorphingGrid() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // ---- the widget ----------------------------------------------------------------------
    void SetMode(int mode);
    int GetMode() const { return mode; }
    static const char* ModeName(int mode);
    // Lays the grid out for an image of w × h texels, carrying the nodes
    // over to the new size. A size below one texel is refused (logged).
    void Resize(int w, int h);
    void SetTexture(const std::string& name);
    const std::string& GetTextureName() const { return textureName; }
    // A screen point on the unzoomed view.
    FPoint ToViewPoint(const IPoint& point) const;
    // The screen point of a node position.
    FPoint ToScreen(const Vector3& position) const;
    void Zoom(float factor);
    void Pan(float du, float dv);
    void ClampView();
    void SetFocus(bool focus);
    bool HasFocus() const { return focused; }

    // ---- the mesh ------------------------------------------------------------------------
    // The nearest node strictly within the squared radius; -1 when none.
    int FindNode(const FPoint& point, float squaredRadius) const;
    int FindNode(const FPoint& point) const;
    void AddNode(const Node& node);
    void RemoveNode(int n);
    void AddEdge(int a, int b);
    void RemoveEdge(int a, int b);
    bool HasEdge(int a, int b) const;
    bool RemoveEdgeBetween(int a, int b);
    // The new segment a-b crosses the existing segment c-d.
    bool EdgesCross(int a, int b, int c, int d) const;
    void SplitEdge(int e1, int e2, int p);
    void BuildTriangles();
    void Validate();
    void AutoEdges();
    void InsertPoints(int a, int b, int c, std::vector<int>& points);
    void FlipEdges();
    bool IsLegalEdge(const Edge& edge) const;
    void CopyFrom(MorphingGrid& other);
    void AddCorners();
    // Removes edges and triangles (the nodes stay).
    void ClearEdges();

    const std::vector<Node>& GetNodes() const { return nodes; }
    const std::vector<Edge>& GetEdges() const { return edges; }
    const std::vector<Triangle>& GetTriangles() const { return triangles; }
    const std::set<Triple>& GetTriples() const { return triples; }
    bool IsValid() const { return valid; }
    int Width() const { return width; }
    int Height() const { return height; }
    const IRect& ClientRect() const { return clientRect; }
    const IRect& ViewRect() const { return viewRect; }
    float GetScale() const { return scale; }

    // What the editor fills directly (loading, clearing).
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    int selected = -1;
    int highlighted = -1;
    float zoom = 1.0f;
    FPoint centre = FPoint(0.5f, 0.5f);
    uint32_t nodeColor = 0xFF00FF00u;

    // The widget state the editor's tests look at.
    bool IsPressed() const { return pressed; }
    int Picked() const { return picked; }

private:
    struct Link
    {
        int n1, n2;
        bool positive;
    };

    // Appends the edge a-b (smaller first) unless it is a loop or exists.
    void PushEdge(int a, int b);
    FPoint At(int n) const { return FPoint(nodes[std::size_t(n)].position.x, nodes[std::size_t(n)].position.y); }
    std::array<FPoint, 4> Corners() const;
    void SendToEditor(const Message& message);
    void SnapToCorners(Node& node) const;

    std::vector<Triangle> triangles;
    std::set<Triple> triples;
    bool valid = false;

    int mode = Viewing;
    IRect clientRect;
    std::string textureName;
    Render::Texture* texture = nullptr;
    int width = 0, height = 0;
    bool laidOut = false;
    float uScale = 1.0f, vScale = 1.0f;
    IRect viewRect;
    float scale = 1.0f;
    bool focused = false;
    bool pressed = false;
    bool moved = false;
    float holdTime = 0.0f;
    float labelTime = 0.8f;
    FPoint pressPoint;
    int picked = -1;
    Node pickedCopy;
    FPoint pressTexel;
    std::vector<Link> links;
};

GUI::Widget* CreateMorphingGrid(TiXmlElement* element);
