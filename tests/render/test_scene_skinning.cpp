// Skinning: vertices follow their weighted bones on the CPU; the buffer is
// rewritten only when a bone moved; the device records keep four bones, and
// meshes blended on the device draw as the CPU-skinned ones do.
#include "RenderFixture.h"

#include "render/VertexBuffer.h"
#include "render/scene/SceneNode.h"
#include "render/scene/SkinnedMesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include <cmath>
#include <string>

using namespace SceneGraph;

namespace {

// The plain vertex records a device buffer holds now.
std::vector<MeshVertex> ReadVertices(const std::shared_ptr<VertexBufferD3D8>& buffer)
{
    std::vector<MeshVertex> out(size_t(buffer->vertexCount));
    glBindBuffer(GL_ARRAY_BUFFER, buffer->buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(out.size() * sizeof(MeshVertex)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

std::vector<MeshVertex> ReadVertices(const Mesh& mesh)
{
    return ReadVertices(mesh.GetVertexBuffer());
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

TEST_F(RenderTest, SceneDeviceBlendedMeshDrawsTheSamePixelsAsTheCpuSkinnedOne)
{
    // A strip of three quads bent by four bones, every vertex with weights
    // that sum to 1 and at most four bones (as the device can blend them).
    SceneNodePtr nodes[4] = {Moved("hip", Matrix4::Translation(300, 200, 0)),
                             Moved("knee", Matrix4::RotationZ(0.3f) * Matrix4::Translation(310, 190, 0)),
                             Moved("ankle", Matrix4::RotationZ(-0.5f) * Matrix4::Translation(290, 230, 0)),
                             Moved("toe", Matrix4::Scaling(1.5f, 1.2f, 1) * Matrix4::Translation(280, 180, 0))};
    const std::vector<std::pair<int, float>> weights[4] = {
        {{0, 1.0f}, {1, 0.5f}, {2, 0.25f}, {3, 0.5f}, {4, 0.5f}, {5, 0.25f}, {6, 0.5f}, {7, 0.5f}},
        {{1, 0.5f}, {2, 0.25f}, {3, 0.5f}, {4, 0.25f}, {5, 0.25f}, {6, 0.25f}},
        {{2, 0.5f}, {4, 0.25f}, {5, 0.5f}, {6, 0.125f}, {7, 0.25f}},
        {{6, 0.125f}, {7, 0.25f}}};
    auto data = std::make_shared<MeshData>(8, 18);
    for (int i = 0; i < 4; ++i) {
        data->AddVertex(MeshVertex{40.0f * float(i), 0, 0, 0, 0, -1, 0, 0});
        data->AddVertex(MeshVertex{40.0f * float(i), 30, 0, 0, 0, -1, 0, 1});
    }
    data->indices = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7};
    SkinnedMesh device(8, 6);
    SoftwareSkinnedMesh software(8, 6);
    for (SkinnedMesh* mesh : {static_cast<SkinnedMesh*>(&device), static_cast<SkinnedMesh*>(&software)}) {
        for (int b = 0; b < 4; ++b) {
            BonePtr bone = Bone(nodes[b], weights[b]);
            bone->GetContent()->offset = Matrix4::Translation(-20.0f * float(b), 0, 0);
            mesh->AddBone(bone);
        }
        mesh->SetData(data);
        mesh->Upload();
    }

    // Each mesh is drawn as its node draws it: under a world matrix of its
    // own, which skinned vertices do not use.
    const int w = 1024, h = 768;
    auto frame = [&](Mesh& mesh) {
        renderDevice.GetDevice().Clear(Platform::ClearTarget, 0xFF000000, 1.0f);
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.LoadMatrix(Matrix4::Translation(-100, 40, 0));
        mesh.Draw();
        renderDevice.PopMatrix();
        std::vector<uint8_t> pixels;
        renderDevice.GetDevice().ReadBackBuffer(0, 0, w, h, pixels);
        return pixels;
    };
    auto lit = [](const std::vector<uint8_t>& pixels) {
        int n = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            n += pixels[i + 1] > 0 ? 1 : 0;
        return n;
    };
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); i += 4)
            n += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
        return n;
    };

    const size_t logBefore = rtest::LogText().size();
    renderDevice.SetColorARGB(0xFF30C060);
    const auto blended = frame(device);
    const auto skinned = frame(software);
    ASSERT_EQ(blended.size(), size_t(w * h * 4));
    ASSERT_EQ(skinned.size(), blended.size());
    EXPECT_GT(lit(skinned), 1500);
    EXPECT_EQ(differing(blended, skinned), 0);

    // A new pose is blended again by both.
    nodes[3]->SetBindMatrix(Matrix4::RotationZ(0.8f) * Matrix4::Translation(330, 150, 0));
    nodes[3]->Update(0.0f);
    const auto blendedMoved = frame(device);
    const auto skinnedMoved = frame(software);
    EXPECT_GT(differing(skinnedMoved, skinned), 100);
    EXPECT_EQ(differing(blendedMoved, skinnedMoved), 0);

    // The bone matrices reach the device as its world matrices: after the
    // draw, world matrix 0 is bone 0's.
    Matrix4 world0;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    device.Draw();
    renderDevice.GetDevice().GetTransform(Platform::TransformWorld, world0.m);
    renderDevice.PopMatrix();
    EXPECT_TRUE(NearlyEqual(world0, device.GetBoneMatrices()[0], 1e-6f));

    const std::string logged = rtest::LogText().substr(logBefore);
    EXPECT_EQ(logged.find("Color = Red"), std::string::npos) << logged;
}

TEST_F(RenderTest, SceneDeviceBlendGivesTheFourthBoneWhatTheThreeWeightsLeave)
{
    // Five bones moved 10, 20, .. 50 along x. Vertex 0 has five influences:
    // the device keeps four, the fourth weighted 1 - (0.1 + 0.2 + 0.3).
    // Vertex 1 has one influence of 0.5: the rest goes to index 0 of its
    // unused fourth slot, bone 0. The CPU-skinned mesh uses the weights as given.
    SceneNodePtr nodes[5];
    std::vector<BonePtr> bones;
    for (int b = 0; b < 5; ++b) {
        nodes[b] = Moved(("b" + std::to_string(b)).c_str(), Matrix4::Translation(10.0f * float(b + 1), 0, 0));
        std::vector<std::pair<int, float>> w = {{0, 0.1f * float(b + 1)}};
        if (b == 2)
            w.emplace_back(1, 0.5f);
        bones.push_back(Bone(nodes[b], w));
    }
    auto data = std::make_shared<MeshData>(2, 3);
    data->AddVertex(MeshVertex{1, 2, 0, 0, 0, 1, 0, 0});
    data->AddVertex(MeshVertex{1, 2, 0, 0, 0, 1, 0, 0});
    data->indices = {0, 1, 0};
    SkinnedMesh device(2, 1);
    SoftwareSkinnedMesh software(2, 1);
    for (const BonePtr& b : bones) {
        device.AddBone(b);
        software.AddBone(b);
    }
    for (SkinnedMesh* mesh : {static_cast<SkinnedMesh*>(&device), static_cast<SkinnedMesh*>(&software)}) {
        mesh->SetData(data);
        mesh->Upload();
        mesh->Draw();
    }

    struct Case { const char* what; MeshVertex v; float x, y; };
    const std::vector<MeshVertex> blended = ReadVertices(device.GetBlendedBuffer());
    const std::vector<MeshVertex> skinned = ReadVertices(software);
    const Case cases[] = {
        {"device, five influences", blended[0], 1 + 1 + 4 + 9 + 0.4f * 40, 2},
        {"device, one weight of 0.5", blended[1], 1 + 15 + 5, 2},
        {"CPU, five influences", skinned[0], 1.5f + 1 + 4 + 9 + 16 + 25, 3},
        {"CPU, one weight of 0.5", skinned[1], 0.5f + 15, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.v.x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(c.v.y, c.y, 1e-4f) << c.what;
        EXPECT_NEAR(c.v.nz, 1.0f, 1e-5f) << c.what;
    }
}
