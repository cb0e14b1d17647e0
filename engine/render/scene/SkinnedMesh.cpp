/*
 * Bends meshes by weighted sums of bone matrices, worked out on the CPU. A draw derives the bone
 * matrices from the nodes' world matrices, blends the vertices into a plain buffer if a bone moved
 * or mustBlend is set, and draws that buffer. The two mesh types share this path but fill the
 * influences differently: one through device records with four bone slots, the other from the
 * whole weight lists. Upload builds the influences, so data and bones must be in place before it,
 * and the node matrices must be current before a draw.
 */
#include "render/scene/SkinnedMesh.h"

#include "render/RenderDevice.h"
#include "render/UploadQueue.h"
#include "render/VertexBuffer.h"
#include "render/scene/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SceneGraph {

// ---- bones -------------------------------------------------------------------

BoneContent::BoneContent() : content(std::make_shared<Content>()) {}

// A null content is replaced by an empty one, so the getters can dereference it unchecked.
BoneContent::BoneContent(const std::shared_ptr<Content>& content_)
    : content(content_ ? content_ : std::make_shared<Content>())
{
}

BoneContent::~BoneContent() = default;

std::shared_ptr<BoneContent> BoneContent::Clone() const
{
    // The content is shared, not copied, and the node reference still points at the original's
    // node until SetNode binds the copy elsewhere.
    auto copy = std::make_shared<BoneContent>(content);
    copy->node = node;
    return copy;
}

void BoneContent::SetNode(const std::weak_ptr<SceneNode>& n)
{
    node = n;
}

// ---- skinned mesh ------------------------------------------------------------------

SkinnedMesh::SkinnedMesh(int vertexCount_, int faceCount_)
    : SkinnedMesh(vertexCount_, faceCount_, kFormatBlendedPositionNormalTex, kBlendedStride)
{
    // Upload fills vertexBuffer with the 48-byte records; this second buffer takes the blended
    // result. Without vertices it stays null, and BlendVertices then does nothing.
    RunOnGlThread([this] {
        if (vertexCount > 0)
            blendedBuffer = renderDevice.CreateVertexBuffer(vertexCount, kPlainStride, kFormatPositionNormalTex);
    });
}

SkinnedMesh::SkinnedMesh(int vertexCount_, int faceCount_, uint32_t format, int stride_)
    : Mesh(vertexCount_, faceCount_, format, stride_)
{
}

SkinnedMesh::~SkinnedMesh()
{
    // The buffer frees a GL object, so it goes on the GL thread.
    if (blendedBuffer && !Render::UploadQueue::OnMainThread()) {
        // Moving the pointer out of the member makes the reset on the GL thread drop this mesh's
        // reference. The lambda refers to a local, so RunOnGlThread has to finish it before
        // returning.
        std::shared_ptr<VertexBufferD3D8> buffer = std::move(blendedBuffer);
        RunOnGlThread([&buffer] { buffer.reset(); });
    }
}

void SkinnedMesh::SizeBoneMatrices()
{
    // Existing entries survive a resize, so the matrices Clone copies in before its Upload are
    // kept.
    boneMatrices.resize(bones.size());
    previousBoneMatrices.resize(bones.size());
}

void SkinnedMesh::UpdateBoneMatrices()
{
    SizeBoneMatrices();
    changedBones = 0;
    for (size_t i = 0; i < bones.size(); ++i) {
        // A bone whose node is gone keeps the matrix it had.
        std::shared_ptr<SceneNode> node = bones[i]->GetNode();
        if (!node)
            continue;
        // Vectors are rows here, so the left factor applies first: mesh space to node space, then
        // node space to world.
        boneMatrices[i] = bones[i]->GetContent()->offset * node->worldMatrix;
        // The comparison is with the matrix last counted as moved, not with that of the previous
        // call, so a slow drift adds up until it counts.
        if (!NearlyEqual(boneMatrices[i], previousBoneMatrices[i], 0.00001f)) {
            ++changedBones;
            previousBoneMatrices[i] = boneMatrices[i];
        }
    }
}

