/*
 * Keeps batches of quads and grids as vertices in memory with a copy in a GL buffer, and draws
 * them as triangle lists. Setters write only the memory vertices; an upload carries them to the
 * device buffer, and the dirty flag tells DrawModulated that the two may differ. The plain batch
 * spends six vertices on a quad, while the indexed batch and the grid built on it share corners
 * through 16-bit indices. Creating, filling and deleting buffers may start on another thread and
 * then wait for the main thread, but the draw calls go straight to the device and belong on the
 * main thread.
 */
#include "render/VertexBuffer.h"
#include "render/VertexBatchDevice.h"

#include "core/Log.h"
#include "platform/GlDevice.h"
#include "render/UploadQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace {

Platform::GlDevice& Gl()
{
    return batchDevice().GetDevice();
}

// GL is used on the main thread only. Buffers made, filled or dropped on
// another thread (widgets built by the loading thread's scripts) go through
// the upload queue, which runs the call on the main thread and waits for it.
template <class Call>
void OnMainThread(const Call& call)
{
    if (Render::UploadQueue::OnMainThread())
        call();
    else
        Render::UploadQueue::Instance().Run(call);
}

unsigned CreateDeviceBuffer(bool indices, size_t bytes)
{
    unsigned id = 0;
    // The lambda can write to the local id by reference because OnMainThread returns only after
    // the call has run, on whichever thread that was.
    OnMainThread([&] { id = Gl().CreateBuffer(indices, bytes, false); });
    return id;
}

void UploadDeviceBuffer(bool indices, unsigned buffer, const void* data, size_t bytes)
{
    OnMainThread([&] { Gl().UploadBuffer(indices, buffer, 0, data, bytes); });
}

// Zero stands for no buffer. Skipping it here also spares another thread from waiting on the main
// thread for nothing.
void DeleteDeviceBuffer(unsigned buffer)
{
    if (buffer)
        OnMainThread([&] { Gl().DeleteBuffer(buffer); });
}

// The rectangle (x0..x1, y0..y1) and coordinates rotated by angle about (cx, cy),
// with the offsets first scaled by (sx, sy).
void RotatedCorners(float cx, float cy, float x0, float x1, float y0, float y1, float sx, float sy,
                    float s, float c, Vector3 out[4])
{
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    // Offsets are scaled along the quad's own axes before they are turned, so a stretched quad
    // keeps its right angles. With centre (10, 10), scale 1, s = 1 and c = 0, the corner (8, 9)
    // has the offset (-2, -1) and lands on (11, 8).
    for (int k = 0; k < 4; ++k) {
        const float dx = (xs[k] - cx) * sx;
        const float dy = (ys[k] - cy) * sy;
        out[k] = Vector3(cx + dx * c - dy * s, cy + dx * s + dy * c, 0.0f);
    }
}

} // namespace

// ---- VertexBuffer -----------------------------------------------------------------

VertexBuffer::VertexBuffer(const VertexBuffer& other)
    : dirty(other.dirty), stripPrimitiveCount(other.stripPrimitiveCount), vertexCount(other.vertexCount),
      vertices(other.vertices)
{
    // The copy gets a device buffer of its own, since each destructor deletes the one its object
    // holds. The new buffer is filled from the copied vertices at once, so memory and device agree
    // and dirty can be cleared. When the source has no device buffer, the dirty flag is taken over
    // as it was.
    if (other.deviceBuffer && Gl().IsReady()) {
        deviceBuffer = CreateDeviceBuffer(false, vertices.size() * sizeof(Vertex));
        UploadDeviceBuffer(false, deviceBuffer, vertices.data(), vertices.size() * sizeof(Vertex));
        dirty = false;
    }
}

VertexBuffer::~VertexBuffer()
{
    DeleteDeviceBuffer(deviceBuffer);
}

// Replaces the device buffer with an unfilled one sized for vertexCount, so an upload has to
// follow before drawing from it. The id stays zero for an empty batch or while the device is not
// ready; Upload tries again later.
void VertexBuffer::RecreateDeviceBuffer()
{
    DeleteDeviceBuffer(deviceBuffer);
    deviceBuffer = 0;
    if (vertexCount > 0 && Gl().IsReady())
        deviceBuffer = CreateDeviceBuffer(false, size_t(vertexCount) * sizeof(Vertex));
}

