// The mesh of a morphing grid: nodes, edges, the triangles the edges close,
// the validity test, the automatic triangulation and copying the other
// grid's mesh.
#include "trophies/MorphingGrid.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <utility>

namespace {

// One margin serves for both lengths in texels and cross products, which are twice an area, so
// changing it moves the clamping of nodes and the tests for parallel, collinear and on-edge alike.
const float kTolerance = 0.0001f;
// Compared strictly with squared distances, so no square root is needed: an offset of (2, 2) gives
// 8 and counts as near, while one of (3, 0) gives 9 and does not.
const float kSnapSquared = 9.0f; // 3 texels

// Twice the signed area of the triangle spanned by u and v; the sign tells on which side of u the
// vector v lies. (4, 0) and (0, 3) give 12, for a triangle of area 6. The products are formed in
// double to keep the precision that float would lose.
double Cross(const FPoint& u, const FPoint& v) { return double(u.x) * v.y - double(u.y) * v.x; }
double Dot(const FPoint& u, const FPoint& v) { return double(u.x) * v.x + double(u.y) * v.y; }
FPoint Minus(const FPoint& u, const FPoint& v) { return FPoint(u.x - v.x, u.y - v.y); }
double Distance2(const FPoint& u, const FPoint& v)
{
    const double dx = double(u.x) - v.x, dy = double(u.y) - v.y;
    return dx * dx + dy * dy;
}

// Folds near-zero values into 0, so that "on the line" becomes a case of its own beside the two
// sides.
int SignOf(double value)
{
    if (std::fabs(value) < kTolerance)
        return 0;
    return value > 0.0 ? 1 : -1;
}

// Puts the numbers in ascending order, so one triangle has one key in the set of triples whatever
// corner it was reached from: 5, 1, 3 becomes 1, 3, 5.
MorphingGrid::Triple Sorted(int a, int b, int c)
{
    MorphingGrid::Triple t = {{a, b, c}};
    std::sort(t.begin(), t.end());
    return t;
}

} // namespace

// The corners sit on the last texel, so a width of 256 gives x = 255. They go round in a ring, and
// AutoEdges relies on this when it joins corner k with corner (k + 1) % 4 as a side.
std::array<FPoint, 4> MorphingGrid::Corners() const
{
    const float w = float(width - 1), h = float(height - 1);
    return {{FPoint(0.0f, 0.0f), FPoint(w, 0.0f), FPoint(w, h), FPoint(0.0f, h)}};
}

