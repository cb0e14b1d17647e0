// The XML model reader: what a model file builds, and files outside the
// format, which are refused whole with a log line.
#include "RenderFixture.h"
#include "SceneTestUtil.h"

#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "render/scene/Animation.h"
#include "render/scene/SkinnedMesh.h"

using namespace SceneGraph;
using stest::Load;
using stest::QuadMesh;

namespace {

// Gives null when the node is missing, is not a mesh node or has no mesh, so the tests check the
// result before going on.
std::shared_ptr<Mesh> FirstMesh(const ModelNodePtr& model, const std::string& node)
{
    auto meshNode = std::dynamic_pointer_cast<MeshNode>(model->FindNode(node));
    return meshNode && !meshNode->GetMeshes().empty() ? meshNode->GetMeshes()[0] : nullptr;
}

std::string Weights(int vertex)
{
    return "<weight vertex=\"" + std::to_string(vertex) + "\" weight=\"1\"/>";
}

} // namespace

TEST_F(RenderTest, SceneReaderBuildsTreeMeshesAndTables)
{
    // The second Door has a name already taken under the same parent, so it is dropped with
    // everything below it; that is why Lost cannot be found. The quads of side 2, 1 and 3 give the
    // bounds checked further down.
    ModelNodePtr model = Load(
        "<model name=\"Farm\">"
        "<node name=\"Barn\">" + stest::Translation(1, 2, 3) +
        "  <node name=\"Door\">" + QuadMesh(2.0f) + "</node>"
        "  <node name=\"Door\"><node name=\"Lost\"/></node>"   // same name: the first stays
        "</node>"
        "<node name=\"Silo\">" + QuadMesh() + QuadMesh(3.0f) + "</node>"
        "</model>");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetName(), "Farm");
    EXPECT_EQ(model->GetParent(), nullptr);
    EXPECT_EQ(model->GetTopNodes().size(), 2u);
    EXPECT_EQ(model->FindNode("Lost"), nullptr);

    SceneNodePtr barn = model->FindNode("Barn");
    ASSERT_TRUE(barn);
    EXPECT_EQ(barn->GetKind(), 0);
    EXPECT_EQ(barn->GetParent(), model);
    // Translation and scale are derived from the node's matrix, and the local matrix starts out
    // equal to the bind matrix.
    EXPECT_EQ(barn->translation, Vector3(1, 2, 3));
    EXPECT_EQ(barn->scale, Vector3(1, 1, 1));
    EXPECT_TRUE(NearlyEqual(barn->localMatrix, barn->bindMatrix, 0.0f));
    EXPECT_TRUE(NearlyEqual(barn->worldMatrix, Matrix4(), 0.0f));   // until the first update

    // Every mesh node, nested ones too, is in the mesh-node table.
    EXPECT_EQ(model->GetMeshNodes().size(), 2u);
    SceneNodePtr door = model->GetMeshNodes().at("Door");
    EXPECT_EQ(door->GetKind(), 4);
    EXPECT_EQ(door->GetParent(), barn);
    EXPECT_EQ(door->bounds.maximum, Vector3(2, 2, 0));
    auto silo = std::static_pointer_cast<MeshNode>(model->GetMeshNodes().at("Silo"));
    EXPECT_EQ(silo->GetMeshes().size(), 2u);
    // The bounds enclose both meshes of the node: quads of side 1 and 3 give a maximum of (3, 3,
    // 0).
    EXPECT_EQ(silo->bounds.maximum, Vector3(3, 3, 0));

    std::shared_ptr<Mesh> mesh = FirstMesh(model, "Silo");
    EXPECT_EQ(mesh->GetVertexCount(), 4);
    EXPECT_EQ(mesh->GetFaceCount(), 2);
    // Two triangles over four vertices that share the edge from 1 to 2, which makes six indices.
    EXPECT_EQ(mesh->GetData()->indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    ASSERT_TRUE(mesh->GetIndexBuffer());
    EXPECT_EQ(mesh->GetIndexBuffer()->indexCount, 6);
    EXPECT_EQ(mesh->GetMaterial(), nullptr);

    // A foreign element ahead of the model element is passed over, and an empty meshes section is
    // valid: the tables are simply empty.
    ModelNodePtr bare = Load("<other/><model><meshes/></model>");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->GetTopNodes().empty());
    EXPECT_TRUE(bare->GetMeshNodes().empty());
    EXPECT_TRUE(bare->GetAnimations().empty());
}

