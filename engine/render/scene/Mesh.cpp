/*
 * Builds triangle meshes out of shared vertex data, gives each its own device buffers and draws
 * them with a fixed-function material. MeshData gathers vertices together with their bounds;
 * Upload copies it into the buffers made by the constructor, and Draw sets the material and draws
 * from them. Creating and filling buffers goes through RunOnGlThread, as does freeing them off the
 * main thread, while drawing calls the device directly. The data must be set before Upload, which
 * otherwise copies nothing.
 */
#include "render/scene/Mesh.h"

#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/UploadQueue.h"
#include "render/VertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace SceneGraph {

namespace {

void SetColor(float* target, float r, float g, float b, float a)
{
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = a;
}

} // namespace

// Callers capture `this` and locals by reference, which holds only because the call returns after
// the work is done.
void RunOnGlThread(const std::function<void()>& work)
{
    Render::UploadQueue::Instance().Run(work);
}

// ---- bounds -------------------------------------------------------------------

BoundingBox::BoundingBox()
    : minimum(std::numeric_limits<float>::infinity()), maximum(-std::numeric_limits<float>::infinity())
{
}

// The infinite start values let the first point set both corners: for x = 2, min(inf, 2) and
// max(-inf, 2) both give 2.
void BoundingBox::Add(const Vector3& p)
{
    minimum.x = std::min(minimum.x, p.x);
    minimum.y = std::min(minimum.y, p.y);
    minimum.z = std::min(minimum.z, p.z);
    maximum.x = std::max(maximum.x, p.x);
    maximum.y = std::max(maximum.y, p.y);
    maximum.z = std::max(maximum.z, p.z);
}

void BoundingBox::Add(const BoundingBox& other)
{
    // An empty box has +inf as its minimum and -inf as its maximum; added as points, these would
    // stretch this box to infinity.
    if (other.IsEmpty())
        return;
    Add(other.minimum);
    Add(other.maximum);
}

bool BoundingBox::IsEmpty() const
{
    // One inverted axis is enough. A box around a single point has equal corners and is not empty.
    return minimum.x > maximum.x || minimum.y > maximum.y || minimum.z > maximum.z;
}

// ---- mesh data --------------------------------------------------------------------

MeshData::MeshData(int vertexCount, int indexCount)
{
    // A negative count would become a huge size_t and make reserve throw, so it is taken as 0.
    vertices.reserve(size_t(std::max(vertexCount, 0)));
    indices.reserve(size_t(std::max(indexCount, 0)));
}

// Only vertices added here widen the bounds; writing to the vector directly leaves them as they
// were.
void MeshData::AddVertex(const MeshVertex& vertex)
{
    vertices.push_back(vertex);
    bounds.Add(Vector3(vertex.x, vertex.y, vertex.z));
}

// ---- material -----------------------------------------------------------------------

Material::Material()
{
    SetColor(ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    SetColor(diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    SetColor(specular, 0.0f, 0.0f, 0.0f, 1.0f);
    SetColor(emissive, 0.0f, 0.0f, 0.0f, 1.0f);
}

Material::~Material() = default;

// The colours are copied, while the texture pointer is shared with the original.
std::shared_ptr<Material> Material::Clone() const
{
    return std::make_shared<Material>(*this);
}

// ---- mesh ------------------------------------------------------------------------------

Mesh::Mesh(int vertexCount_, int faceCount_)
    : Mesh(vertexCount_, faceCount_, kFormatPositionNormalTex, kPlainStride)
{
}

Mesh::Mesh(int vertexCount_, int faceCount_, uint32_t format, int stride_)
    : stride(stride_), vertexCount(vertexCount_), faceCount(faceCount_)
{
    // A count the device cannot hold leaves the buffer out; uploading and
    // drawing then skip the mesh.
    RunOnGlThread([this, format] {
        if (vertexCount > 0)
            vertexBuffer = renderDevice.CreateVertexBuffer(vertexCount, stride, format);
        // Three indices per face must fit an int: 715827882 faces give 2147483646, and one face
        // more would overflow.
        if (faceCount > 0 && faceCount <= std::numeric_limits<int>::max() / 3)
            indexBuffer = renderDevice.CreateIndexBuffer(faceCount * 3);
    });
}

Mesh::~Mesh()
{
    // The buffers free GL objects, so they go on the GL thread.
    if ((vertexBuffer || indexBuffer) && !Render::UploadQueue::OnMainThread()) {
        // Moving the pointers out leaves the members empty, so their own destruction on this
        // thread has nothing left to free.
        std::shared_ptr<VertexBufferD3D8> vertices = std::move(vertexBuffer);
        std::shared_ptr<IndexBufferD3D8> indices = std::move(indexBuffer);
        RunOnGlThread([&vertices, &indices] {
            vertices.reset();
            indices.reset();
        });
    }
}

// Upload comes last because it reads the data assigned above it. The material is cloned, so
// recolouring the copy leaves this mesh alone.
std::shared_ptr<Mesh> Mesh::Clone() const
{
    auto copy = std::make_shared<Mesh>(vertexCount, faceCount);
    copy->stride = stride;
    copy->data = data;
    if (material)
        copy->material = material->Clone();
    copy->Upload();
    return copy;
}

void Mesh::Upload()
{
    if (!data)
        return;
    if (vertexBuffer && !data->vertices.empty())
        RunOnGlThread([this] {
            // This size is in bytes, 100 vertices being 100 * 32 = 3200, whereas the index buffer
            // is given a count.
            vertexBuffer->Fill(data->vertices.data(), data->vertices.size() * sizeof(MeshVertex));
        });
    UploadIndices();
}

void Mesh::UploadIndices()
{
    if (indexBuffer && data && !data->indices.empty())
        RunOnGlThread([this] {
            // Capped before the cast, so that a larger size cannot turn into a negative int.
            indexBuffer->Fill(data->indices.data(), int(std::min<size_t>(data->indices.size(), 0x7FFFFFFF)));
        });
}

void Mesh::Draw()
{
    DrawBuffers();
}

void Mesh::DrawBuffers(const VertexBufferD3D8* vertices)
{
    if (material) {
        Platform::MaterialColors colors;
        std::memcpy(colors.diffuse, material->diffuse, sizeof colors.diffuse);
        std::memcpy(colors.ambient, material->ambient, sizeof colors.ambient);
        std::memcpy(colors.specular, material->specular, sizeof colors.specular);
        std::memcpy(colors.emissive, material->emissive, sizeof colors.emissive);
        colors.power = material->power;
        renderDevice.SetMaterial(colors);
        if (std::shared_ptr<Render::Texture> texture = material->GetTexture())
            texture->Bind(0, 0);
    }
    renderDevice.SetTextureFactorMode();
    // A mesh whose buffers were not created ends here without drawing.
    if (vertices && indexBuffer)
        renderDevice.DrawIndexedMesh(*vertices, *indexBuffer);
}

} // namespace SceneGraph
