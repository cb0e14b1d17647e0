// The engine's vertex record and its batches: quads kept in memory and in a
// device buffer, drawn with one call however many they are; the grid mesh,
// a batch laid out as a grid over a picture whose vertices can be moved and
// tinted one by one.
//
// Quad corners: 0 = lower left (uA, vA), 1 = lower right (uB, vA),
// 2 = upper left (uA, vB), 3 = upper right (uB, vB).
#pragma once

#include "core/Math.h"
#include "core/Types.h"

#include <cstdint>
#include <vector>

// 24 bytes: position, colour as 0xAARRGGBB, one coordinate pair.
struct Vertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t color = 0;
    float u = 0.0f, v = 0.0f;

    Vertex() = default;
    Vertex(float x_, float y_, float z_, uint32_t color_, float u_, float v_)
        : x(x_), y(y_), z(z_), color(color_), u(u_), v(v_) {}
};
static_assert(sizeof(Vertex) == 24, "Vertex must stay 24 bytes");

// Non-indexed batch: six vertices per quad.
class VertexBuffer
{
public:
    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer& other);
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer();

    virtual void Resize(int vertices);
    virtual void ResizeQuads(int quads);
    virtual void SetQuadColored(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                const Color& c0, const Color& c1, const Color& c2, const Color& c3,
                                float uA, float uB, float vA, float vB);
    virtual void SetQuad(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                         const Color& color, float uA, float uB, float vA, float vB);
    virtual void SetRotatedQuadUV(int i, float x, float y, float w, float h, float angle, const Color& color,
                                  float uA, float uB, float vA, float vB);
    virtual void SetRotatedQuad(int i, float x, float y, float w, float h, float angle, const Color& color);
    virtual void SetRect(int i, float x, float y, float w, float h, const Color& color);
    // Copies n vertices (n ≤ 0 or beyond the count: all) to the device.
    virtual void Upload(int n = -1);
    // Draws n vertices (n ≤ 0 or beyond the count: all) as a triangle list.
    virtual void Draw(int n = -1);

    // Draws with every vertex's alpha scaled by the current colour's alpha.
    void DrawModulated();
    // Puts `count` vertices, their alpha scaled by alpha / 255, into the
    // device's batch of 2D quads (the triangle list drawn in order with the
    // states in force). False when the device takes none now.
    static bool BatchVertices(const Vertex* vertices, int count, uint32_t alpha = 255);
    // Takes the vertex count's worth of vertices from a text layout.
    void FillFromTextArray(const Vertex* source);

    std::vector<Vertex>& GetVertices() { return vertices; }
    const std::vector<Vertex>& GetVertices() const { return vertices; }
    int GetVertexCount() const { return vertexCount; }
    bool HasDeviceBuffer() const { return deviceBuffer != 0; }

    bool dirty = true;
    int stripPrimitiveCount = 0;   // used by the depth strip only

protected:
    // False (with a log line) when quad i does not fit in the batch.
    bool QuadFits(int i, int verticesPerQuad) const;
    void RecreateDeviceBuffer();

    unsigned deviceBuffer = 0;
    int vertexCount = 0;
    std::vector<Vertex> vertices;
};

// Indexed batch: four vertices and six 16-bit indices per quad.
class VertexBufferIndexed : public VertexBuffer
{
public:
    VertexBufferIndexed() = default;
    VertexBufferIndexed(const VertexBufferIndexed& other);
    ~VertexBufferIndexed() override;

    using VertexBuffer::Resize;
    void ResizeQuads(int quads) override;
    void SetQuadColored(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                        const Color& c0, const Color& c1, const Color& c2, const Color& c3,
                        float uA, float uB, float vA, float vB) override;
    void SetQuad(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                 const Color& color, float uA, float uB, float vA, float vB) override;
    void SetRotatedQuadUV(int i, float x, float y, float w, float h, float angle, const Color& color,
                          float uA, float uB, float vA, float vB) override;
    void SetRect(int i, float x, float y, float w, float h, const Color& color) override;
    // Copies all indices and all vertices.
    void Upload(int n = -1) override;
    // Draws everything, indexed.
    void Draw(int n = -1) override;

    // indices 0: (vertices / 2) × 3.
    virtual void Resize(int vertices, int indices);
    virtual void Recreate(int vertices, int indices);

    std::vector<uint16_t>& GetIndices() { return indices; }
    int GetIndexCount() const { return indexCount; }

    // Writes quad i's four vertices and six indices.
    void WriteQuad(int i, const Vertex& v0, const Vertex& v1, const Vertex& v2, const Vertex& v3);

    // Copies the first n quads (their vertices and indices) to the device and
    // draws them with one call: a batch filled only in part, as the particle
    // systems fill theirs. Nothing for n <= 0; n is capped at the batch.
    void DrawQuads(int n);

protected:
    void UploadIndices();

    int indexCount = 0;
    unsigned indexBuffer = 0;
    std::vector<uint16_t> indices;
};

// A particle: as SetRotatedQuadUV, with the corner offsets scaled by (sx, sy)
// before the rotation.
void SetParticleQuad(VertexBufferIndexed& buffer, int i, float x, float y, float w, float h, float sx, float sy,
                     float angle, const Color& color, float uA, float uB, float vA, float vB);

// A grid of columns × rows vertices over a rectangle.
class GridMesh : public VertexBufferIndexed
{
public:
    // Grids need at least 2 × 2 vertices; a smaller one stays empty.
    GridMesh(int columns, int rows, bool dynamic);

    // The buffer's own forms stay reachable beside the grid's. Its Draw takes
    // the count without a default here, so that Draw() is the grid's alone.
    void Draw(int n) override { VertexBufferIndexed::Draw(n); }
    using VertexBufferIndexed::SetRect;

    void SetRect(const IRect& rect, float uA, float uB, float vA, float vB);
    // mode 0: from the vertex's rest position; 1: from the grid's centre;
    // other: from the rectangle's origin.
    void SetVertexOffset(int column, int row, float x, float y, int mode);
    void SetVertexColor(int column, int row, uint32_t argb);
    void Draw();

    int GetColumns() const { return columns; }
    int GetRows() const { return rows; }
    bool IsValid() const { return valid; }

private:
    void UploadVertices();

    int columns = 0;
    int rows = 0;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    IRect rect;
    float uA = 0.0f, uB = 1.0f, vA = 0.0f, vB = 1.0f;
    bool dynamic = false;
    bool valid = false;
};

namespace SceneGraph {

// Device buffers of scene-graph meshes; they free their device memory.
struct VertexBufferD3D8
{
    int vertexCount = 0;
    int stride = 0;
    unsigned buffer = 0;
    uint32_t format = 0;

    VertexBufferD3D8() = default;
    VertexBufferD3D8(const VertexBufferD3D8&) = delete;
    VertexBufferD3D8& operator=(const VertexBufferD3D8&) = delete;
    ~VertexBufferD3D8();
    // Writes bytes at the start of the buffer.
    void Fill(const void* data, size_t bytes);
};

struct IndexBufferD3D8
{
    int indexCount = 0;
    int indexSize = 2;
    unsigned buffer = 0;

    IndexBufferD3D8() = default;
    IndexBufferD3D8(const IndexBufferD3D8&) = delete;
    IndexBufferD3D8& operator=(const IndexBufferD3D8&) = delete;
    ~IndexBufferD3D8();
    void Fill(const uint16_t* data, int count);
};

} // namespace SceneGraph

// The batch every particle system draws through (300 quads).
extern VertexBufferIndexed particleBatch;