void VertexBuffer::Resize(int count)
{
    // A negative count is treated as zero. Vertices that still fit keep their values in memory,
    // but the device buffer is made anew without them.
    vertexCount = count > 0 ? count : 0;
    vertices.resize(size_t(vertexCount));
    RecreateDeviceBuffer();
}

void VertexBuffer::ResizeQuads(int quads)
{
    Resize(6 * quads);
}

// Checks that quad i lies wholly inside the batch. With 12 vertices and 6 per quad, i = 1 needs 12
// and fits, while i = 2 needs 18, is logged and refused.
bool VertexBuffer::QuadFits(int i, int verticesPerQuad) const
{
    if (i >= 0 && (i + 1) * verticesPerQuad <= vertexCount)
        return true;
    appLog.LogError("VertexBuffer: quad " + std::to_string(i) + " lies outside the batch of " +
                    std::to_string(vertexCount) + " vertices");
    return false;
}

// Corners come in rows: p0 and p1 share vA, p2 and p3 share vB, while p0 and p2 take uA and p1 and
// p3 take uB. Passing them in ring order would cross the quad over itself.
void VertexBuffer::SetQuadColored(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                  const Color& c0, const Color& c1, const Color& c2, const Color& c3,
                                  float uA, float uB, float vA, float vB)
{
    if (!QuadFits(i, 6))
        return;
    const Vertex corner[4] = {Vertex(p0.x, p0.y, p0.z, c0.ToARGB(), uA, vA),
                              Vertex(p1.x, p1.y, p1.z, c1.ToARGB(), uB, vA),
                              Vertex(p2.x, p2.y, p2.z, c2.ToARGB(), uA, vB),
                              Vertex(p3.x, p3.y, p3.z, c3.ToARGB(), uB, vB)};
    // The two triangles share the edge between corners 1 and 2, so both of these are stored twice
    // and quad i fills vertices 6 * i to 6 * i + 5.
    static const int order[6] = {0, 1, 2, 1, 2, 3};
    for (int k = 0; k < 6; ++k)
        vertices[size_t(6 * i + k)] = corner[order[k]];
}

void VertexBuffer::SetQuad(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                           const Color& color, float uA, float uB, float vA, float vB)
{
    SetQuadColored(i, p0, p1, p2, p3, color, color, color, color, uA, uB, vA, vB);
}

