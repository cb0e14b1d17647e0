// The model animation resource: placing, cloning, the description section
// and the factory's model operations, and a model drawn offscreen.
#include "RenderFixture.h"

#include "app/ResourceFactory.h"
#include "app/ResourceManager.h"
#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"
#include "render/VertexBuffer.h"
#include "render/scene/Animation.h"
#include "render/scene/ContentProvider.h"
#include "render/scene/ModelAnimation.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace SceneGraph;

namespace {

const std::string kFolder = std::string(HM_TEST_DATA) + "/scene";

// A model animation made from an entry's text.
std::unique_ptr<Render::ModelAnimation> FromEntry(const std::string& xml)
{
    // The document dies with this function, so the tests rely on the animation being complete when
    // Create returns.
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return std::unique_ptr<Render::ModelAnimation>(Render::ModelAnimation::Create(document.RootElement()));
}

std::string Entry(const std::string& file, const std::string& children = "")
{
    return "<animation id=\"m\" path=\"" + kFolder + "/" + file + "\">" + children + "</animation>";
}

// Maps a point of the Quad node into the world. World matrices are filled in by Update, so it has
// to run first, and a step of 0 leaves the animation times where they are. Points are row vectors
// multiplied from the left, which puts translations in row 3.
Vector3 Corner(const ModelNodePtr& model, float x, float y)
{
    model->Update(0.0f);
    return Vector3(x, y, 0) * model->FindNode("Quad")->worldMatrix;
}

// Counts the factory's model uploads.
class CountingFactory : public ResourceFactory
{
public:
    // Replaces the upload with a count, so a test sees how often the manager went through the
    // factory.
    void UploadModelAnimation(Render::ModelAnimation*) override { ++uploads; }
    int uploads = 0;
};

// Runs in a folder and comes back.
class InFolder
{
public:
    // The working directory belongs to the whole process, so the destructor puts it back even when
    // the scope is left early. GoogleTest's fatal ASSERT macros cannot be used in constructors and
    // destructors, hence EXPECT.
    explicit InFolder(const std::string& folder) : previous(getcwd(buffer, sizeof buffer))
    {
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(previous.c_str()), 0); }

private:
    char buffer[4096];
    std::string previous;
};

} // namespace

TEST_F(RenderTest, SceneModelAnimationPlacesTheModel)
{
    auto plain = FromEntry(Entry("Quad.XML"));   // disk names are found whatever their case
    ASSERT_TRUE(plain->GetModel());
    EXPECT_TRUE(NearlyEqual(plain->GetModel()->bindMatrix, Matrix4(), 0.0f));

    // Scaled first, then moved: the translation is not scaled.
    auto placed = FromEntry(Entry("quad.xml", "<translation x=\"10\" y=\"0\" z=\"0\"/><scaling x=\"2\" y=\"2\" z=\"2\"/>"));
    // The entry lists the translation before the scaling, and the scaling is still applied first.
    // x 100 goes to 100 * 2 + 10 = 210; scaling the translation too would give 220.
    Vector3 p = Corner(placed->GetModel(), 0, 0);
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    p = Corner(placed->GetModel(), 100, 0);
    EXPECT_NEAR(p.x, 210.0f, 1e-4f);
    EXPECT_EQ(placed->GetModel()->scale, Vector3(2, 2, 2));

    // A quarter turn about y takes +x to −z.
    auto turned = FromEntry(Entry("quad.xml", "<rotation x=\"0\" y=\"1.5707964\" z=\"0\"/>"));
    // The angle is in radians. Rounding in the sine and cosine is multiplied by the 100 units,
    // hence the wider tolerance.
    p = Corner(turned->GetModel(), 100, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, -100.0f, 1e-3f);

    // A placement element that lacks a coordinate is left out.
    auto partial = FromEntry(Entry("quad.xml", "<scaling x=\"2\" y=\"2\"/>"));
    // The missing z drops the whole scaling element; x and y are not applied by themselves.
    EXPECT_TRUE(NearlyEqual(partial->GetModel()->bindMatrix, Matrix4(), 0.0f));
    EXPECT_NE(rtest::LogText().find("\"scaling\" needs \"x\", \"y\" and \"z\""), std::string::npos);
}