// Turns the per-bone vertex lists into per-vertex bone lists. If bone 0 holds (7, 0.6) and bone 2
// holds (7, 0.4), entry 7 becomes (0, 0.6), (2, 0.4). Vertices outside the mesh are skipped.
SkinnedMesh::InfluenceTable SkinnedMesh::CollectInfluences() const
{
    InfluenceTable lists(size_t(std::max(vertexCount, 0)));
    for (size_t i = 0; i < bones.size(); ++i)
        for (const auto& weight : bones[i]->GetContent()->weights)
            if (weight.first >= 0 && size_t(weight.first) < lists.size())
                lists[size_t(weight.first)].emplace_back(int(i), weight.second);
    return lists;
}

std::vector<SkinnedMesh::BlendVertex> SkinnedMesh::BuildBlendVertices() const
{
    std::vector<BlendVertex> records;
    if (!data)
        return records;
    const auto lists = CollectInfluences();
    records.reserve(data->vertices.size());
    for (size_t v = 0; v < data->vertices.size(); ++v) {
        const MeshVertex& source = data->vertices[v];
        BlendVertex record;
        // Slots that no influence fills must read as bone 0 with weight 0, because Upload
        // evaluates all four.
        std::memset(&record, 0, sizeof record);
        record.x = source.x;
        record.y = source.y;
        record.z = source.z;
        record.nx = source.nx;
        record.ny = source.ny;
        record.nz = source.nz;
        record.tu = source.tu;
        record.tv = source.tv;
        if (v < lists.size()) {
            const auto& list = lists[v];
            // The device gives the fourth bone what the three weights leave.
            for (size_t j = 0; j < list.size() && j < 4; ++j) {
                record.bones[j] = uint8_t(list[j].first);
                if (j < 3)
                    record.weights[j] = list[j].second;
            }
        }
        records.push_back(record);
    }
    return records;
}

void SkinnedMesh::Upload()
{
    SizeBoneMatrices();
    if (!data)
        return;
    // Weights 0.3, 0.2, 0.2, 0.2, 0.1 keep the first four bones, and the fourth gets 1 - 0.7 =
    // 0.3, which takes in the dropped fifth. A vertex without influences has three zero weights,
    // so it follows bone 0 with weight 1.
    const std::vector<BlendVertex> records = BuildBlendVertices();
    if (vertexBuffer && !records.empty())
        RunOnGlThread([this, &records] { vertexBuffer->Fill(records.data(), records.size() * sizeof(BlendVertex)); });
    UploadIndices();

    // What the device's blend makes of each record: the three weights on
    // their bones and the rest of 1 on the fourth index. A weight of 0 adds
    // nothing and is left out.
    influences.assign(records.size(), {});
    for (size_t v = 0; v < records.size(); ++v) {
        const BlendVertex& r = records[v];
        const float weights[4] = {r.weights[0], r.weights[1], r.weights[2],
                                  1.0f - (r.weights[0] + r.weights[1] + r.weights[2])};
        for (int j = 0; j < 4; ++j)
            if (weights[j] != 0.0f)
                influences[v].emplace_back(int(r.bones[j]), weights[j]);
    }
    // New vertices can arrive while no bone moves; changedBones alone would then leave the old
    // blend in the buffer.
    mustBlend = true;
}