// The bound shrinks with each nearer node found. As the comparison is strict, a node exactly on
// the radius is not found, and of two equally near nodes the lower number wins.
int MorphingGrid::FindNode(const FPoint& point, float squaredRadius) const
{
    int best = -1;
    double bestDistance = squaredRadius;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const double d = Distance2(At(int(i)), point);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

int MorphingGrid::FindNode(const FPoint& point) const
{
    return FindNode(point, std::numeric_limits<float>::infinity());
}

// Works in AddingNodes mode alone. The node goes to the end, so existing numbers stay good for the
// edges. It has no edges yet, so the mesh is marked invalid here without a rebuild.
void MorphingGrid::AddNode(const Node& node)
{
    if (mode != AddingNodes)
        return;
    Node added = node;
    float* coordinates[2] = {&added.position.x, &added.position.y};
    const int sizes[2] = {width, height};
    // Clamps each coordinate to 0 .. size - 1 and pulls values within the tolerance onto the
    // border. With a width of 256, x = -2 becomes 0 and x = 300 becomes 255.
    for (int k = 0; k < 2; ++k) {
        const float top = float(sizes[k] - 1);
        if (*coordinates[k] < kTolerance)
            *coordinates[k] = 0.0f;
        if (*coordinates[k] > top - kTolerance)
            *coordinates[k] = top;
    }
    added.position.z = 0.0f;
    nodes.push_back(added);
    valid = false;
}

// Edges refer to nodes by number, so those touching n are dropped and every number above n moves
// down by one. Removing node 2 turns edge 1-4 into 1-3; the order a < b survives the shift.
void MorphingGrid::RemoveNode(int n)
{
    if (mode != RemovingNodes || n < 0 || n >= int(nodes.size()))
        return;
    std::vector<Edge> kept;
    for (const Edge& e : edges) {
        if (e.a == n || e.b == n)
            continue;
        Edge moved;
        moved.a = e.a > n ? e.a - 1 : e.a;
        moved.b = e.b > n ? e.b - 1 : e.b;
        kept.push_back(moved);
    }
    edges.swap(kept);
    nodes.erase(nodes.begin() + n);
    if (selected == n)
        selected = -1;
    else if (selected > n)
        --selected;
    // The triangles still hold the old numbers until this rebuilds them, so it has to follow the
    // erase.
    Validate();
}

// Checks neither the mode, nor the node range, nor crossings; the caller answers for those. The
// new edge has no triangles until BuildTriangles runs.
void MorphingGrid::PushEdge(int a, int b)
{
    if (a == b || HasEdge(a, b))
        return;
    Edge e;
    e.a = std::min(a, b);
    e.b = std::max(a, b);
    edges.push_back(e);
}

void MorphingGrid::AddEdge(int a, int b)
{
    if (mode != AddingEdges)
        return;
    // The selection is dropped before the checks, so a refused edge also clears it.
    selected = -1;
    const int count = int(nodes.size());
    if (a == b || a < 0 || b < 0 || a >= count || b >= count || HasEdge(a, b))
        return;
    if (a > b)
        std::swap(a, b);
    // Edges that merely share an end node do not count as crossing, otherwise no triangle could
    // ever be closed.
    for (const Edge& e : edges)
        if (EdgesCross(a, b, e.a, e.b))
            return;
    PushEdge(a, b);
    Validate();
}

void MorphingGrid::RemoveEdge(int a, int b)
{
    if (mode != ErasingEdges)
        return;
    selected = -1;
    if (a != b && RemoveEdgeBetween(a, b))
        Validate();
}

bool MorphingGrid::HasEdge(int a, int b) const
{
    if (a == b)
        return false;
    for (const Edge& e : edges)
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a))
            return true;
    return false;
}

// Erasing shifts the edges behind the removed one, so the edge numbers kept in the triangles are
// stale until BuildTriangles runs again.
bool MorphingGrid::RemoveEdgeBetween(int a, int b)
{
    const std::size_t before = edges.size();
    edges.erase(std::remove_if(edges.begin(), edges.end(),
                               [a, b](const Edge& e) { return (e.a == a && e.b == b) || (e.a == b && e.b == a); }),
                edges.end());
    return edges.size() != before;
}

bool MorphingGrid::EdgesCross(int a, int b, int c, int d) const
{
    const FPoint A = At(a), B = At(b), C = At(c), D = At(d);
    const FPoint d1 = Minus(B, A), d2 = Minus(D, C);
    const double k = Cross(d1, d2);
    // Parallel segments can only overlap when they lie on one line. There, a point is strictly
    // between two ends when the vectors to them point in opposite ways, a negative dot product.
    // For 0..10 and 5..20 on the x axis, the point 5 gives 5 · -5 = -25, an overlap; 0..10 and
    // 10..20 only touch, give no negative value and pass. Identical segments give none either,
    // which is why AddEdge asks HasEdge first.
    if (std::fabs(k) < kTolerance) {
        if (std::fabs(Cross(Minus(C, A), d1)) >= kTolerance)
            return false;
        return Dot(Minus(C, A), Minus(C, B)) < 0.0 || Dot(Minus(D, A), Minus(D, B)) < 0.0 ||
               Dot(Minus(A, C), Minus(A, D)) < 0.0 || Dot(Minus(B, C), Minus(B, D)) < 0.0;
    }
    // A + t·d1 = C + s·d2.
    const FPoint ca = Minus(C, A);
    // Both parameters run from 0 to 1 along their segments. For (0,0)-(10,10) against
    // (0,10)-(10,0), k is -200 and both products are -100, so t = s = 0.5 and the segments cross.
    const double t = Cross(ca, d2) / k;
    const double s = Cross(ca, d1) / k;
    // Strict bounds let segments meet at an end. When b and d are the same node both parameters
    // are 1 up to rounding, so the margin of 0.9999 on one of them is enough to keep that case
    // out.
    if (std::fabs(d1.x) >= kTolerance)
        return s > 0.0 && s < 0.9999 && t > 0.0 && t < 1.0;
    return t > 0.0 && t < 0.9999 && s > 0.0 && s < 1.0;
}