TEST_F(RenderTest, SceneModelAnimationWithoutModelIsNotPlaced)
{
    // Two ways to end up without a model: the file is absent, or the entry has no path. Both still
    // yield a resource, so callers must check GetModel before using it. The scaling in the first
    // entry has nothing to act on and has to be skipped.
    for (const std::string& entry : {Entry("missing.xml", "<scaling x=\"2\" y=\"2\" z=\"2\"/>"),
                                     std::string("<animation id=\"m\"/>")}) {
        auto resource = FromEntry(entry);
        ASSERT_TRUE(resource);
        EXPECT_EQ(resource->GetModel(), nullptr);
        std::unique_ptr<Render::ModelAnimation> copy(resource->Clone());
        EXPECT_EQ(copy->GetModel(), nullptr);
    }
    const std::string log = rtest::LogText();
    EXPECT_NE(log.find("missing.xml could not be read"), std::string::npos);
    EXPECT_NE(log.find("A model animation entry has no \"path\""), std::string::npos);
}

TEST_F(RenderTest, SceneModelAnimationClonesAreIndependent)
{
    auto resource = FromEntry(Entry("skinned.xml"));
    ASSERT_TRUE(resource->GetModel());
    ResourceFactory factory;
    // The caller owns the returned clones, and a null source gives a null clone.
    std::unique_ptr<Render::ModelAnimation> one(factory.CloneModelAnimation(resource.get()));
    std::unique_ptr<Render::ModelAnimation> two(factory.CloneModelAnimation(resource.get()));
    EXPECT_EQ(factory.CloneModelAnimation(nullptr), nullptr);
    ASSERT_TRUE(one && two && one->GetModel() && two->GetModel());
    EXPECT_NE(one->GetModel(), two->GetModel());
    one->GetModel()->Update(0.0f);
    two->GetModel()->Update(0.0f);
    const Matrix4 before = two->GetModel()->FindNode("Bone")->worldMatrix;

    // Half a second of Slide carries the first clone's bone to x 100. The second clone's matrix
    // must stay equal at tolerance 0 and the resource's animation stopped, so neither nodes nor
    // play state may be shared.
    one->GetModel()->GetAnimation("Slide")->Play();
    one->GetModel()->Update(0.5f);
    EXPECT_NEAR(one->GetModel()->FindNode("Bone")->worldMatrix(3, 0), 100.0f, 1e-3f);
    EXPECT_TRUE(NearlyEqual(two->GetModel()->FindNode("Bone")->worldMatrix, before, 0.0f));
    EXPECT_EQ(resource->GetModel()->GetAnimation("Slide")->GetState(), Animation::Stopped);
}