TEST_F(RenderTest, SceneReaderMaterialsAndReferences)
{
    const std::string texture = std::string(HM_TEST_DATA) + "/scene/red.png";
    // The mesh definition stands before the material it names, so resolving the id must not depend
    // on the order in the file. A mesh with a ref takes its material from the definition: the id
    // "ignored" has no effect, and the second use gets paint as well.
    ModelNodePtr model = Load(
        "<model>"
        "<meshes>" + QuadMesh(1.0f, "", " id=\"quad\" material=\"paint\"") + "</meshes>"
        "<materials>"
        "  <material id=\"paint\"><diffuse r=\"0.5\" g=\"0.25\" b=\"1\" a=\"1\"/>"
        "    <specular r=\"0.1\" g=\"0.2\" b=\"0.3\" a=\"0\" power=\"8\"/><emissive r=\"1\" g=\"1\" b=\"1\" a=\"0.5\"/>"
        "    <texture name=\"" + texture + "\"/></material>"
        "  <material id=\"plain\"><texture/></material>"
        "</materials>"
        "<node name=\"A\"><mesh ref=\"quad\"/><mesh ref=\"quad\" material=\"ignored\"/></node>"
        "<node name=\"B\">" + QuadMesh(1.0f, "", " material=\"plain\"") + QuadMesh(1.0f, "", " material=\"none\"") + "</node>"
        "</model>");
    ASSERT_TRUE(model);
    auto a = std::static_pointer_cast<MeshNode>(model->FindNode("A"));
    ASSERT_EQ(a->GetMeshes().size(), 2u);
    std::shared_ptr<Material> m0 = a->GetMeshes()[0]->GetMaterial();
    std::shared_ptr<Material> m1 = a->GetMeshes()[1]->GetMaterial();
    ASSERT_TRUE(m0 && m1);
    // Each reference gets mesh data and a material of its own, so changing one use leaves the
    // other alone, as the write to m0 below confirms. The texture is the part they share.
    EXPECT_NE(m0, m1);
    EXPECT_NE(a->GetMeshes()[0]->GetData(), a->GetMeshes()[1]->GetData());
    const float diffuse[4] = {0.5f, 0.25f, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m0->diffuse[i], diffuse[i]);
        // The paint material gives no ambient colour, so ambient repeats the diffuse one.
        EXPECT_EQ(m0->ambient[i], diffuse[i]);
    }
    EXPECT_EQ(m0->specular[2], 0.3f);
    // The alpha in the file does not count for specular and emissive: the 0 and the 0.5 above both
    // come out as 1.
    EXPECT_EQ(m0->specular[3], 1.0f);
    EXPECT_EQ(m0->emissive[3], 1.0f);
    EXPECT_EQ(m0->power, 8.0f);
    ASSERT_TRUE(m0->GetTexture());
    EXPECT_EQ(m0->GetTexture(), m1->GetTexture());   // the manager's one texture
    EXPECT_EQ(m0->GetTexture()->addressMode, 0);
    m0->diffuse[0] = 0.0f;
    EXPECT_EQ(m1->diffuse[0], 0.5f);

    auto b = std::static_pointer_cast<MeshNode>(model->FindNode("B"));
    std::shared_ptr<Material> plain = b->GetMeshes()[0]->GetMaterial();
    ASSERT_TRUE(plain);
    // A texture element without a name means no texture and is not an error. With no diffuse
    // element either, diffuse is 1 and ambient 0.2 instead of a repeat of the diffuse.
    EXPECT_EQ(plain->GetTexture(), nullptr);
    EXPECT_EQ(plain->ambient[0], 0.2f);
    EXPECT_EQ(plain->diffuse[0], 1.0f);
    EXPECT_EQ(plain->power, 0.0f);
    // An unknown material id leaves the mesh without a material, whereas an unknown mesh reference
    // refuses the whole file.
    EXPECT_EQ(b->GetMeshes()[1]->GetMaterial(), nullptr);
}