// Replaces an edge by its two halves through p. Nothing happens when the edge is gone already, as
// when InsertPoints meets the same point again from the triangle on the other side.
void MorphingGrid::SplitEdge(int e1, int e2, int p)
{
    if (!RemoveEdgeBetween(e1, e2))
        return;
    PushEdge(e1, p);
    PushEdge(e2, p);
}

// Triangles and edges refer to each other by index, so they are emptied together. The valid flag
// is not touched; AutoEdges and CopyFrom both call Validate later.
void MorphingGrid::ClearEdges()
{
    edges.clear();
    triangles.clear();
    triples.clear();
}

// Derives the triangles from the edges alone. For each edge it looks for nodes joined to both ends
// and takes the smallest triangle on either side, then links edges and triangles both ways by
// index. Earlier triangle numbers mean nothing after this call.
void MorphingGrid::BuildTriangles()
{
    triangles.clear();
    triples.clear();
    std::map<std::pair<int, int>, int> index;
    std::vector<std::vector<int>> neighbours(nodes.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        Edge& e = edges[i];
        e.triangles[0] = e.triangles[1] = -1;
        // The edge list can be filled from outside, so an edge with a bad node number is passed
        // over. It stays in the list without triangles, as does the second copy of a duplicate,
        // and Validate counts both as bad.
        if (e.a < 0 || e.b < 0 || e.a >= int(nodes.size()) || e.b >= int(nodes.size()))
            continue;
        const std::pair<int, int> key(std::min(e.a, e.b), std::max(e.a, e.b));
        if (index.emplace(key, int(i)).second) {
            neighbours[std::size_t(key.first)].push_back(key.second);
            neighbours[std::size_t(key.second)].push_back(key.first);
        }
    }
    auto edgeOf = [&index](int u, int v) {
        auto found = index.find(std::make_pair(std::min(u, v), std::max(u, v)));
        return found == index.end() ? -1 : found->second;
    };
    for (const auto& entry : index) {
        const int a = entry.first.first, b = entry.first.second;
        const FPoint A = At(a), B = At(b);
        int positive = -1, other = -1;
        double positiveArea = 0.0, otherArea = 0.0;
        for (int c : neighbours[std::size_t(a)]) {
            if (c == b || edgeOf(b, c) < 0)
                continue;
            const double s = Cross(Minus(B, A), Minus(At(c), A));
            // The smallest area wins because three edges may also close round other nodes. With
            // (0,0), (4,0), (0,4) and (1,1) all joined, edge 0-1 sees 16 for node 2 and 4 for node
            // 3; it takes node 3, and the outer triangle is never made.
            if (s > 0.0) {
                if (positive < 0 || s < positiveArea) {
                    positive = c;
                    positiveArea = s;
                }
            } else if (other < 0 || -s < otherArea) {
                other = c;
                otherArea = -s;
            }
        }
        for (int c : {positive, other}) {
            if (c < 0)
                continue;
            // The same triangle turns up again from its other edges; the set lets it in once.
            const Triple triple = Sorted(a, b, c);
            if (!triples.insert(triple).second)
                continue;
            Triangle t;
            t.nodes[0] = a;
            t.nodes[1] = b;
            t.nodes[2] = c;
            // Edge slots follow the nodes: first to second, second to third, first to third.
            // FlipEdges writes its new triangles in the same order.
            t.edges[0] = edgeOf(a, b);
            t.edges[1] = edgeOf(b, c);
            t.edges[2] = edgeOf(a, c);
            const int number = int(triangles.size());
            triangles.push_back(t);
            for (int e : t.edges) {
                Edge& edge = edges[std::size_t(e)];
                if (edge.triangles[0] < 0)
                    edge.triangles[0] = number;
                else if (edge.triangles[1] < 0)
                    edge.triangles[1] = number;
            }
        }
    }
}

