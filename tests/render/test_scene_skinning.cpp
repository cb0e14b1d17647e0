// Skinning: vertices follow their weighted bones on the CPU; the buffer is
// rewritten only when a bone moved; the device records keep four bones.
#include "RenderFixture.h"

#include "render/VertexBuffer.h"
#include "render/scene/SceneNode.h"
#include "render/scene/SkinnedMesh.h"

#include <GL/gl.h>

#include <cmath>

using namespace SceneGraph;

namespace {

// The vertex records the device buffer holds now.
std::vector<MeshVertex> ReadVertices(const Mesh& mesh)
{
    const auto& buffer = mesh.GetVertexBuffer();
    std::vector<MeshVertex> out(size_t(buffer->vertexCount));
    glBindBuffer(GL_ARRAY_BUFFER, buffer->buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size() * sizeof(MeshVertex)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

BonePtr Bone(const SceneNodePtr& node, std::vector<std::pair<int, float>> weights)
{
    auto content = std::make_shared<BoneContent::Content>();
    content->nodeName = node->GetName();
    content->weights = std::move(weights);
    auto bone = std::make_shared<BoneContent>(content);
    bone->SetNode(node);
    return bone;
}

SceneNodePtr Moved(const char* name, const Matrix4& m)
{
    auto node = std::make_shared<SceneNode>(name, SceneNodeWeak());
    node->SetBindMatrix(m);
    node->Update(0.0f);
    return node;
}

// One vertex at (1, 2, 0) with the normal +z, skinned by the bones given.
std::shared_ptr<SoftwareSkinnedMesh> OneVertex(const std::vector<BonePtr>& bones)
{
    auto data = std::make_shared<MeshData>(1, 3);
    data->AddVertex(MeshVertex{1, 2, 0, 0, 0, 1, 0.25f, 0.75f});
    data->indices = {0, 0, 0};
    auto mesh = std::make_shared<SoftwareSkinnedMesh>(1, 1);
    for (const BonePtr& b : bones)
        mesh->AddBone(b);
    mesh->SetData(data);
    mesh->Upload();
    return mesh;
}

} // namespace

TEST_F(RenderTest, SceneSkinBlendsByWeightsAsGiven)
{
    SceneNodePtr left = Moved("left", Matrix4::Translation(-10, 0, 0));
    SceneNodePtr right = Moved("right", Matrix4::Translation(10, 4, 0));
    SceneNodePtr turned = Moved("turned", Matrix4::RotationZ(1.5707964f));

    // Halfway between the two bones' positions.
    auto half = OneVertex({Bone(left, {{0, 0.5f}}), Bone(right, {{0, 0.5f}})});
    ASSERT_TRUE(half->Skin());
    MeshVertex v = ReadVertices(*half)[0];
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v.tu, 0.25f);
    EXPECT_FLOAT_EQ(v.tv, 0.75f);

    // Weights summing to 2 double the position and the translation.
    auto twice = OneVertex({Bone(right, {{0, 1.0f}}), Bone(right, {{0, 1.0f}})});
    twice->Skin();
    v = ReadVertices(*twice)[0];
    EXPECT_NEAR(v.x, 22.0f, 1e-5f);
    EXPECT_NEAR(v.y, 12.0f, 1e-5f);
    EXPECT_NEAR(v.nz, 1.0f, 1e-5f);   // the normal is renormalised

    // Normals turn with the bone; a vertex without bones lands at the origin
    // with a zero normal.
    auto rotated = OneVertex({Bone(turned, {{0, 1.0f}})});
    rotated->Skin();
    v = ReadVertices(*rotated)[0];
    EXPECT_NEAR(v.x, -2.0f, 1e-5f);
    EXPECT_NEAR(v.y, 1.0f, 1e-5f);
    auto loose = OneVertex({Bone(turned, {})});
    loose->Skin();
    v = ReadVertices(*loose)[0];
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.nz, 0.0f);
    EXPECT_FALSE(std::isnan(v.nx));
}

TEST_F(RenderTest, SceneSkinWritesOnlyWhenABoneMoved)
{
    SceneNodePtr still = Moved("still", Matrix4());
    auto mesh = OneVertex({Bone(still, {{0, 1.0f}})});

    // The first draw after an upload writes, even with identity bones.
    mesh->Draw();
    EXPECT_NEAR(ReadVertices(*mesh)[0].y, 2.0f, 1e-6f);

    // Scribble on the buffer: a draw with nothing moved leaves it alone.
    MeshVertex marker{99, 99, 99, 0, 0, 1, 0, 0};
    mesh->GetVertexBuffer()->Fill(&marker, sizeof marker);
    mesh->Draw();
    EXPECT_EQ(ReadVertices(*mesh)[0].x, 99.0f);
    EXPECT_EQ(mesh->GetChangedBones(), 0);

    // A move beyond the tolerance rewrites it.
    still->SetBindMatrix(Matrix4::Translation(0, 0, 0.001f));
    still->Update(0.0f);
    mesh->Draw();
    EXPECT_EQ(mesh->GetChangedBones(), 1);
    EXPECT_NEAR(ReadVertices(*mesh)[0].x, 1.0f, 1e-6f);
    // A bone whose node is gone keeps its last matrix instead of failing.
    still.reset();
    mesh->Draw();
    EXPECT_EQ(mesh->GetChangedBones(), 0);
}

TEST_F(RenderTest, SceneDeviceRecordsKeepTheFirstFourBones)
{
    auto data = std::make_shared<MeshData>(1, 3);
    data->AddVertex(MeshVertex{1, 2, 3, 0, 1, 0, 0.5f, 0.5f});
    data->indices = {0, 0, 0};
    SkinnedMesh mesh(1, 1);
    SceneNodePtr node = Moved("n", Matrix4());
    for (int b = 0; b < 5; ++b)
        mesh.AddBone(Bone(node, {{0, 0.1f * float(b + 1)}}));
    mesh.SetData(data);
    mesh.Upload();
    const auto records = mesh.BuildBlendVertices();
    ASSERT_EQ(records.size(), 1u);
    const SkinnedMesh::BlendVertex& r = records[0];
    EXPECT_EQ(r.bones[0], 0);
    EXPECT_EQ(r.bones[3], 3);
    EXPECT_FLOAT_EQ(r.weights[0], 0.1f);
    EXPECT_FLOAT_EQ(r.weights[2], 0.3f);
    EXPECT_FLOAT_EQ(r.ny, 1.0f);
    EXPECT_FLOAT_EQ(r.z, 3.0f);
    EXPECT_EQ(mesh.GetStride(), 48);
    EXPECT_EQ(mesh.GetBoneMatrices().size(), 5u);
}