bool SkinnedMesh::BlendVertices(VertexBufferD3D8* target)
{
    if (changedBones == 0 && !mustBlend)
        return false;
    // Leaving here does not clear mustBlend, so a blend still owed after an upload is made once
    // there is a target and data.
    if (!target || !data)
        return false;

    const size_t count = data->vertices.size();
    blended.resize(count);
    for (size_t v = 0; v < count; ++v) {
        Matrix4 m;
        // A new Matrix4 is the identity, which would add an unbent share of the vertex to the sum.
        std::memset(m.m, 0, sizeof m.m);
        if (v < influences.size())
            for (const auto& influence : influences[v])
                if (influence.first >= 0 && size_t(influence.first) < boneMatrices.size())
                    m += boneMatrices[size_t(influence.first)] * influence.second;

        const MeshVertex& in = data->vertices[v];
        MeshVertex& out = blended[v];
        // Row 3 holds the translation. It is added for positions and left out for the normal
        // below, which is a direction.
        out.x = in.x * m(0, 0) + in.y * m(1, 0) + in.z * m(2, 0) + m(3, 0);
        out.y = in.x * m(0, 1) + in.y * m(1, 1) + in.z * m(2, 1) + m(3, 1);
        out.z = in.x * m(0, 2) + in.y * m(1, 2) + in.z * m(2, 2) + m(3, 2);
        Vector3 n(in.nx * m(0, 0) + in.ny * m(1, 0) + in.nz * m(2, 0),
                  in.nx * m(0, 1) + in.ny * m(1, 1) + in.nz * m(2, 1),
                  in.nx * m(0, 2) + in.ny * m(1, 2) + in.nz * m(2, 2));
        // A vertex without influences collapses to the origin; its normal
        // stays zero rather than becoming undefined.
        if (n.Length() > 0.0f)
            n.Normalize();
        out.nx = n.x;
        out.ny = n.y;
        out.nz = n.z;
        out.tu = in.tu;
        out.tv = in.tv;
    }
    RunOnGlThread([this, target] { target->Fill(blended.data(), blended.size() * sizeof(MeshVertex)); });
    mustBlend = false;
    return true;
}

void SkinnedMesh::DrawBlended(const VertexBufferD3D8* vertices)
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    DrawBuffers(vertices);
    // The mode is selected again so that the pop reaches the world stack whatever DrawBuffers
    // selected.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PopMatrix();
}

void SkinnedMesh::Draw()
{
    // This must come first: it sets the matrices and the changedBones count that BlendVertices
    // reads. When nothing moved, the buffer still holds the earlier blend and is drawn again.
    UpdateBoneMatrices();
    renderDevice.SetWorldMatrices(boneMatrices);
    BlendVertices(blendedBuffer.get());
    DrawBlended(blendedBuffer.get());
}

std::shared_ptr<Mesh> SkinnedMesh::Clone() const
{
    auto copy = std::make_shared<SkinnedMesh>(vertexCount, faceCount);
    copy->data = data;
    if (material)
        copy->material = material->Clone();
    copy->boneMatrices = boneMatrices;
    for (const auto& bone : bones)
        copy->bones.push_back(bone->Clone());
    // Upload comes last because it builds the copy's influences from the data and bones set above.
    copy->Upload();
    return copy;
}

// ---- skinning on the CPU ----------------------------------------------------------------

SoftwareSkinnedMesh::SoftwareSkinnedMesh(int vertexCount_, int faceCount_)
    : SkinnedMesh(vertexCount_, faceCount_, kFormatPositionNormalTex, kPlainStride)
{
}

SoftwareSkinnedMesh::~SoftwareSkinnedMesh() = default;

std::shared_ptr<Mesh> SoftwareSkinnedMesh::Clone() const
{
    auto copy = std::make_shared<SoftwareSkinnedMesh>(vertexCount, faceCount);
    copy->data = data;
    if (material)
        copy->material = material->Clone();
    copy->boneMatrices = boneMatrices;
    copy->influences = influences;
    for (const auto& bone : bones)
        copy->bones.push_back(bone->Clone());
    copy->Upload();
    return copy;
}

void SoftwareSkinnedMesh::Upload()
{
    SizeBoneMatrices();
    if (!data)
        return;
    // The lists are taken whole, without the four-bone limit and the remainder rule of the base
    // class, so a vertex's weights count exactly as given.
    influences = CollectInfluences();
    UploadIndices();
    // The vertex buffer is written by the next skinning, whatever moved.
    mustBlend = true;
}

bool SoftwareSkinnedMesh::Skin()
{
    UpdateBoneMatrices();
    return BlendVertices(vertexBuffer.get());
}

void SoftwareSkinnedMesh::Draw()
{
    Skin();
    DrawBlended(vertexBuffer.get());
}

} // namespace SceneGraph