namespace {

// The corner of a triangle that is not on the edge a-b.
int Opposite(const MorphingGrid::Triangle& t, int a, int b)
{
    for (int n : t.nodes)
        if (n != a && n != b)
            return n;
    return t.nodes[0];
}

} // namespace

// Rebuilds the triangles and then judges the mesh. An edge is bad when it closes no triangle, or
// when its two triangles lie on the same side of it and so overlap.
void MorphingGrid::Validate()
{
    BuildTriangles();
    const int n = int(nodes.size());
    const int count = int(edges.size());
    int boundary = 0, bad = 0;
    for (const Edge& e : edges) {
        const bool first = e.triangles[0] >= 0, second = e.triangles[1] >= 0;
        if (!first && !second) {
            ++bad;
        } else if (first != second) {
            ++boundary;
        } else {
            const FPoint A = At(e.a), B = At(e.b);
            const int o1 = Opposite(triangles[std::size_t(e.triangles[0])], e.a, e.b);
            const int o2 = Opposite(triangles[std::size_t(e.triangles[1])], e.a, e.b);
            if (Cross(Minus(B, A), Minus(At(o1), A)) * Cross(Minus(B, A), Minus(At(o2), A)) > 0.0)
                ++bad;
        }
    }
    // The edge count of a triangulated area without holes: edges = 3 · nodes - 3 - boundary edges.
    // A square with a node in the middle has 5 nodes, 8 edges and 4 on the boundary, and 15 - 8 =
    // 4 + 3 holds. A loose sixth node makes it 18 - 8 = 10, which fails.
    valid = n >= 3 && bad == 0 && 3 * n - count == boundary + 3;
}

// Discards the edges and builds new ones: thin out the nodes, make sure of four corner nodes, fan
// from a hub near the middle to the corners, insert the remaining nodes into the fan's triangles,
// then flip edges for better shapes. Node numbers may change, so the selection is reset.
void MorphingGrid::AutoEdges()
{
    if (mode == Viewing)
        return;
    ClearEdges();

    // Nodes closer than 3 texels to an earlier one go.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FPoint keep = At(int(i));
        // Compacts in place: the write position never passes the read position, so no node is
        // overwritten before it was looked at.
        std::size_t out = i + 1;
        for (std::size_t j = i + 1; j < nodes.size(); ++j)
            if (!(Distance2(At(int(j)), keep) < kSnapSquared))
                nodes[out++] = nodes[j];
        nodes.resize(out);
    }
    selected = highlighted = -1;

    // The corner nodes.
    const std::array<FPoint, 4> corners = Corners();
    int corner[4];
    for (int k = 0; k < 4; ++k) {
        corner[k] = -1;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (Distance2(At(int(i)), corners[std::size_t(k)]) < kSnapSquared)
                corner[k] = int(i);
        if (corner[k] < 0) {
            nodes.push_back(Node());
            corner[k] = int(nodes.size()) - 1;
        }
        // The reference is taken only after the push_back above, which may move the whole vector.
        Node& node = nodes[std::size_t(corner[k])];
        node.position = Vector3(corners[std::size_t(k)].x, corners[std::size_t(k)].y, 0.0f);
        node.p = node.q = 0.0f;
    }
    auto nearCorner = [&](int n) {
        for (const FPoint& c : corners)
            if (Distance2(At(n), c) < kSnapSquared)
                return true;
        return false;
    };

    // With nothing but corner nodes the nearest one is itself a corner; no edges are made then and
    // the grid ends up invalid.
    const int hub = FindNode(FPoint(width / 2.0f, height / 2.0f));
    if (hub >= 0 && !nearCorner(hub)) {
        std::vector<int> points;
        for (int i = 0; i < int(nodes.size()); ++i)
            if (i != hub && !nearCorner(i))
                points.push_back(i);
        for (int k = 0; k < 4; ++k) {
            PushEdge(corner[k], hub);
            PushEdge(corner[k], corner[(k + 1) % 4]);
        }
        const FPoint H = At(hub);
        for (int k = 0; k < 4; ++k) {
            const int c1 = corner[k], c2 = corner[(k + 1) % 4];
            // A hub lying on the border makes the triangle with that side flat. The side would run
            // through the hub, so it goes, and the two edges from the hub to its ends take its
            // place.
            if (std::fabs(Cross(Minus(At(c1), H), Minus(At(c2), H))) < kTolerance)
                RemoveEdgeBetween(c1, c2);
            else
                InsertPoints(hub, c1, c2, points);
        }
    }
    // FlipEdges works on the triangles and their links, so they have to be built first. It leaves
    // the number of nodes and edges as it is.
    Validate();
    FlipEdges();
}