TEST_F(RenderTest, SceneReaderBonesAndIndices)
{
    // Vertices 0 and 1 follow Hip, vertex 3 follows Knee, and vertex 2 has no weight at all, which
    // is allowed.
    const std::string bones = "<bones count=\"2\"><bone node=\"Hip\">" + Weights(0) + Weights(1) +
                              "</bone><bone node=\"Knee\">" + stest::Translation(0, 1, 0) + Weights(3) + "</bone></bones>";
    ModelNodePtr model = Load(
        "<model><node name=\"Hip\"><node name=\"Knee\"/></node>"
        "<node name=\"Skin\">" + QuadMesh(1.0f, bones) + "</node>"
        "<node name=\"Cloak\">" + QuadMesh(1.0f, "<bones count=\"1\"><bone node=\"Hip\">" + Weights(2) + "</bone></bones>") + "</node>"
        "<node name=\"Rigid\">" + QuadMesh(1.0f, "<bones count=\"0\"><bone node=\"Nowhere\"/></bones>") + "</node>"
        "</model>");
    ASSERT_TRUE(model);
    auto skin = std::dynamic_pointer_cast<SoftwareSkinnedMesh>(FirstMesh(model, "Skin"));
    ASSERT_TRUE(skin);
    ASSERT_EQ(skin->GetBones().size(), 2u);
    EXPECT_EQ(skin->GetBones()[0]->GetNode(), model->FindNode("Hip"));
    EXPECT_EQ(skin->GetBones()[1]->GetNode(), model->FindNode("Knee"));
    EXPECT_EQ(skin->GetBones()[1]->GetContent()->offset(3, 1), 1.0f);
    const auto& influences = skin->GetInfluences();
    ASSERT_EQ(influences.size(), 4u);
    // The file lists vertices per bone; the mesh turns that around and holds, per vertex, pairs of
    // bone index and weight. Here {0, 1.0} is Hip at full weight.
    EXPECT_EQ(influences[1], (std::vector<std::pair<int, float>>{{0, 1.0f}}));
    EXPECT_TRUE(influences[2].empty());
    EXPECT_EQ(influences[3], (std::vector<std::pair<int, float>>{{1, 1.0f}}));
    // Two meshes on one skeleton: both bones are bound.
    auto cloak = std::dynamic_pointer_cast<SoftwareSkinnedMesh>(FirstMesh(model, "Cloak"));
    ASSERT_TRUE(cloak);
    EXPECT_EQ(cloak->GetBones()[0]->GetNode(), model->FindNode("Hip"));
    // A bone count of 0 makes a plain mesh whatever bones follow.
    std::shared_ptr<Mesh> rigid = FirstMesh(model, "Rigid");
    // The bone under this mesh names a node that does not exist, and the file still loads, because
    // a count of 0 keeps the list from being used.
    ASSERT_TRUE(rigid);
    EXPECT_EQ(std::dynamic_pointer_cast<SkinnedMesh>(rigid), nullptr);

    // Indices are 16 bits: 65537 is stored as 1.
    std::string wide = QuadMesh();
    // Swaps the first a="0" in the text, 5 characters long, which is the first corner of the first
    // face. 65537 - 65536 = 1 lies within the four vertices, so the file is accepted: the range
    // check works on the 16-bit value and not on the number in the text.
    wide.replace(wide.find("a=\"0\""), 5, "a=\"65537\"");
    model = Load("<model><node name=\"n\">" + wide + "</node></model>");
    ASSERT_TRUE(model);
    EXPECT_EQ(FirstMesh(model, "n")->GetData()->indices[0], 1);
}

