// The node tree: name search, the children table, world matrices, bounds
// and model clones.
#include "RenderFixture.h"
#include "SceneTestUtil.h"

#include "render/scene/Animation.h"
#include "render/scene/SkinnedMesh.h"

using namespace SceneGraph;

namespace {

// Builds small node trees and checks name search, the children table, world matrices, mesh bounds
// and cloning. The hand-built trees come from Node, which creates a node with its parent and then
// enters it in that parent's table; the clone test loads a whole model from XML text instead.
// World matrices are read after an Update call on the top of a tree, which carries the change down
// to the children. The clone test poses the source first, then animates and draws the copy, and
// compares the source with matrices saved before.
SceneNodePtr Node(const std::string& name, const SceneNodePtr& parent)
{
    auto node = std::make_shared<SceneNode>(name, parent);
    // A node cannot hand out a shared_ptr to itself while it is being constructed, so the parent's
    // table is filled in a second step.
    if (parent)
        parent->AddChild(node);
    return node;
}

} // namespace

TEST(SceneNodes, FindNodeLooksAtDirectEntriesThenSubtreesInNameOrder)
{
    auto model = std::make_shared<ModelNode>("m");
    auto a = std::make_shared<SceneNode>("A", model);
    auto b = std::make_shared<SceneNode>("B", model);
    // B goes in before A on purpose: the search results below follow the names, not the order of
    // insertion.
    model->AddNode(b);
    model->AddNode(a);
    auto c = Node("C", a);
    auto deepT = Node("T", c);        // A/C/T
    auto shallowT = Node("T", b);     // B/T, nearer the top but in a later subtree
    auto deepB = Node("B", c);        // A/C/B shadows nothing: B is a top-level name
    auto deepZ = Node("Z", c);        // A/C/Z
    auto directZ = Node("Z", a);      // A/Z

    EXPECT_EQ(model->FindNode("B"), b);
    // The subtree of A is searched to its full depth before B is entered, so A/C/T wins although
    // B/T is one level higher.
    EXPECT_EQ(model->FindNode("T"), deepT);
    EXPECT_EQ(a->FindNode("Z"), directZ);
    // The model has no top-level Z, so the search enters A, where the direct entry A/Z is met
    // before C is descended into.
    EXPECT_EQ(model->FindNode("Z"), directZ);
    EXPECT_EQ(b->FindNode("T"), shallowT);
    EXPECT_EQ(model->FindNode("none"), nullptr);
    (void)deepB;
    (void)deepZ;
}

TEST(SceneNodes, AddChildKeepsTheEarlierNodeOfAName)
{
    auto parent = std::make_shared<SceneNode>("p", SceneNodeWeak());
    auto first = Node("x", parent);
    auto second = std::make_shared<SceneNode>("x", parent);
    parent->AddChild(second);
    // The second "x" is dropped rather than replacing the first, so the count stays at one.
    ASSERT_EQ(parent->GetChildren().size(), 1u);
    EXPECT_EQ(parent->GetChildren().at("x"), first);

    auto model = std::make_shared<ModelNode>("m");
    // The model's table of top nodes follows the same rule as a node's children: the first entry
    // of a name stays.
    model->AddNode(first);
    model->AddNode(second);
    EXPECT_EQ(model->GetTopNodes().at("x"), first);
}