// Splits the triangle at the first point found inside it or on a side, and treats each part the
// same way with the points left over. On return the list holds what this triangle did not use up,
// ready for the next one of the fan.
void MorphingGrid::InsertPoints(int a0, int b0, int c0, std::vector<int>& points)
{
    // Depth first, as a recursion would go, but on a stack of our own: a
    // mesh of many nodes must not run the program's stack out. The
    // sub-triangles of one split share one list of the points left for them.
    struct Job
    {
        int a, b, c;
        std::size_t list;
    };
    // Lists are added but never removed during the run, so the index in a waiting job stays good.
    std::deque<std::vector<int>> lists;
    lists.push_back(points);
    std::vector<Job> jobs{{a0, b0, c0, 0}};
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        const int a = job.a, b = job.b, c = job.c;
        const FPoint A = At(a), B = At(b), C = At(c);
        if (std::fabs(Cross(Minus(B, A), Minus(C, A))) < kTolerance)
            continue;
        std::vector<int> local;
        int split = -1;
        int subs[3][3];
        int subCount = 0;
        std::vector<int>& list = lists[job.list];
        std::vector<int> rest;
        for (int p : list) {
            const FPoint P = At(p);
            // The side of c-a, a-b and b-c on which P lies. Three equal signs mean inside,
            // whichever way the triangle winds. For a (0,0), b (4,0), c (0,4), the point (1,1)
            // gives 4, 4 and 8, so it is inside; (2,0) gives 8, 0 and 8, so it is on a-b.
            const int sa = SignOf(Cross(Minus(C, P), Minus(A, P)));
            const int sb = SignOf(Cross(Minus(A, P), Minus(B, P)));
            const int sc = SignOf(Cross(Minus(B, P), Minus(C, P)));
            const int zeros = (sa == 0) + (sb == 0) + (sc == 0);
            if (zeros >= 2)
                continue; // on a corner: dropped
            if (zeros == 0 && sa == sb && sb == sc) {
                if (split < 0) {
                    split = p;
                    PushEdge(a, p);
                    PushEdge(b, p);
                    PushEdge(c, p);
                    const int s[3][3] = {{a, p, b}, {b, p, c}, {c, p, a}};
                    std::copy(&s[0][0], &s[0][0] + 9, &subs[0][0]);
                    subCount = 3;
                } else {
                    local.push_back(p);
                }
                continue; // inside: taken off the list either way
            }
            // One zero puts the point on the line of a side. It is between the ends only if the
            // other two signs agree; otherwise o stays -1 and the point is outside.
            if (zeros == 1) {
                int e1 = -1, e2 = -1, o = -1;
                if (sc == 0 && sa == sb) {
                    e1 = b, e2 = c, o = a;
                } else if (sa == 0 && sb == sc) {
                    e1 = c, e2 = a, o = b;
                } else if (sb == 0 && sa == sc) {
                    e1 = a, e2 = b, o = c;
                }
                if (o >= 0) {
                    if (split < 0) {
                        split = p;
                        SplitEdge(e1, e2, p);
                        PushEdge(o, p);
                        const int s[2][3] = {{e1, p, o}, {p, e2, o}};
                        std::copy(&s[0][0], &s[0][0] + 6, &subs[0][0]);
                        subCount = 2;
                    } else {
                        // The point goes into the new list and also stays in the old one, because
                        // the triangle across this side must be split at it too.
                        local.push_back(p);
                    }
                }
            }
            rest.push_back(p); // on an edge or outside: stays
        }
        list.swap(rest);
        if (split < 0)
            continue;
        lists.push_back(local);
        const std::size_t shared = lists.size() - 1;
        // Pushed in reverse, so that the first part is taken next and finished with all its own
        // parts before the second starts. The parts share a list, and what one uses up the next no
        // longer sees.
        for (int i = subCount - 1; i >= 0; --i)
            jobs.push_back(Job{subs[i][0], subs[i][1], subs[i][2], shared});
    }
    points = lists.front();
}