TEST_F(RenderTest, SceneReaderAnimations)
{
    ModelNodePtr model = Load(
        "<model><node name=\"Arm\"/><animations>"
        "<animation name=\"Wave\" duration=\"25\" ticksPerSec=\"0\">"
        "  <channel node=\"Arm\"><positions>"
        "    <position time=\"10\" x=\"3\" y=\"0\" z=\"0\"/><position time=\"0\" x=\"1\" y=\"0\" z=\"0\"/>"
        "    <position time=\"5\" x=\"2\" y=\"0\" z=\"0\"/><position time=\"5\" x=\"2.5\" y=\"0\" z=\"0\"/>"
        "  </positions><rotations><rotation time=\"0\" x=\"0\" y=\"0\" z=\"0\" w=\"1\"/></rotations></channel>"
        "  <channel node=\"Leg\"/>"
        "  <channel node=\"Arm\"/>"
        "</animation>"
        "<animation name=\"Wave\" duration=\"7\" ticksPerSec=\"1\"/>"
        "<animation name=\"Nod\" duration=\"1\" ticksPerSec=\"2\"/>"
        "</animations></model>");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetAnimations().size(), 2u);
    auto wave = std::dynamic_pointer_cast<KeyFramedAnimation>(model->GetAnimation("Wave"));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->duration, 7.0);   // the later namesake replaced the first

    // Loads the model again without the second Wave, since that one replaced the animation whose
    // channels and keys are checked from here on.
    model = Load(
        "<model><node name=\"Arm\"/><animations>"
        "<animation name=\"Wave\" duration=\"25\" ticksPerSec=\"0\">"
        "  <channel node=\"Arm\"><positions>"
        "    <position time=\"10\" x=\"3\" y=\"0\" z=\"0\"/><position time=\"0\" x=\"1\" y=\"0\" z=\"0\"/>"
        "    <position time=\"5\" x=\"2\" y=\"0\" z=\"0\"/><position time=\"5\" x=\"2.5\" y=\"0\" z=\"0\"/>"
        "  </positions></channel>"
        "  <channel node=\"Leg\"/><channel node=\"Arm\"/>"
        "</animation></animations></model>");
    ASSERT_TRUE(model);
    wave = std::dynamic_pointer_cast<KeyFramedAnimation>(model->GetAnimation("Wave"));
    ASSERT_TRUE(wave);
    // A rate of 0 could not turn ticks into seconds, so it becomes 25; the 25 ticks then last one
    // second.
    EXPECT_EQ(wave->ticksPerSecond, 25.0);
    EXPECT_EQ(wave->GetState(), Animation::Stopped);
    EXPECT_EQ(wave->time, 0.0);
    // Both Arm channels are kept, even the one without keys, and the unknown node costs only its
    // own channel, not the file. The channel with the keys, first in the file, is expected at the
    // front.
    ASSERT_EQ(wave->GetChannels().size(), 2u);   // Leg is not in the model
    auto channel = std::dynamic_pointer_cast<KeyFramedAnimationChannel>(wave->GetChannels().begin()->second);
    ASSERT_TRUE(channel);
    std::vector<float> xs;
    for (const auto& key : channel->Positions())
        xs.push_back(key.x);
    // The reader sorts the keys by time and keeps the file order for equal times: of the two keys
    // at tick 5, x 2 stays ahead of 2.5. A sort that is not stable could swap them.
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 2.5f, 3}));
    EXPECT_EQ(wave->GetChannels().begin()->first.lock(), model->FindNode("Arm"));
}

