// Mesh shapes: the letter's shapes, their frames and interpolation, the
// refusal of unsound mesh files, the set's shape operations, the camera, and
// a draw with a padded texture.
#include "RenderFixture.h"
#include "render/RenderTarget.h"

#include "render/Image.h"
#include "render/MeshShape.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <cmath>
#include <cstring>

namespace {

const std::string kLetter = std::string(HM_TEST_DATA) + "/shapes/letter.xml";

// A mesh of one triangle over `frames` frames; parts may be replaced.
struct MeshText
{
    std::string name = R"(name="m")";
    std::string face = R"(<face a="0" b="1" c="2"/>)";
    std::string uvs = R"(<uv u="0" v="0"/><uv u="1" v="0"/><uv u="0" v="1"/>)";
    std::string textureAttrs = R"(id="0")";
    std::string vertex2 = R"(<vertex x="0" y="1" z="0"/>)";
    int frames = 2;
    bool framesElement = true;

    std::string Mesh() const
    {
        std::string s = "<mesh " + name + "><faces>" + face + "</faces><texture " + textureAttrs + ">" + uvs +
                        "</texture>";
        if (framesElement) {
            s += "<frames>";
            for (int k = 0; k < frames; ++k)
                s += R"(<frame><vertex x="0" y="0" z="0"/><vertex x="1" y="0" z="0"/>)" + vertex2 + "</frame>";
            s += "</frames>";
        }
        return s + "</mesh>";
    }
};

std::string Document(const std::string& meshes) { return "<Shapes><textures/>" + meshes + "</Shapes>"; }

const Vertex& V(MeshShape& s, int i) { return s.vertexBuffer.GetVertices()[size_t(i)]; }

} // namespace

// Five frames over one second: at 0.3 s the shape is between frames 1 and 2.
TEST(MeshShapeFrames, InterpolatesBetweenTheFramesAroundItsTime)
{
    MeshShapeSet set;
    ASSERT_TRUE(set.Load(kLetter));
    ASSERT_EQ(set.shapes.size(), 3u);
    EXPECT_EQ(set.frameCount, 5);
    EXPECT_EQ(set.GetFrameCount(), 5);
    MeshShape& page = *set.shapes[0];
    EXPECT_EQ(page.state, MeshShape::Stopped);
    EXPECT_EQ(page.vertexBuffer.GetVertexCount(), 6);
    // Loaded: frame 0 in place, white vertices with their face's coordinates.
    EXPECT_EQ(page.current, &page.frames[0]);
    EXPECT_EQ(V(page, 4).x, 1.0f);
    EXPECT_EQ(V(page, 4).color, 0xFFFFFFFFu);
    EXPECT_EQ(V(page, 5).u, 1.0f);
    EXPECT_EQ(V(page, 5).v, 1.0f);

    set.SetTime(0.3f);
    EXPECT_EQ(page.frame, 1);
    EXPECT_NEAR(page.fraction, 0.2f, 1e-5f);
    EXPECT_EQ(page.current, &page.interpolated);
    // Vertex 3 of the page moves from x 2 (frame 1) to 3 (frame 2).
    EXPECT_NEAR(V(page, 5).x, 2.2f, 1e-5f);
    EXPECT_NEAR(V(*set.shapes[1], 5).y, 1.0f + 2.4f, 1e-5f);

    // Playing to the end: the last frame, finished.
    set.Reset();
    set.Play(true);
    set.Update(0.5f);
    EXPECT_EQ(page.frame, 2);
    EXPECT_FALSE(set.IsFinished());
    set.Update(0.6f);
    EXPECT_TRUE(set.IsFinished());
    EXPECT_EQ(page.frame, 4);
    EXPECT_EQ(page.fraction, 0.0f);
    EXPECT_EQ(page.time, 1.0f);
    EXPECT_EQ(V(page, 5).x, 5.0f);

    // A playing shape only moves its time; the next update shows it.
    set.Play(true);
    set.SetTime(0.5f);
    EXPECT_EQ(page.frame, 4);
    set.Update(0.0f);
    EXPECT_EQ(page.frame, 2);
}