// The Delaunay test: the angles facing the edge from both sides may add up to at most 180 degrees.
// The value is the sine of that sum times a positive factor, so no angle is computed. For an edge
// (-3,0)-(3,0) with (0,1) and (0,-1) opposite, each cross product is 6 and each dot product -8,
// giving -96: not legal. A border edge has nothing to swap with and is legal.
bool MorphingGrid::IsLegalEdge(const Edge& edge) const
{
    if (edge.triangles[0] < 0 || edge.triangles[1] < 0)
        return true;
    const int c = Opposite(triangles[std::size_t(edge.triangles[0])], edge.a, edge.b);
    const int d = Opposite(triangles[std::size_t(edge.triangles[1])], edge.a, edge.b);
    const FPoint A = At(edge.a), B = At(edge.b), C = At(c), D = At(d);
    const double value = std::fabs(Cross(Minus(A, C), Minus(B, C))) * Dot(Minus(A, D), Minus(B, D)) +
                         std::fabs(Cross(Minus(A, D), Minus(B, D))) * Dot(Minus(A, C), Minus(B, C));
    return value >= 0.0;
}

// Replaces an edge a-b that fails IsLegalEdge by the other diagonal c-d of its two triangles,
// until a pass changes nothing. When c and d lie on opposite sides, a failing edge means the four
// nodes form a convex shape, so the new diagonal stays inside it.
void MorphingGrid::FlipEdges()
{
    // Flipping ends on a mesh of sound triangles; rounding on nearly
    // collinear nodes could keep two flips undoing each other, so the
    // number of passes is bounded.
    const std::size_t maxPasses = 4 * edges.size() + 16;
    auto edgeBetween = [this](const Triangle& t, int u, int v) {
        for (int e : t.edges) {
            const Edge& edge = edges[std::size_t(e)];
            if ((edge.a == u && edge.b == v) || (edge.a == v && edge.b == u))
                return e;
        }
        return -1;
    };
    auto relink = [this](int e, int from, int to) {
        if (e < 0)
            return;
        for (int& t : edges[std::size_t(e)].triangles)
            if (t == from) {
                t = to;
                return;
            }
    };
    bool flipped = true;
    std::size_t pass = 0;
    for (; flipped && pass < maxPasses; ++pass) {
        flipped = false;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            Edge& edge = edges[i];
            if (edge.triangles[0] < 0 || edge.triangles[1] < 0 || IsLegalEdge(edge))
                continue;
            const int t1 = edge.triangles[0], t2 = edge.triangles[1];
            const int a = edge.a, b = edge.b;
            const int c = Opposite(triangles[std::size_t(t1)], a, b);
            const int d = Opposite(triangles[std::size_t(t2)], a, b);
            if (c == d)
                continue;
            const int ac = edgeBetween(triangles[std::size_t(t1)], a, c);
            const int bc = edgeBetween(triangles[std::size_t(t1)], b, c);
            const int ad = edgeBetween(triangles[std::size_t(t2)], a, d);
            const int bd = edgeBetween(triangles[std::size_t(t2)], b, d);
            if (ac < 0 || bc < 0 || ad < 0 || bd < 0)
                continue;
            const Triple newFirst = Sorted(a, c, d), newSecond = Sorted(b, c, d);
            // A flip that would make a triangle already in the mesh is left out, since the set
            // holds each triple once.
            if (triples.count(newFirst) || triples.count(newSecond))
                continue;
            triples.erase(Sorted(a, b, c));
            triples.erase(Sorted(a, b, d));
            triples.insert(newFirst);
            triples.insert(newSecond);
            // The edge keeps its index and its two triangle numbers and only changes its ends, so
            // nothing else has to be renumbered.
            edge.a = std::min(c, d);
            edge.b = std::max(c, d);
            Triangle& first = triangles[std::size_t(t1)];
            Triangle& second = triangles[std::size_t(t2)];
            first.nodes[0] = a, first.nodes[1] = c, first.nodes[2] = d;
            first.edges[0] = ac, first.edges[1] = int(i), first.edges[2] = ad;
            second.nodes[0] = b, second.nodes[1] = c, second.nodes[2] = d;
            second.edges[0] = bc, second.edges[1] = int(i), second.edges[2] = bd;
            // The first triangle now holds a, c, d and the second b, c, d. So b-c passes from the
            // first to the second and a-d the other way; a-c and b-d stay where they were.
            relink(bc, t1, t2);
            relink(ad, t2, t1);
            flipped = true;
        }
    }
    if (flipped)
        appLog.LogError("MorphingGrid \"" + _name + "\": edge flipping stopped after " + std::to_string(pass) +
                        " passes");
}