TEST_F(RenderTest, SceneReaderRefusesFilesOutsideTheFormat)
{
    const std::string bone = "<bones count=\"1\"><bone node=\"n\">" + Weights(0) + "</bone></bones>";
    // Takes the text by value, so the shared quad and bone stay intact, and changes the first
    // match alone. If the pattern is absent, find gives npos and replace throws out_of_range, so a
    // case that no longer matches its source text fails instead of testing an unchanged mesh.
    auto swap = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string quad = QuadMesh();
    struct Case
    {
        const char* what;
        std::string mesh;
        std::string reason;
    };
    // Index 4 is the first one past four vertices. The -1 is reported as 65535 because it is cut
    // to 16 bits before the check. The bone cases start from a bone on node "n", the node the loop
    // below wraps around each mesh, so the name resolves until it is swapped or removed.
    const Case cases[] = {
        {"face index past the vertices", swap(quad, "c=\"2\"", "c=\"4\""), "a face uses the vertex 4 of 4"},
        {"negative face index", swap(quad, "c=\"2\"", "c=\"-1\""), "a face uses the vertex 65535 of 4"},
        {"weight past the vertices", QuadMesh(1.0f, swap(bone, "vertex=\"0\"", "vertex=\"9\"")), "vertex 9 of 4"},
        {"bone on a missing node", QuadMesh(1.0f, swap(bone, "node=\"n\"", "node=\"ghost\"")), "\"ghost\""},
        {"bone without node", QuadMesh(1.0f, swap(bone, " node=\"n\"", "")), "lacks the attribute \"node\""},
        {"vertex without tv", swap(quad, " tv=\"0\"/>", "/>"), "lacks the attribute \"tv\""},
        {"face without c", swap(quad, " c=\"2\"/>", "/>"), "lacks the attribute \"c\""},
        {"vertex count too high", swap(quad, "count=\"4\"", "count=\"2000000000\""), "vertex count 2000000000"},
        {"face count too low", swap(quad, "<faces count=\"2\"", "<faces count=\"1\""), "face count 1"},
        {"no faces", swap(quad, "<faces", "<notfaces"), "lacks the element \"faces\""},
        {"mesh reference without definition", "<mesh ref=\"nothing\"/>", "no mesh definition has the id \"nothing\""},
        {"matrix without _44", swap(stest::Translation(0, 0, 0), " _44=\"1\"", ""), "lacks the attribute \"_44\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load("<model><node name=\"n\">" + c.mesh + "</node></model>"), nullptr);
        const std::string log = rtest::LogText();
        // The log must hold both the particular reason and the line that gives up the model as a
        // whole.
        EXPECT_NE(log.find(c.reason), std::string::npos);
        EXPECT_NE(log.find("the model is not loaded"), std::string::npos);
    }

    // In turn: a node without a name, an animation without a duration, and a rotation key without
    // w, which as a quaternion needs all four parts.
    for (const std::string& text : {std::string("<model><node/></model>"),
                                    std::string("<model><node name=\"n\"/><animations><animation name=\"a\" "
                                                "ticksPerSec=\"1\"/></animations></model>"),
                                    std::string("<model><node name=\"n\"/><animations><animation name=\"a\" duration=\"1\" "
                                                "ticksPerSec=\"1\"><channel node=\"n\"><rotations><rotation time=\"0\" "
                                                "x=\"0\" y=\"0\" z=\"0\"/></rotations></channel></animation></animations></model>")})
        EXPECT_EQ(Load(text), nullptr) << text;

    // Nodes nested far deeper than any model are refused before parsing.
    std::string deep = "<model>";
    // The depth is checked on the text itself, because a parser that recurses for each level could
    // exhaust the stack at 100000 levels. The tags are left open, so the log check matters: the
    // refusal must name the nesting and not the broken XML.
    for (int i = 0; i < 100000; ++i)
        deep += "<node name=\"n\">";
    EXPECT_EQ(Load(deep), nullptr);
    EXPECT_NE(rtest::LogText().find("elements nested more than 256 deep"), std::string::npos);

    // Unreadable sources give nothing, silently.
    EXPECT_EQ(Load("<model><node name=\"n\">"), nullptr);
    EXPECT_EQ(Load("<scene/>"), nullptr);
    EXPECT_EQ(XmlContentProvider().Load(std::string(HM_TEST_DATA) + "/scene/missing.xml"), nullptr);
}