TEST(MeshShapeFrames, FrameRateAndFramesOutsideTheRange)
{
    MeshShapeSet set;
    ASSERT_TRUE(set.Load(kLetter));
    MeshShape& page = *set.shapes[0];
    set.SetFrameRate(25.0f);
    EXPECT_FLOAT_EQ(page.length, 0.16f);
    set.SetFrameRate(0.0f);   // too small: kept
    EXPECT_FLOAT_EQ(page.length, 0.16f);

    set.SetFrame(3);
    EXPECT_EQ(page.frame, 3);
    EXPECT_FLOAT_EQ(page.time, 0.12f);
    EXPECT_EQ(V(page, 5).x, 4.0f);
    set.SetFrame(9);
    EXPECT_EQ(page.frame, 4);
    set.SetFrame(-2);
    EXPECT_EQ(page.frame, 0);
    set.SetTime(-0.5f);
    EXPECT_EQ(page.frame, 0);
    EXPECT_EQ(page.fraction, 0.0f);
    EXPECT_EQ(V(page, 5).x, 1.0f);
}

TEST(MeshShapeSetOps, NamesVisibilityTexturesAndClear)
{
    MeshShapeSet set;
    ASSERT_TRUE(set.Load(kLetter));
    EXPECT_EQ(set.FindShape("pageShape"), set.shapes[0]);
    EXPECT_EQ(set.FindShape("PageShape"), nullptr);

    set.SetShapeVisible("pageShape", false);
    EXPECT_FALSE(set.shapes[0]->visible);
    EXPECT_TRUE(set.shapes[1]->visible);
    EXPECT_FALSE(set.shapes[2]->visible);

    Render::Texture texture;
    EXPECT_TRUE(set.SetShapeTexture("pageShape", &texture));
    EXPECT_EQ(set.shapes[0]->texture, &texture);
    EXPECT_EQ(set.shapes[2]->texture, nullptr);
    EXPECT_EQ(set.GetShapeTexture("pageShape"), &texture);
    EXPECT_FALSE(set.SetShapeTexture("openShape", &texture));
    EXPECT_FALSE(set.SetShapeTarget("openShape", nullptr));

    set.SetPosition(Vector3(1, 2, 3));
    EXPECT_EQ(set.shapes[2]->position.z, 3.0f);

    // Loading adds to what is there.
    EXPECT_TRUE(set.Load(kLetter));
    EXPECT_EQ(set.shapes.size(), 6u);
    set.Clear();
    EXPECT_TRUE(set.shapes.empty());
    EXPECT_EQ(set.frameCount, -1);
    EXPECT_EQ(set.GetFrameCount(), 0);
    EXPECT_FALSE(set.IsFinished());
}