TEST(SceneNodes, WorldIsLocalTimesParentWorldAndLocalWithoutParent)
{
    auto parent = std::make_shared<SceneNode>("p", SceneNodeWeak());
    parent->SetBindMatrix(Matrix4::Translation(1, 2, 3));
    auto child = Node("c", parent);
    child->SetBindMatrix(Matrix4::Scaling(2, 2, 2));
    parent->Update(0.0f);
    EXPECT_TRUE(NearlyEqual(parent->worldMatrix, Matrix4::Translation(1, 2, 3), 1e-6f));
    // Row vectors multiply from the left: (1, 0, 0) is scaled to (2, 0, 0), then moved to (3, 2,
    // 3). The reverse order would give (4, 4, 6).
    const Vector3 p = Vector3(1, 0, 0) * child->worldMatrix;   // scaled, then moved
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);

    // A node whose parent is gone has world = local.
    auto orphan = std::make_shared<SceneNode>("o", SceneNodeWeak());
    {
        // This scope holds the only owner of the parent, so the node is destroyed at the closing
        // brace and the orphan is left with an expired link.
        auto gone = std::make_shared<SceneNode>("g", SceneNodeWeak());
        orphan->SetParent(gone);
    }
    orphan->SetBindMatrix(Matrix4::Translation(5, 0, 0));
    orphan->Update(0.0f);
    EXPECT_TRUE(NearlyEqual(orphan->worldMatrix, orphan->localMatrix, 0.0f));
}

TEST_F(RenderTest, SceneMeshNodeBoundsOnlyGrow)
{
    auto node = std::make_shared<MeshNode>("n", SceneNodeWeak());
    EXPECT_TRUE(node->bounds.IsEmpty());
    auto big = std::make_shared<MeshData>(2, 0);
    big->AddVertex(MeshVertex{-1, -1, -1, 0, 0, 1, 0, 0});
    big->AddVertex(MeshVertex{4, 4, 4, 0, 0, 1, 0, 0});
    auto small = std::make_shared<MeshData>(1, 0);
    small->AddVertex(MeshVertex{0, 9, 0, 0, 0, 1, 0, 0});
    auto m1 = std::make_shared<Mesh>(2, 0);
    m1->SetData(big);
    auto m2 = std::make_shared<Mesh>(1, 0);
    m2->SetData(small);
    // The first mesh sets the box to -1..4 on each axis. The second is the single point (0, 9, 0),
    // which raises only the maximum y to 9; replacing the box instead of merging would lose the
    // other corners.
    node->AddMesh(m1);
    node->AddMesh(m2);
    node->AddMesh(std::make_shared<Mesh>(0, 0));   // no data: nothing changes
    EXPECT_EQ(node->bounds.minimum, Vector3(-1, -1, -1));
    EXPECT_EQ(node->bounds.maximum, Vector3(4, 9, 4));
}

namespace {

// Root (moved +10 in x) holds the mesh node Body (moved +1 in y) and the
// bone node Arm; Skin is a top-level skinned mesh tied to Arm; Wave moves Arm.
std::string CloneModelText()
{
    const std::string bone = "<bones count=\"1\"><bone node=\"Arm\">"
                             "<weight vertex=\"0\" weight=\"1\"/><weight vertex=\"1\" weight=\"1\"/>"
                             "<weight vertex=\"2\" weight=\"1\"/><weight vertex=\"3\" weight=\"1\"/></bone></bones>";
    // Wave lasts 10 ticks at 10 ticks per second, so one second moves Arm from z = 0 to z = 5.
    return "<model name=\"M\"><materials><material id=\"mat\"><diffuse r=\"1\" g=\"1\" b=\"1\" a=\"1\"/></material></materials>"
           "<node name=\"Root\">" + stest::Translation(10, 0, 0) +
           "  <node name=\"Body\">" + stest::Translation(0, 1, 0) + stest::QuadMesh(1.0f, "", " material=\"mat\"") + "</node>"
           "  <node name=\"Arm\"/>"
           "</node>"
           "<node name=\"Skin\">" + stest::QuadMesh(1.0f, bone) + "</node>"
           "<animations><animation name=\"Wave\" duration=\"10\" ticksPerSec=\"10\">"
           "<channel node=\"Arm\"><positions><position time=\"0\" x=\"0\" y=\"0\" z=\"0\"/>"
           "<position time=\"10\" x=\"0\" y=\"0\" z=\"5\"/></positions></channel>"
           "</animation></animations></model>";
}

} // namespace