TEST_F(RenderTest, SceneModelAnimationsSectionRegistersItsEntries)
{
    CountingFactory factory;
    // The global factory setting now points at a local object, so it has to be cleared before this
    // function ends; the manager's scope closes before that.
    SetResourceFactory(&factory);
    {
        Core::ResourceManagerImpl manager;
        {
            // The file is named relative to the test folder, so the switch has to be in force
            // during the load and ends right after it.
            InFolder folder(kFolder);
            manager.LoadResourceFile("models.xml");
        }
        auto& table = manager.modelAnimations.entries;
        ASSERT_EQ(table.size(), 3u);   // the second "quad" and the entry without id are not registered
        EXPECT_EQ(table.at("quad").group, "Farm");
        EXPECT_EQ(table.at("quad").path, "None");
        EXPECT_EQ(table.at("quad").resource->GetModel()->GetName(), "Quad");
        EXPECT_FALSE(table.at("quad").uploaded);
        EXPECT_TRUE(table.at("placed").uploaded);   // "Common" is uploaded at once
        EXPECT_EQ(table.at("placed").resource->GetModel()->bindMatrix(3, 0), 10.0f);
        EXPECT_EQ(table.at("broken").resource->GetModel(), nullptr);
        EXPECT_EQ(factory.uploads, 1);

        // Groups go through the factory's model operations.
        manager.UploadGroup("Farm");
        EXPECT_TRUE(table.at("quad").uploaded);
        EXPECT_TRUE(table.at("broken").uploaded);
        // One upload during loading plus quad and broken makes 3. An entry without a model reaches
        // the factory like the others, so UploadModelAnimation must accept a resource whose model
        // is null.
        EXPECT_EQ(factory.uploads, 3);
        // The entries hold raw pointers, which this test frees itself; clearing the table
        // afterwards leaves no stale ones behind for the manager's destructor.
        for (auto& item : table)
            delete item.second.resource;
        table.clear();
    }
    SetResourceFactory(nullptr);

    // The factory's creation reads the entry like the description does.
    TiXmlDocument document;
    document.Parse(Entry("quad.xml").c_str());
    Render::ModelAnimation* made = nullptr;
    ResourceFactory plain;
    // EXPECT_EQ takes its arguments by reference, so made is read after the call has filled it in,
    // whatever the evaluation order. The caller owns the result and deletes it below.
    EXPECT_EQ(plain.LoadModelAnimation(document.RootElement(), &made), made);
    ASSERT_TRUE(made && made->GetModel());
    delete made;
}

TEST_F(RenderTest, SceneModelDrawsItsSilhouette)
{
    auto still = FromEntry(Entry("quad.xml", "<scaling x=\"2\" y=\"2\" z=\"1\"/><translation x=\"300\" y=\"100\" z=\"0\"/>"));
    auto skinned = FromEntry(Entry("skinned.xml", "<translation x=\"100\" y=\"450\" z=\"0\"/>"));
    ASSERT_TRUE(still->GetModel() && skinned->GetModel());
    ModelNodePtr moving = skinned->GetModel()->CloneModel();
    moving->GetAnimation("Slide")->Play();

    Platform::GlDevice& gl = renderDevice.GetDevice();
    const uint32_t lighting = gl.GetRenderState(Platform::RenderState::Lighting);
    renderDevice.SetLighting(true);   // no lights: the emissive red shows
    // Without culling the quads show whichever way their faces wind.
    renderDevice.SetCullMode(false);
    const size_t depth = renderDevice.GetStackDepth();
    still->GetModel()->Update(0.0f);
    // With both overlays on, the checks after drawing can catch one that leaves a matrix pushed,
    // the lighting off or a colour on its stack.
    still->GetModel()->drawBounds = true;
    still->GetModel()->drawSkeleton = true;
    still->GetModel()->DrawAll();
    moving->Update(0.5f);              // the bone, and the skin with it, 100 to the right
    moving->DrawAll();
    // The overlays leave the matrices, the lighting and the colours as they were.
    EXPECT_EQ(renderDevice.GetStackDepth(), depth);
    EXPECT_EQ(gl.GetRenderState(Platform::RenderState::Lighting), 1u);
    EXPECT_EQ(GetColorStackDepth(), 0u);
    renderDevice.SetLighting(lighting != 0);

    struct Probe
    {
        int x, y;
        bool red;
    };
    // The still quad, 100 units scaled by 2 at (300, 100), covers x 300 to 500 and y 100 to 300.
    // The skinned one, placed at (100, 450) and carried 100 to the right by its bone, covers x 200
    // to 300 and y 450 to 550, so (150, 500) would be red if the skin stayed behind.
    const Probe probes[] = {
        {310, 110, true}, {490, 290, true}, {290, 200, false}, {510, 200, false}, {400, 310, false},
        {210, 460, true}, {290, 540, true}, {150, 500, false}, {310, 500, false},
    };
    for (const Probe& p : probes) {
        const rtest::Rgba c = rtest::PixelRgba(p.x, p.y);
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        if (p.red) {
            EXPECT_GT(c.r, 200);
            EXPECT_LT(c.g, 60);
        } else {
            EXPECT_LT(c.r, 30);
        }
    }
}

