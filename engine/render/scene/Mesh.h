// Triangle meshes of the scene graph: the vertex data shared by every copy of
// a mesh, the lighting material, and the mesh itself with the device buffers
// each copy owns.
#pragma once

#include "core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Render { class Texture; }

namespace SceneGraph {

struct VertexBufferD3D8;
struct IndexBufferD3D8;

// A deleter that deletes nothing: for pointers to objects someone else owns
// (the resource manager owns the textures of materials).
struct null_deleter
{
    template <class T>
    void operator()(T*) const {}
};

// Runs GL work on the thread that owns the GL context: at once there, and
// from any other thread (the loader reading a model) through the upload
// queue, waiting until it is done.
void RunOnGlThread(const std::function<void()>& work);

// Vertex format codes and strides of the mesh vertex layouts.
enum : uint32_t { kFormatPositionNormalTex = 0x112, kFormatBlendedPositionNormalTex = 0x111C };
enum : int { kPlainStride = 32, kBlendedStride = 48 };

// 32 bytes: position, normal, one texture coordinate pair.
struct MeshVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float tu = 0.0f, tv = 0.0f;
};
static_assert(sizeof(MeshVertex) == 32, "mesh vertices are 32 bytes");

// An axis-aligned box; empty (minimum above maximum) until a point is added.
struct BoundingBox
{
    Vector3 minimum;
    Vector3 maximum;

    BoundingBox();
    void Add(const Vector3& point);
    // Widens by both corners of another box (an empty box widens nothing).
    void Add(const BoundingBox& other);
    bool IsEmpty() const;
};

// Vertices and indices of a mesh, shared by its copies.
struct MeshData
{
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    BoundingBox bounds;

    MeshData() = default;
    // Reserves room for the given counts.
    MeshData(int vertexCount, int indexCount);
    // Appends a vertex and widens the bounds by its position.
    void AddVertex(const MeshVertex& vertex);
};

// Fixed-function lighting colours (r, g, b, a) and an optional texture that
// the material does not own.
class Material
{
public:
    Material();
    virtual ~Material();
    virtual std::shared_ptr<Material> Clone() const;

    std::shared_ptr<Render::Texture> GetTexture() const { return texture; }
    void SetTexture(const std::shared_ptr<Render::Texture>& t) { texture = t; }

    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float power = 0.0f;

private:
    std::shared_ptr<Render::Texture> texture;
};

// One indexed triangle list. The vertex data is shared by all copies; the
// device buffers and the material belong to this copy.
class Mesh
{
public:
    // A plain mesh (position, normal, texture coordinate) for the counts.
    Mesh(int vertexCount, int faceCount);
    virtual ~Mesh();

    virtual std::shared_ptr<Mesh> Clone() const;
    // Copies the mesh data into the device buffers.
    virtual void Upload();
    // Draws with the current world matrix.
    virtual void Draw();

    void SetData(const std::shared_ptr<MeshData>& d) { data = d; }
    void SetMaterial(const std::shared_ptr<Material>& m) { material = m; }
    const std::shared_ptr<MeshData>& GetData() const { return data; }
    const std::shared_ptr<Material>& GetMaterial() const { return material; }
    const std::shared_ptr<VertexBufferD3D8>& GetVertexBuffer() const { return vertexBuffer; }
    const std::shared_ptr<IndexBufferD3D8>& GetIndexBuffer() const { return indexBuffer; }
    int GetStride() const { return stride; }
    int GetVertexCount() const { return vertexCount; }
    int GetFaceCount() const { return faceCount; }

protected:
    Mesh(int vertexCount, int faceCount, uint32_t format, int stride);
    // Sets the material and draws the buffers as they are.
    void DrawBuffers() { DrawBuffers(vertexBuffer.get()); }
    // The same with `vertices` in place of this mesh's vertex buffer.
    void DrawBuffers(const VertexBufferD3D8* vertices);
    void UploadIndices();

    int stride;
    int vertexCount;
    int faceCount;
    std::shared_ptr<VertexBufferD3D8> vertexBuffer;
    std::shared_ptr<IndexBufferD3D8> indexBuffer;
    std::shared_ptr<Material> material;
    std::shared_ptr<MeshData> data;
};

} // namespace SceneGraph