// Unsound meshes are refused with a log line; meshes before them stay.
TEST(MeshShapeFiles, UnsoundMeshesAreRefused)
{
    rtest::EnsureDevice();   // for the log
    struct Case { const char* what; MeshText mesh; const char* logged; };
    std::vector<Case> cases;
    auto add = [&](const char* what, const char* logged, auto change) {
        MeshText m;
        change(m);
        cases.push_back(Case{what, m, logged});
    };
    add("face beyond the vertices", "face 0 names vertex 3", [](MeshText& m) { m.face = R"(<face a="0" b="1" c="3"/>)"; });
    add("negative face index", "face 0 names vertex -1", [](MeshText& m) { m.face = R"(<face a="-1" b="1" c="2"/>)"; });
    add("face beyond the uv list", "and 2 uv pairs", [](MeshText& m) { m.uvs = R"(<uv u="0" v="0"/><uv u="1" v="0"/>)"; });
    add("faces without frames", "has faces but no frames", [](MeshText& m) { m.framesElement = false; });
    add("face without c", "a face lacks", [](MeshText& m) { m.face = R"(<face a="0" b="1"/>)"; });
    add("vertex without z", "a vertex lacks", [](MeshText& m) { m.vertex2 = R"(<vertex x="0" y="1"/>)"; });
    add("uv without v", "a uv lacks", [](MeshText& m) { m.uvs = R"(<uv u="0" v="0"/><uv u="1" v="0"/><uv u="0"/>)"; });
    add("texture without id", "its texture has no \"id\"", [](MeshText& m) { m.textureAttrs = ""; });
    add("mesh without name", "A mesh has no \"name\"", [](MeshText& m) { m.name = ""; });

    for (const Case& c : cases) {
        MeshShapeSet set;
        MeshText good;
        EXPECT_FALSE(set.LoadText(c.what, Document(good.Mesh() + c.mesh.Mesh()))) << c.what;
        EXPECT_EQ(set.shapes.size(), 1u) << c.what;
        EXPECT_NE(rtest::LogText().find(c.logged), std::string::npos) << c.what;
    }

    // Frames of different sizes within one mesh.
    MeshShapeSet set;
    const std::string uneven = Document(
        R"(<mesh name="m"><faces/><texture id="0"/><frames><frame><vertex x="0" y="0" z="0"/></frame><frame/></frames></mesh>)");
    EXPECT_FALSE(set.LoadText("uneven", uneven));
    EXPECT_NE(rtest::LogText().find("frame 1 has 0 vertices, frame 0 has 1"), std::string::npos);

    // A second mesh with another frame count, no mesh, no XML.
    MeshText five, four;
    five.frames = 5;
    four.frames = 4;
    EXPECT_FALSE(set.LoadText("counts", Document(five.Mesh() + four.Mesh())));
    EXPECT_EQ(set.shapes.size(), 1u);
    EXPECT_EQ(set.frameCount, 5);
    EXPECT_FALSE(set.LoadText("empty", Document("")));
    EXPECT_FALSE(set.LoadText("not xml", "<Shapes><mesh"));
    EXPECT_NE(rtest::LogText().find("The mesh file not xml does not parse"), std::string::npos);
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<mesh>";
    EXPECT_FALSE(set.LoadText("deep", Document(deep)));
    EXPECT_NE(rtest::LogText().find("deep: elements nested more than 256 deep"), std::string::npos);
    EXPECT_FALSE(set.Load(std::string(HM_TEST_DATA) + "/shapes/no_such_letter.xml"));
}

TEST(ShapeCameraTest, DefaultsAndPerspective)
{
    ShapeCamera camera;
    EXPECT_EQ(camera.fieldOfView, 25.0f);
    EXPECT_EQ(camera.nearPlane, 0.01f);
    EXPECT_EQ(camera.farPlane, 1000.0f);
    EXPECT_EQ(camera.aspect, 1.3333334f);
    EXPECT_NEAR(camera.halfWidth, 0.0022169f, 1e-7f);
    EXPECT_FLOAT_EQ(camera.halfHeight, camera.halfWidth / 1.3333334f);
    camera.SetPerspective(90.0f, 1.0f, 10.0f, 2.0f);
    EXPECT_NEAR(camera.halfWidth, 1.0f, 1e-6f);
    EXPECT_NEAR(camera.halfHeight, 0.5f, 1e-6f);
}