// Moves a node near a corner exactly onto it and also clears its path bend, which CopyFrom does
// not do.
void MorphingGrid::SnapToCorners(Node& node) const
{
    for (const FPoint& c : Corners()) {
        if (Distance2(FPoint(node.position.x, node.position.y), c) < kSnapSquared) {
            node.position = Vector3(c.x, c.y, 0.0f);
            node.p = node.q = 0.0f;
            return;
        }
    }
}

void MorphingGrid::CopyFrom(MorphingGrid& other)
{
    // Copying from itself would clear the very edges it is about to read.
    if (&other == this)
        return;
    ClearEdges();
    nodes = other.nodes;
    edges = other.edges;
    // Positions scale with the image size; a grid without a size yet counts as scale 1, which
    // avoids a division by zero.
    const float sx = other.width > 0 ? float(width) / float(other.width) : 1.0f;
    const float sy = other.height > 0 ? float(height) / float(other.height) : 1.0f;
    for (Node& node : nodes) {
        node.position.x *= sx;
        node.position.y *= sy;
        // Copying snaps the position only; the path bend is kept.
        for (const FPoint& c : Corners()) {
            // Scaling alone misses the corners: from 256 to 512 texels the corner 255 lands on 510
            // instead of 511. The squared distance of 2 is within the limit, so the node is put
            // right.
            if (Distance2(FPoint(node.position.x, node.position.y), c) < kSnapSquared) {
                node.position = Vector3(c.x, c.y, 0.0f);
                break;
            }
        }
    }
    selected = highlighted = -1;
    other.selected = other.highlighted = -1;
    // The copied edges still carry the other grid's triangle numbers; this replaces them with this
    // grid's own.
    Validate();
}

// Appends four nodes in any mode without looking for ones already there, so a second call would
// double them.
void MorphingGrid::AddCorners()
{
    for (const FPoint& c : Corners()) {
        Node node;
        node.position = Vector3(c.x, c.y, 0.0f);
        nodes.push_back(node);
    }
    valid = false;
}