TEST_F(RenderTest, SceneCloneHasItsOwnNodesMeshesBonesAndAnimations)
{
    ModelNodePtr source = stest::Load(CloneModelText());
    ASSERT_TRUE(source);
    source->Update(0.0f);
    // The matrices are copied by value, so a later change to the source nodes would show up in the
    // comparisons.
    const Matrix4 sourceBody = source->FindNode("Body")->worldMatrix;
    const Matrix4 sourceArm = source->FindNode("Arm")->worldMatrix;

    ModelNodePtr copy = source->CloneModel();
    ASSERT_TRUE(copy);
    for (const char* name : {"Root", "Body", "Arm", "Skin"}) {
        ASSERT_TRUE(copy->FindNode(name)) << name;
        EXPECT_NE(copy->FindNode(name), source->FindNode(name)) << name;
    }
    // The mesh-node table points into the copied tree.
    EXPECT_EQ(copy->GetMeshNodes().at("Body"), copy->FindNode("Body"));
    EXPECT_EQ(copy->GetMeshNodes().at("Skin"), copy->FindNode("Skin"));

    auto skinOf = [](const ModelNodePtr& model) {
        auto node = std::static_pointer_cast<MeshNode>(model->FindNode("Skin"));
        // The dynamic cast gives null for a mesh that is not skinned on the CPU, which is why the
        // copy is asserted before it is dereferenced.
        return std::dynamic_pointer_cast<SoftwareSkinnedMesh>(node->GetMeshes().at(0));
    };
    ASSERT_TRUE(skinOf(copy));
    EXPECT_NE(skinOf(copy), skinOf(source));
    EXPECT_EQ(skinOf(copy)->GetData(), skinOf(source)->GetData());   // vertex data is shared
    // Each bone must follow the Arm of its own model; a copied bone still tied to the source's Arm
    // would skin the copy by the wrong pose.
    EXPECT_EQ(skinOf(copy)->GetBones().at(0)->GetNode(), copy->FindNode("Arm"));
    EXPECT_EQ(skinOf(source)->GetBones().at(0)->GetNode(), source->FindNode("Arm"));

    // Play and move the copy: the source stays where it was.
    AnimationPtr wave = copy->GetAnimation("Wave");
    ASSERT_TRUE(wave);
    EXPECT_NE(wave, source->GetAnimation("Wave"));
    wave->Play();
    copy->Update(0.5f);
    copy->DrawAll();
    // Half a second is tick 5 of 10, so z is halfway to 5. Row 3 of the matrix holds the
    // translation, and column 2 is z.
    EXPECT_NEAR(copy->FindNode("Arm")->worldMatrix(3, 2), 2.5f, 1e-4f);
    EXPECT_TRUE(NearlyEqual(source->FindNode("Arm")->worldMatrix, sourceArm, 0.0f));
    EXPECT_TRUE(NearlyEqual(source->FindNode("Body")->worldMatrix, sourceBody, 0.0f));
    EXPECT_EQ(source->GetAnimation("Wave")->GetState(), Animation::Stopped);

    // The nested mesh node keeps its place below Root in the copy.
    EXPECT_TRUE(NearlyEqual(copy->FindNode("Body")->worldMatrix, sourceBody, 1e-6f));
    // Body's own translation is only +1 in y, so an x of 10 can come only from Root.
    EXPECT_NEAR(copy->FindNode("Body")->worldMatrix(3, 0), 10.0f, 1e-6f);

    // Changing the copy's material leaves the source's alone.
    auto body = [](const ModelNodePtr& model) {
        return std::static_pointer_cast<MeshNode>(model->FindNode("Body"))->GetMeshes().at(0);
    };
    ASSERT_TRUE(body(copy)->GetMaterial() && body(source)->GetMaterial());
    // The text gives the material a red of 1; if the two models shared it, the source would now
    // read 0.25.
    body(copy)->GetMaterial()->diffuse[0] = 0.25f;
    EXPECT_EQ(body(source)->GetMaterial()->diffuse[0], 1.0f);
}
