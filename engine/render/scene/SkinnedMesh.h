// Meshes that bend with the nodes of their model. Each bone is tied to a
// node, carries an offset matrix (from the mesh's space into the node's) and
// a list of weighted vertices; a vertex lands at the weighted sum of its
// bones' matrices applied to it.
#pragma once

#include "render/scene/Mesh.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SceneGraph {

class SceneNode;

class BoneContent
{
public:
    // What all copies of a bone share.
    struct Content
    {
        Matrix4 offset;
        std::vector<std::pair<int, float>> weights;   // (vertex, weight) in the order read
        std::string nodeName;                          // the node the bone belongs to
    };

    BoneContent();
    explicit BoneContent(const std::shared_ptr<Content>& content);
    virtual ~BoneContent();
    // The same node reference and the same content.
    virtual std::shared_ptr<BoneContent> Clone() const;

    void SetNode(const std::weak_ptr<SceneNode>& node);
    // The node while it lives, else empty.
    std::shared_ptr<SceneNode> GetNode() const { return node.lock(); }
    const std::string& GetNodeName() const { return content->nodeName; }
    const std::shared_ptr<Content>& GetContent() const { return content; }

private:
    std::weak_ptr<SceneNode> node;
    std::shared_ptr<Content> content;
};

typedef std::shared_ptr<BoneContent> BonePtr;

// A mesh with bones, blended on the device from a 48-byte vertex record
// with three weights and four bone indices. GL's fixed-function pipeline has
// no indexed vertex blending, so the blend the device would make from these
// records and the bone matrices is made on the CPU into a plain buffer, and
// that buffer is drawn as the CPU-skinned meshes draw theirs.
class SkinnedMesh : public Mesh
{
public:
    // One vertex of the blended layout.
    struct BlendVertex
    {
        float x, y, z;
        float weights[3];
        uint8_t bones[4];
        float nx, ny, nz;
        float tu, tv;
    };
    static_assert(sizeof(BlendVertex) == 48, "blended vertices are 48 bytes");

    typedef std::vector<std::vector<std::pair<int, float>>> InfluenceTable;

    SkinnedMesh(int vertexCount, int faceCount);
    ~SkinnedMesh() override;

    std::shared_ptr<Mesh> Clone() const override;
    void Upload() override;
    // Hands the bone matrices to the device as its world matrices, blends
    // the vertices as the device would (when a bone moved, or after an
    // upload) and draws them with the identity as world matrix.
    void Draw() override;

    void AddBone(const BonePtr& bone) { bones.push_back(bone); }
    const std::vector<BonePtr>& GetBones() const { return bones; }
    // matrix i = offset i × world matrix of bone i's node; counts the bones
    // whose matrix moved since it was last used.
    void UpdateBoneMatrices();
    const std::vector<Matrix4>& GetBoneMatrices() const { return boneMatrices; }
    int GetChangedBones() const { return changedBones; }
    // The device records of the mesh data: at most four influences per
    // vertex, in bone order, with the first three weights.
    std::vector<BlendVertex> BuildBlendVertices() const;
    // Per vertex, the (bone index, weight) pairs its vertices are blended by.
    const InfluenceTable& GetInfluences() const { return influences; }
    // The plain buffer (position, normal, texture coordinate) the blended
    // vertices are drawn from.
    const std::shared_ptr<VertexBufferD3D8>& GetBlendedBuffer() const { return blendedBuffer; }

protected:
    SkinnedMesh(int vertexCount, int faceCount, uint32_t format, int stride);
    // Sizes both matrix lists to the bone count (new entries identity).
    void SizeBoneMatrices();
    // Per vertex of the vertex buffer: (bone index, weight) in bone order.
    InfluenceTable CollectInfluences() const;
    // With the bone matrices of the last UpdateBoneMatrices: when a bone
    // moved, or after an upload, writes every vertex of the mesh data blended
    // by the influences into `target` as a plain record; false when `target`
    // was left as it was.
    bool BlendVertices(VertexBufferD3D8* target);
    // Draws `vertices`, which are in the model's world space, with the
    // identity as world matrix.
    void DrawBlended(const VertexBufferD3D8* vertices);

    std::vector<BonePtr> bones;
    std::vector<Matrix4> boneMatrices;
    std::vector<Matrix4> previousBoneMatrices;
    int changedBones = 0;
    InfluenceTable influences;
    bool mustBlend = true;

private:
    std::vector<MeshVertex> blended;
    std::shared_ptr<VertexBufferD3D8> blendedBuffer;   // only on meshes blended on the device
};

// A skinned mesh blended on the CPU into an ordinary vertex buffer, which is
// rewritten only when a bone matrix moved.
class SoftwareSkinnedMesh : public SkinnedMesh
{
public:
    SoftwareSkinnedMesh(int vertexCount, int faceCount);
    ~SoftwareSkinnedMesh() override;

    std::shared_ptr<Mesh> Clone() const override;
    void Upload() override;
    // Skins, then draws with the identity as world matrix: the skinned
    // vertices are in the model's world space.
    void Draw() override;
    // Blends the vertices when a bone moved (or after an upload); false when
    // the vertex buffer was left as it was.
    bool Skin();
};

} // namespace SceneGraph