// The camera's projection goes on the projection stack and comes off again;
// a shape drawn through it lands where its world matrix puts it.
TEST_F(RenderTest, MeshShapeDrawsWithPaddedTextureAndCamera)
{
    // A 300×200 red image padded to 512×256: without the adjustment the far
    // corner of the shape would show the transparent padding.
    Render::TextureUploader::ForcePow2Textures(true);
    uint8_t* pixels = SharedImageBuffer();
    for (int i = 0; i < 300 * 200; ++i) {
        const uint8_t red[4] = {0, 0, 255, 255};
        std::memcpy(pixels + i * 4, red, 4);
    }
    ImageBuffer facts;
    facts.width = 300;
    facts.height = 200;
    facts.bytesPerPixel = 4;
    facts.hasAlpha = true;
    Render::Texture texture;
    texture.SetImage(facts);
    texture.Upload(true);
    Render::TextureUploader::ForcePow2Textures(false);
    ASSERT_TRUE(texture.IsSizeAdjusted());

    MeshShapeSet set;
    ASSERT_TRUE(set.Load(kLetter));
    set.SetShapeVisible("fotoShape", false);
    set.SetShapeVisible("pageShape", false);
    set.shapes[0]->visible = true;
    ASSERT_TRUE(set.SetShapeTexture("pageShape", &texture));
    // The unit page, 300 × 200 logical units, at (100, 100) in the 2D view.
    set.SetScale(Vector3(300, 200, 1));
    set.SetPosition(Vector3(100.0f / 300.0f, 100.0f / 200.0f, 0));   // T before S: scaled too
    const Matrix4 world = renderDevice.GetCurrentMatrix();
    set.Draw();
    EXPECT_EQ(std::memcmp(renderDevice.GetCurrentMatrix().m, world.m, sizeof world.m), 0) << "world restored";
    EXPECT_EQ(rtest::Pixel(395, 295), 0xFFFF0000u);
    EXPECT_EQ(rtest::Pixel(105, 105), 0xFFFF0000u);
    EXPECT_NE(rtest::Pixel(405, 305), 0xFFFF0000u);
    EXPECT_EQ(V(*set.shapes[0], 5).u, 1.0f) << "stored coordinates stay unscaled";
    EXPECT_EQ(renderDevice.GetMatrixMode(), int(RenderDeviceImpl::ModeWorld));

    // The camera pushes a perspective and pops it.
    const size_t depth = [] {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
        const size_t d = renderDevice.GetStackDepth();
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        return d;
    }();
    ShapeCamera camera;
    camera.position = Vector3(0, 0, 5);
    camera.Apply();
    EXPECT_EQ(renderDevice.GetMatrixMode(), int(RenderDeviceImpl::ModeWorld));
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    EXPECT_EQ(renderDevice.GetStackDepth(), depth + 1);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    camera.Restore();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    EXPECT_EQ(renderDevice.GetStackDepth(), depth);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    texture.Release();
}

TEST_F(RenderTest, MeshShapeDrawsTheScaledPictureOfItsRenderTarget)
{
    MeshShapeSet set;
    ASSERT_TRUE(set.Load(kLetter));
    set.SetShapeVisible("fotoShape", false);
    set.SetShapeVisible("pageShape", false);
    set.shapes[0]->visible = true;
    set.SetScale(Vector3(300, 200, 1));
    set.SetPosition(Vector3(100.0f / 300.0f, 100.0f / 200.0f, 0));

    // A holder without a target has nothing to show.
    RenderTargetHolder holder(300, 200);
    ASSERT_TRUE(set.SetShapeTarget("pageShape", &holder));
    const long calls = renderDevice.GetDevice().DrawCalls();
    set.Draw();
    EXPECT_EQ(renderDevice.GetDevice().DrawCalls(), calls);

    // A 300×200 target is padded to 512×256: its picture must still cover
    // the whole shape, and blending is on again afterwards.
    holder.BeginRender(Color(0, 255, 0, 255));
    holder.EndRender();
    ASSERT_TRUE(holder.IsValid());
    ASSERT_TRUE(holder.target->IsPadded());
    set.Draw();
    EXPECT_EQ(rtest::Pixel(395, 295), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(105, 105), 0xFF00FF00u);
    EXPECT_NE(rtest::Pixel(405, 305), 0xFF00FF00u);
    EXPECT_EQ(renderDevice.GetDevice().GetRenderState(Platform::RenderState::AlphaBlendEnable), 1u);
    holder.Release();
}