TEST_F(RenderTest, SceneModelReadOnTheLoaderThreadGetsItsBuffers)
{
    // GL work of a model read off the main thread runs on the main thread,
    // which drains the upload queue meanwhile.
    std::unique_ptr<Render::ModelAnimation> loaded;
    std::atomic<bool> done(false);
    std::thread loader([&] {
        loaded = FromEntry(Entry("quad.xml"));
        std::unique_ptr<Render::ModelAnimation> dropped = FromEntry(Entry("quad.xml"));
        dropped.reset();   // freed on the loader thread too
        // Set last, after the second model is freed, so the main thread keeps draining for as long
        // as the loader may queue work.
        done = true;
    });
    // Joining at once would leave the loader's GL work unserved, since this loop is what carries
    // it out.
    while (!done)
        Render::UploadQueue::Instance().Drain();
    loader.join();
    ASSERT_TRUE(loaded && loaded->GetModel());
    auto node = std::static_pointer_cast<MeshNode>(loaded->GetModel()->FindNode("Quad"));
    const auto& mesh = node->GetMeshes().at(0);
    ASSERT_TRUE(mesh->GetVertexBuffer());
    ASSERT_TRUE(mesh->GetIndexBuffer());
    // GL hands out buffer names above 0, so a non-zero name means that the buffer was created.
    EXPECT_NE(mesh->GetVertexBuffer()->buffer, 0u);
}

TEST_F(RenderTest, SceneMeshBindsItsMaterialTexture)
{
    // A white material with a red texture: unlit, the quad shows the texture.
    const std::string texture = kFolder + "/red.png";
    ModelNodePtr model = XmlContentProvider().LoadFromText(
        "<model><materials><material id=\"t\"><texture name=\"" + texture + "\"/></material></materials>"
        "<node name=\"Quad\"><matrix _11=\"1\" _12=\"0\" _13=\"0\" _14=\"0\" _21=\"0\" _22=\"1\" _23=\"0\" _24=\"0\""
        " _31=\"0\" _32=\"0\" _33=\"1\" _34=\"0\" _41=\"600\" _42=\"100\" _43=\"0\" _44=\"1\"/>"
        "<mesh material=\"t\"><vertices count=\"3\">"
        "<vertex x=\"0\" y=\"0\" z=\"0\" nx=\"0\" ny=\"0\" nz=\"-1\" tu=\"0\" tv=\"0\"/>"
        "<vertex x=\"100\" y=\"0\" z=\"0\" nx=\"0\" ny=\"0\" nz=\"-1\" tu=\"1\" tv=\"0\"/>"
        "<vertex x=\"0\" y=\"100\" z=\"0\" nx=\"0\" ny=\"0\" nz=\"-1\" tu=\"0\" tv=\"1\"/>"
        "</vertices><faces count=\"1\"><face a=\"0\" b=\"1\" c=\"2\"/></faces></mesh></node></model>",
        "textured");
    ASSERT_TRUE(model);
    Platform::GlDevice& gl = renderDevice.GetDevice();
    const uint32_t lighting = gl.GetRenderState(Platform::RenderState::Lighting);
    renderDevice.SetLighting(false);
    renderDevice.SetCullMode(false);
    model->Update(0.0f);
    model->DrawAll();
    Render::TextureUploader::UnbindAllTextures();
    renderDevice.SetLighting(lighting != 0);
    // The node's matrix puts the corners at (600, 100), (700, 100) and (600, 200). The offsets 20
    // + 20 = 40 stay under the diagonal's 100, so this pixel is inside, while 90 + 90 = 180 is
    // outside. Low green and blue tell the red texture from the bare white material, which would
    // pass the red check too.
    const rtest::Rgba inside = rtest::PixelRgba(620, 120);
    EXPECT_GT(inside.r, 200);
    EXPECT_LT(inside.g, 60);
    EXPECT_LT(inside.b, 60);
    EXPECT_LT(rtest::PixelRgba(690, 190).r, 30);   // beyond the triangle's diagonal
}