void VertexBuffer::SetRotatedQuadUV(int i, float x, float y, float w, float h, float angle, const Color& color,
                                    float uA, float uB, float vA, float vB)
{
    FRect r(x - w / 2, x + w / 2, y - h / 2, y + h / 2);
    FRect uv(uA, uB, vA, vB);
    // The result can be ignored, because false means that no adjustment applies. The adjusted
    // rectangle need not be centred on (x, y) any more, which is why the rotation below takes the
    // centre separately from the edges.
    batchDevice().AdjustBoundTextureUV(r, uv);
    // An unrotated quad skips the trigonometry and uses the exact values 0 and 1.
    const float s = angle == 0.0f ? 0.0f : std::sin(angle);
    const float c = angle == 0.0f ? 1.0f : std::cos(angle);
    Vector3 p[4];
    RotatedCorners(x, y, r.xStart, r.xEnd, r.yStart, r.yEnd, 1.0f, 1.0f, s, c, p);
    SetQuad(i, p[0], p[1], p[2], p[3], color, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

void VertexBuffer::SetRotatedQuad(int i, float x, float y, float w, float h, float angle, const Color& color)
{
    SetRotatedQuadUV(i, x, y, w, h, angle, color, 0.0f, 1.0f, 0.0f, 1.0f);
}

void VertexBuffer::SetRect(int i, float x, float y, float w, float h, const Color& color)
{
    FRect r(x, x + w, y, y + h);
    FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
    batchDevice().AdjustBoundTextureUV(r, uv);
    SetQuad(i, Vector3(r.xStart, r.yStart, 0), Vector3(r.xEnd, r.yStart, 0), Vector3(r.xStart, r.yEnd, 0),
            Vector3(r.xEnd, r.yEnd, 0), color, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

// Sends the first n vertices; zero, a negative n or one beyond the batch means all of them.
void VertexBuffer::Upload(int n)
{
    if (n <= 0 || n > vertexCount)
        n = vertexCount;
    // The buffer can be absent when the batch was resized before the device was ready, so it is
    // made at the first upload.
    if (!deviceBuffer)
        RecreateDeviceBuffer();
    UploadDeviceBuffer(false, deviceBuffer, vertices.data(), size_t(n) * sizeof(Vertex));
    dirty = false;
}

// Draws from the device buffer, not from memory, so vertices changed since the last upload do not
// show. Three vertices make a triangle: n = 12 draws four triangles, or two quads.
void VertexBuffer::Draw(int n)
{
    if (n <= 0 || n > vertexCount)
        n = vertexCount;
    Gl().SetVertexFormat(Platform::FvfEngineVertex);
    Gl().DrawBuffer(Platform::Primitive::TriangleList, deviceBuffer, sizeof(Vertex), 0, n / 3);
}

// A plain batch drawn with its memory vertices goes into the device's batch
// of 2D quads: the translucent form always, the opaque form when it uploads
// anyway (an opaque draw of a clean batch shows what its device buffer
// holds, so it draws from there).
void VertexBuffer::DrawModulated()
{
    // Only the alpha of the current drawing colour is applied here; its red, green and blue are
    // not used.
    const uint32_t a = batchDevice().GetColorARGB() >> 24;
    // The exact type matters: a derived batch may need its index list to turn its vertices into
    // triangles, and the device's batch receives vertices alone.
    const bool plain = typeid(*this) == typeid(VertexBuffer);
    if (a == 255) {
        if (dirty) {
            // The upload comes first even when the device's batch then takes the vertices, because
            // it clears dirty and a later opaque draw of the unchanged batch reads the device
            // buffer.
            Upload(-1);
            if (plain && BatchVertices(vertices.data(), vertexCount, 255))
                return;
        }
        Draw(-1);
        return;
    }
    if (plain && BatchVertices(vertices.data(), vertexCount, a)) {
        // Nothing was sent to this batch's own device buffer, so the next opaque draw is made to
        // upload.
        dirty = true;
        return;
    }
    // The alpha is scaled in the memory vertices themselves, so the originals are kept and put
    // back after drawing. Without that, each draw would fade the batch further.
    const std::vector<Vertex> kept = vertices;
    for (Vertex& v : vertices) {
        // Integer scaling that rounds down: a vertex alpha of 128 at a drawing alpha of 128 gives
        // 16384 / 255 = 64.
        const uint32_t alpha = (v.color >> 24) * a / 255;
        v.color = (v.color & 0x00FFFFFF) | (alpha << 24);
    }
    Upload(-1);
    Draw(-1);
    vertices = kept;
    // The device buffer now holds the faded colours while memory has the original ones again, so
    // an opaque draw must upload before it draws.
    dirty = true;
}

// Copies vertices into room obtained from the device, with their alpha scaled on the way; the
// source is left unchanged. Returns false when the device gives no room, and the caller then draws
// from its own buffer. An empty batch counts as done, so no fallback is tried for it.
bool VertexBuffer::BatchVertices(const Vertex* source, int count, uint32_t alpha)
{
    if (count <= 0)
        return true;
    Gl().SetVertexFormat(Platform::FvfEngineVertex);
    Vertex* out = static_cast<Vertex*>(Gl().BatchVertices(count));
    if (!out)
        return false;
    // The room may be memory GL reads from: written once, never read.
    if (alpha == 255) {
        // Scaling by 255 / 255 would leave each alpha as it is, so the block can be copied whole.
        std::memcpy(out, source, size_t(count) * sizeof(Vertex));
        return true;
    }
    for (int i = 0; i < count; ++i) {
        Vertex v = source[i];
        const uint32_t scaled = (v.color >> 24) * alpha / 255;
        v.color = (v.color & 0x00FFFFFF) | (scaled << 24);
        out[i] = v;
    }
    return true;
}

// The source must hold at least vertexCount vertices, since that many are read whatever its real
// length. A null source leaves the batch as it is.
void VertexBuffer::FillFromTextArray(const Vertex* source)
{
    if (source && vertexCount > 0)
        std::memcpy(vertices.data(), source, size_t(vertexCount) * sizeof(Vertex));
}

// ---- VertexBufferIndexed -------------------------------------------------------------

VertexBufferIndexed::VertexBufferIndexed(const VertexBufferIndexed& other)
    : VertexBuffer(other), indexCount(other.indexCount), indices(other.indices)
{
    if (other.indexBuffer && Gl().IsReady()) {
        indexBuffer = CreateDeviceBuffer(true, indices.size() * 2);
        UploadIndices();
    }
}

VertexBufferIndexed::~VertexBufferIndexed()
{
    DeleteDeviceBuffer(indexBuffer);
}

// Without an index total, room is made for quads of four vertices and six indices: 8 vertices give
// 8 / 2 * 3 = 12 indices. Both device buffers are made anew, so vertices and indices have to be
// sent again.
void VertexBufferIndexed::Resize(int count, int indexTotal)
{
    vertexCount = count > 0 ? count : 0;
    indexCount = indexTotal > 0 ? indexTotal : (vertexCount / 2) * 3;
    vertices.resize(size_t(vertexCount));
    RecreateDeviceBuffer();
    if (indexCount >= 1) {
        indices.resize(size_t(indexCount));
        DeleteDeviceBuffer(indexBuffer);
        indexBuffer = Gl().IsReady() ? CreateDeviceBuffer(true, size_t(indexCount) * 2) : 0;
    }
}

// Resize leaves the index buffer alone when the new index count is zero, so both buffers are
// dropped here first and no old one can remain.
void VertexBufferIndexed::Recreate(int count, int indexTotal)
{
    DeleteDeviceBuffer(deviceBuffer);
    deviceBuffer = 0;
    DeleteDeviceBuffer(indexBuffer);
    indexBuffer = 0;
    Resize(count, indexTotal);
}

void VertexBufferIndexed::ResizeQuads(int quads)
{
    Resize(4 * quads, 0);
}

// Stores the four corners once and points six indices at them. Corner numbers are 16-bit, so i may
// go up to 16383, whose last corner is 65535.
void VertexBufferIndexed::WriteQuad(int i, const Vertex& v0, const Vertex& v1, const Vertex& v2, const Vertex& v3)
{
    if (!QuadFits(i, 4) || (i + 1) * 6 > int(indices.size())) {
        if ((i + 1) * 4 <= vertexCount)
            appLog.LogError("VertexBuffer: quad " + std::to_string(i) + " has no room for its indices");
        return;
    }
    Vertex* v = &vertices[size_t(4 * i)];
    v[0] = v0;
    v[1] = v1;
    v[2] = v2;
    v[3] = v3;
    const uint16_t b = uint16_t(4 * i);
    uint16_t* x = &indices[size_t(6 * i)];
    // For i = 2 the indices are 8, 9, 10 and 9, 11, 10. Both triangles wind the same way round,
    // and they share the edge between the second and third corners.
    x[0] = b;
    x[1] = uint16_t(b + 1);
    x[2] = uint16_t(b + 2);
    x[3] = uint16_t(b + 1);
    x[4] = uint16_t(b + 3);
    x[5] = uint16_t(b + 2);
}

void VertexBufferIndexed::SetQuadColored(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                         const Vector3& p3, const Color& c0, const Color& c1, const Color& c2,
                                         const Color& c3, float uA, float uB, float vA, float vB)
{
    WriteQuad(i, Vertex(p0.x, p0.y, p0.z, c0.ToARGB(), uA, vA), Vertex(p1.x, p1.y, p1.z, c1.ToARGB(), uB, vA),
              Vertex(p2.x, p2.y, p2.z, c2.ToARGB(), uA, vB), Vertex(p3.x, p3.y, p3.z, c3.ToARGB(), uB, vB));
}

void VertexBufferIndexed::SetQuad(int i, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                  const Color& color, float uA, float uB, float vA, float vB)
{
    SetQuadColored(i, p0, p1, p2, p3, color, color, color, color, uA, uB, vA, vB);
}

void VertexBufferIndexed::SetRotatedQuadUV(int i, float x, float y, float w, float h, float angle,
                                           const Color& color, float uA, float uB, float vA, float vB)
{
    SetParticleQuad(*this, i, x, y, w, h, 1.0f, 1.0f, angle, color, uA, uB, vA, vB);
}

void VertexBufferIndexed::SetRect(int i, float x, float y, float w, float h, const Color& color)
{
    SetQuad(i, Vector3(x, y, 0), Vector3(x + w, y, 0), Vector3(x, y + h, 0), Vector3(x + w, y + h, 0), color,
            0.0f, 1.0f, 0.0f, 1.0f);
}

void VertexBufferIndexed::UploadIndices()
{
    if (indexBuffer && indexCount > 0)
        UploadDeviceBuffer(true, indexBuffer, indices.data(), size_t(indexCount) * 2);
}

// The count is ignored: the whole index list and all vertices are sent. An index buffer that could
// not be made while the device was not ready is made here first.
void VertexBufferIndexed::Upload(int)
{
    if (!indexBuffer && indexCount > 0 && Gl().IsReady())
        indexBuffer = CreateDeviceBuffer(true, size_t(indexCount) * 2);
    UploadIndices();
    VertexBuffer::Upload(-1);
}

void VertexBufferIndexed::Draw(int)
{
    Gl().SetVertexFormat(Platform::FvfEngineVertex);
    Gl().DrawIndexedBuffer(Platform::Primitive::TriangleList, deviceBuffer, sizeof(Vertex), indexBuffer,
                           indexCount / 3);
}

// Sends and draws only the first n quads, for a batch whose fill varies from draw to draw. The
// drawing colour's alpha is not applied, and dirty is left as it was.
void VertexBufferIndexed::DrawQuads(int n)
{
    // The count is cut to what both arrays hold: 10 quads asked of a batch with 24 vertices and 36
    // indices become 6.
    n = std::min(n, std::min(vertexCount / 4, indexCount / 6));
    if (n <= 0)
        return;
    if (!deviceBuffer)
        RecreateDeviceBuffer();
    if (!indexBuffer && indexCount > 0 && Gl().IsReady())
        indexBuffer = CreateDeviceBuffer(true, size_t(indexCount) * 2);
    UploadDeviceBuffer(true, indexBuffer, indices.data(), size_t(n) * 6 * 2);
    UploadDeviceBuffer(false, deviceBuffer, vertices.data(), size_t(n) * 4 * sizeof(Vertex));
    Gl().SetVertexFormat(Platform::FvfEngineVertex);
    Gl().DrawIndexedBuffer(Platform::Primitive::TriangleList, deviceBuffer, sizeof(Vertex), indexBuffer, n * 2);
}

// Places a quad centred on (x, y), scaled by sx and sy and then turned by angle in radians. The
// texture adjustment comes before both, so it works on the unscaled, upright rectangle.
void SetParticleQuad(VertexBufferIndexed& buffer, int i, float x, float y, float w, float h, float sx, float sy,
                     float angle, const Color& color, float uA, float uB, float vA, float vB)
{
    FRect r(x - w / 2, x + w / 2, y - h / 2, y + h / 2);
    FRect uv(uA, uB, vA, vB);
    batchDevice().AdjustBoundTextureUV(r, uv);
    Vector3 p[4];
    RotatedCorners(x, y, r.xStart, r.xEnd, r.yStart, r.yEnd, sx, sy, std::sin(angle), std::cos(angle), p);
    buffer.SetQuad(i, p[0], p[1], p[2], p[3], color, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
}

// ---- GridMesh -------------------------------------------------------------------------

GridMesh::GridMesh(int columns_, int rows_, bool dynamic_) : dynamic(dynamic_)
{
    // A single row or column has no cells, and SetRect would divide by zero. Such a grid stays
    // invalid, and the setters and Draw check for that.
    if (columns_ < 2 || rows_ < 2) {
        appLog.LogError("GridMesh: a grid needs at least 2 x 2 vertices, not " + std::to_string(columns_) +
                        " x " + std::to_string(rows_));
        return;
    }
    columns = columns_;
    rows = rows_;
    valid = true;
    // Neighbouring cells share vertices: a 3 x 3 grid has 9 vertices and 4 cells, thus 24 indices.
    Resize(columns * rows, 6 * (columns - 1) * (rows - 1));
    for (Vertex& v : vertices)
        v = Vertex(0, 0, 0, 0xFFFFFFFF, 0, 0);
    size_t n = 0;
    for (int j = 0; j <= rows - 2; ++j)
        for (int k = 0; k <= columns - 2; ++k) {
            const int e = j * columns + k;
            // Two triangles per cell, with e as its first corner and the next row lying columns
            // further on. In a grid of 3 columns, the cell at j = 1, k = 0 gives 3, 4, 6 and 4, 7,
            // 6.
            const int cell[6] = {e, e + 1, e + columns, e + 1, e + columns + 1, e + columns};
            for (int c : cell)
                indices[n++] = uint16_t(c);
        }
    // Later changes move or colour vertices but leave the cell pattern alone, so the indices are
    // filled in just this once.
    UploadIndices();
}

// Spreads the vertices evenly over the rectangle and undoes earlier offsets; colours stay. The
// rectangle and cell size are remembered because SetVertexOffset measures from them, so this must
// be called first.
void GridMesh::SetRect(const IRect& r, float uA_, float uB_, float vA_, float vB_)
{
    if (!valid)
        return;
    rect = r;
    uA = uA_;
    uB = uB_;
    vA = vA_;
    vB = vB_;
    // Dividing by the number of cells, not vertices, puts the last column on the far edge: 5
    // columns over a width of 100 stand 25 apart, at 0 to 100.
    cellWidth = float(r.width) / float(columns - 1);
    cellHeight = float(r.height) / float(rows - 1);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c) {
            Vertex& v = vertices[size_t(row * columns + c)];
            v.x = float(r.x) + float(c) * cellWidth;
            v.y = float(r.y) + float(row) * cellHeight;
            v.u = uA + (uB - uA) / float(columns - 1) * float(c);
            v.v = vA + (vB - vA) / float(rows - 1) * float(row);
        }
}

// Places one vertex at an offset from a base point chosen by mode: 0 is its resting place in the
// grid, 1 the centre of the rectangle, and other values the rectangle's origin. The offset
// replaces the earlier position, so repeated calls do not add up. A vertex outside the grid is
// ignored.
void GridMesh::SetVertexOffset(int c, int row, float x, float y, int mode)
{
    if (!valid || c < 0 || row < 0 || c >= columns || row >= rows)
        return;
    Vertex& v = vertices[size_t(row * columns + c)];
    if (mode == 0) {
        v.x = float(rect.x) + float(c) * cellWidth + x;
        v.y = float(rect.y) + float(row) * cellHeight + y;
    } else if (mode == 1) {
        v.x = float(rect.x) + float(columns - 1) * cellWidth * 0.5f + x;
        v.y = float(rect.y) + float(rows - 1) * cellHeight * 0.5f + y;
    } else {
        v.x = float(rect.x) + x;
        v.y = float(rect.y) + y;
    }
}

void GridMesh::SetVertexColor(int c, int row, uint32_t argb)
{
    if (!valid || c < 0 || row < 0 || c >= columns || row >= rows)
        return;
    vertices[size_t(row * columns + c)].color = argb;
}

// A grid that is not dynamic needs this call after its vertices change, unless dirty is set,
// because Draw does not send them by itself.
void GridMesh::UploadVertices()
{
    if (!deviceBuffer)
        RecreateDeviceBuffer();
    UploadDeviceBuffer(false, deviceBuffer, vertices.data(), vertices.size() * sizeof(Vertex));
}

void GridMesh::Draw()
{
    if (!valid) {
        appLog.LogError("GridMesh: an empty grid is not drawn");
        return;
    }
    // A dynamic grid sends its vertices at each draw, since an opaque DrawModulated with dirty
    // clear would show the old contents of the device buffer.
    if (dynamic)
        UploadVertices();
    DrawModulated();
}

// ---- mesh buffers ---------------------------------------------------------------------------

namespace SceneGraph {

VertexBufferD3D8::~VertexBufferD3D8()
{
    DeleteDeviceBuffer(buffer);
}

void VertexBufferD3D8::Fill(const void* data, size_t bytes)
{
    // Data beyond the buffer's size is cut off: 10 vertices with a stride of 32 take at most 320
    // bytes.
    const size_t most = size_t(vertexCount) * size_t(stride);
    UploadDeviceBuffer(false, buffer, data, bytes < most ? bytes : most);
}

IndexBufferD3D8::~IndexBufferD3D8()
{
    DeleteDeviceBuffer(buffer);
}

void IndexBufferD3D8::Fill(const uint16_t* data, int count)
{
    // Surplus indices are dropped, and a count of zero or less sends nothing. Each index takes two
    // bytes.
    if (count > indexCount)
        count = indexCount;
    if (count > 0)
        UploadDeviceBuffer(true, buffer, data, size_t(count) * 2);
}

} // namespace SceneGraph
