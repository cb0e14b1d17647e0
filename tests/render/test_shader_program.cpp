// Shader programs: description elements and their constant tables, loading
// the program files, drawing with constants, and rebuilding at a reset.
#include "RenderFixture.h"

#include "core/File.h"
#include "app/ResourceFactory.h"
#include "app/ResourceManager.h"
#include "render/Shader.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <memory>

using Platform::GlDevice;
using Render::ShaderProgramDX8;
using Kind = Platform::GlDevice::ProgramKind;

namespace {

// Checks shader programs from their XML description to the pixels they draw. Element parses a
// snippet into an element that the caller owns, or null when there is no root, and
// ShaderProgramDX8 builds its constant tables and program files from it. Upload then makes the
// device handles, Bind and the constant setters prepare a draw, and Unbind and Release undo this.
// Results are read back from the log, the device's constant registers and the back buffer. The
// device is shared by the tests, so the fixture unbinds both stages after each one. The last test
// runs the same life cycle through the resource manager's groups.
std::unique_ptr<TiXmlElement> Element(const char* xml)
{
    TiXmlDocument doc;
    doc.Parse(xml);
    TiXmlElement* root = doc.RootElement();
    // The document owns its nodes and deletes them on return, so the root is cloned to outlive it.
    return std::unique_ptr<TiXmlElement>(root ? static_cast<TiXmlElement*>(root->Clone()) : nullptr);
}

// Runs in the shader data folder.
class ShaderProgramTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // With a null buffer getcwd allocates the string itself, so it has to be freed here; it
        // returns null on failure, and "." then stands in.
        char* cwd = getcwd(nullptr, 0);
        previous = cwd ? cwd : ".";
        free(cwd);
        // The program files in the tests are named without a folder, so they resolve against the
        // current directory.
        SetCurrentDir(std::string(HM_TEST_DATA) + "/shapes");
    }
    void TearDown() override
    {
        GlDevice& gl = renderDevice.GetDevice();
        // Handle 0 means no program. Without this, a test that stopped at a failed assertion could
        // leave its program active for the next one.
        gl.SetProgram(Kind::Vertex, 0);
        gl.SetProgram(Kind::Fragment, 0);
        SetCurrentDir(previous);
        RenderTest::TearDown();
    }
    std::string previous;
};

// Draws a square in screen pixels with its corner at (x, y). The corners are white, so another
// colour read back from it comes from the bound program.
void WhiteQuad(float x, float y, float size)
{
    renderDevice.DrawQuad(Vector3(x, y, 0), Vector3(x + size, y, 0), Vector3(x, y + size, 0),
                          Vector3(x + size, y + size, 0), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1, 0, 1);
}

// Reads one register of four floats back from the device; kind 0 is the vertex stage and anything
// else the fragment stage.
std::vector<float> Constant(int kind, int index)
{
    std::vector<float> v(4);
    renderDevice.GetDevice().GetProgramConstant(kind ? Kind::Fragment : Kind::Vertex, index, v.data());
    return v;
}

} // namespace

TEST(ShaderTables, ParamsInOrderLaterNamesReplaceAndBrokenEntriesAreSkipped)
{
    // This is a plain TEST without the fixture, so it asks for the device itself.
    rtest::EnsureDevice();
    auto e = Element(R"(<program>
        <PSParam name="tint" register="2"/>
        <VSParam name="matrix" register="0"/>
        <VSParam name="matrix" register="4"/>
        <VSParam register="5"/>
        <VSParam name="noRegister"/>
        <PSParam name="word" register="two"/>
        <PSParam name="negative" register="-1"/>
        <PSParam name="light" register="7"/>
      </program>)");
    ShaderProgramDX8 p(e.get());
    // "matrix" appears twice, with registers 0 and 4, and the later one stays. The entry without a
    // name leaves nothing in the table.
    EXPECT_EQ(p.vertexParams, (std::map<std::string, int>{{"matrix", 4}}));
    // "two" is not a number and -1 is below the valid range, so only "tint" and "light" remain.
    EXPECT_EQ(p.pixelParams, (std::map<std::string, int>{{"tint", 2}, {"light", 7}}));
    const std::string log = rtest::LogText();
    EXPECT_NE(log.find("VSParam without a \"name\" or a usable \"register\" skipped (name noRegister)"),
              std::string::npos);
    EXPECT_NE(log.find("PSParam without a \"name\" or a usable \"register\" skipped (name word)"), std::string::npos);
    EXPECT_NE(log.find("PSParam without a \"name\" or a usable \"register\" skipped (name negative)"),
              std::string::npos);
}

TEST_F(ShaderProgramTest, FilesThatDoNotLoadGiveNoProgram)
{
    struct Case { const char* xml; const char* logged; };
    const Case cases[] = {
        {R"(<p ps="missing.psh"/>)", "Shader file missing.psh could not be read"},
        {R"(<p vs="wrongkind.vsh"/>)", "Shader file wrongkind.vsh does not start with !!ARBvp1.0"},
        {R"(<p ps="broken.psh"/>)", "Shader file broken.psh: "},
        {R"(<p vs="move.vsh" ps="broken.psh"/>)", "Shader file broken.psh: "},
    };
    for (const Case& c : cases) {
        auto e = Element(c.xml);
        // One bad file is enough: in the last case move.vsh is named beside broken.psh, and still
        // no program is returned.
        EXPECT_EQ(ShaderProgramDX8::Create(e.get()), nullptr) << c.xml;
        EXPECT_NE(rtest::LogText().find(c.logged), std::string::npos) << c.logged;
    }
    // Without files a program loads, with nothing to upload.
    auto e = Element("<p/>");
    // Create returns a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<ShaderProgramDX8> empty(ShaderProgramDX8::Create(e.get()));
    ASSERT_NE(empty, nullptr);
    empty->Upload();
    EXPECT_EQ(empty->vertexShader, 0u);
    EXPECT_EQ(empty->pixelShader, 0u);
}

TEST_F(ShaderProgramTest, PixelProgramDrawsWithItsConstantAndUnbindRestoresTheStages)
{
    auto e = Element(R"(<p ps="tint.psh"><PSParam name="tint" register="0"/></p>)");
    std::unique_ptr<ShaderProgramDX8> p(ShaderProgramDX8::Create(e.get()));
    ASSERT_NE(p, nullptr);
    p->Upload();
    ASSERT_NE(p->pixelShader, 0u);
    EXPECT_EQ(p->vertexShader, 0u);
    // An uploaded program is listed with the render device, and Release takes it off the list
    // again.
    EXPECT_EQ(renderDevice.GetShaderPrograms().count(p.get()), 1u);

    // Only a pixel program: binding leaves the current program alone.
    renderDevice.currentShaderProgram = nullptr;
    p->Bind();
    EXPECT_EQ(renderDevice.currentShaderProgram, nullptr);
    const float green[4] = {0, 1, 0, 1};
    p->SetPixelConstant("tint", green, 4);
    WhiteQuad(100, 100, 50);
    p->Unbind();
    // The second quad is drawn the same way after Unbind; its staying white shows that the tint no
    // longer applies.
    WhiteQuad(300, 100, 50);
    EXPECT_EQ(rtest::Pixel(120, 120), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(320, 120), 0xFFFFFFFFu);

    p->Release();
    EXPECT_EQ(p->pixelShader, 0u);
    EXPECT_EQ(renderDevice.GetShaderPrograms().count(p.get()), 0u);
}

TEST_F(ShaderProgramTest, ConstantCountsAndUnknownNames)
{
    auto e = Element(R"(<p ps="register3.psh"><PSParam name="pair" register="2"/></p>)");
    std::unique_ptr<ShaderProgramDX8> p(ShaderProgramDX8::Create(e.get()));
    ASSERT_NE(p, nullptr);
    const float zero[8] = {};
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // Eight floats fill registers 2 and 3; six fill register 2 only.
    p->SetPixelConstant("pair", zero, 8);
    p->SetPixelConstant("pair", values, 8);
    EXPECT_EQ(Constant(1, 2), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Constant(1, 3), (std::vector<float>{5, 6, 7, 8}));
    // Register 3 still holds 5 to 8 from the call before, so it is zeroed first; otherwise the
    // next check could not tell whether six floats had written to it.
    p->SetPixelConstant("pair", zero, 8);
    // Only whole registers are sent: six floats make one group of four, and the last two are
    // dropped.
    p->SetPixelConstant("pair", values, 6);
    EXPECT_EQ(Constant(1, 2), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Constant(1, 3), (std::vector<float>{0, 0, 0, 0}));

    // A name that is not in the table is register 0 from then on.
    EXPECT_FALSE(p->HasVertexParam("stranger"));
    // Setting an unknown name adds it to the vertex table with register 0 and writes there, so it
    // overwrites whatever register 0 held. The pixel table is separate and stays without the name.
    p->SetVertexConstant("stranger", values, 4);
    EXPECT_TRUE(p->HasVertexParam("stranger"));
    EXPECT_EQ(Constant(0, 0), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FALSE(p->HasPixelParam("stranger"));

    // The program shows register 3.
    const float blue[4] = {0, 0, 1, 1};
    p->Upload();
    p->Bind();
    // Four floats reach register 2 only, so the blue set directly in register 3 survives and is
    // what the quad shows.
    p->SetPixelConstant("pair", values, 4);
    renderDevice.GetDevice().SetProgramConstants(Kind::Fragment, 3, blue, 1);
    WhiteQuad(100, 100, 50);
    p->Unbind();
    EXPECT_EQ(rtest::Pixel(110, 110), 0xFF0000FFu);
}

// A vertex program draws where its matrix puts the vertices, until a drawing
// routine sets its vertex format; a reset rebuilds both programs.
TEST_F(ShaderProgramTest, VertexProgramUntilTheNextFormatAndAcrossAReset)
{
    auto e = Element(R"(<p vs="move.vsh" ps="tint.psh">
        <VSParam name="matrix" register="0"/><VSParam name="colour" register="4"/>
        <PSParam name="tint" register="0"/></p>)");
    std::unique_ptr<ShaderProgramDX8> p(ShaderProgramDX8::Create(e.get()));
    ASSERT_NE(p, nullptr);
    p->Upload();
    ASSERT_NE(p->vertexShader, 0u);
    ASSERT_NE(p->pixelShader, 0u);
    renderDevice.SetDepthTest(false);

    // The 16 floats fill registers 0 to 3, which is why "colour" starts at register 4.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float red[4] = {1, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    // The left half of the clip space, z in the middle of the depth range.
    const Vertex strip[4] = {Vertex(-1, -1, 0.5f, 0xFFFFFFFF, 0, 0), Vertex(0, -1, 0.5f, 0xFFFFFFFF, 0, 0),
                             Vertex(-1, 1, 0.5f, 0xFFFFFFFF, 0, 0), Vertex(0, 1, 0.5f, 0xFFFFFFFF, 0, 0)};
    auto drawWithProgram = [&] {
        p->Bind();
        EXPECT_EQ(renderDevice.currentShaderProgram, p.get());
        p->SetVertexConstant("matrix", identity, 16);
        p->SetVertexConstant("colour", red, 4);
        p->SetPixelConstant("tint", white, 4);
        // The strip goes straight to the device, because a drawing routine of renderDevice would
        // set its vertex format and switch the vertex program off.
        renderDevice.GetDevice().DrawUP(Platform::Primitive::TriangleStrip, 2, strip, sizeof(Vertex));
    };

    drawWithProgram();
    // Clip x from -1 to 0 covers the left 512 of 1024 pixels, so x = 200 lies inside the strip and
    // x = 800 outside.
    EXPECT_EQ(rtest::Pixel(200, 400), 0xFFFF0000u);
    EXPECT_NE(rtest::Pixel(800, 400), 0xFFFF0000u);

    // The next drawing routine goes back to the fixed vertex path; the pixel
    // program (still bound) passes the vertex colour on.
    renderDevice.SetColorARGB(0xFFFFFFFF);
    WhiteQuad(600, 100, 50);
    EXPECT_EQ(renderDevice.GetDevice().GetProgram(Kind::Vertex), 0u);
    EXPECT_EQ(rtest::Pixel(620, 120), 0xFFFFFFFFu);
    p->Unbind();
    EXPECT_EQ(renderDevice.currentShaderProgram, nullptr);

    // At a reset the device drops both programs and makes them again.
    p->Bind();
    // The program is bound when the reset comes, so this also covers handles that are in use while
    // the device replaces them.
    renderDevice.ResetDevice(true, 1024, 768);
    EXPECT_NE(p->vertexShader, 0u);
    EXPECT_NE(p->pixelShader, 0u);
    EXPECT_EQ(renderDevice.GetDevice().GetProgram(Kind::Fragment), 0u) << "no deleted program stays bound";
    // The clear removes the red strip of the first draw, so red at the same pixel must come from
    // the rebuilt programs.
    renderDevice.GetDevice().Clear(Platform::ClearTarget, 0xFF000000, 1.0f);
    renderDevice.SetDepthTest(false);
    drawWithProgram();
    EXPECT_EQ(rtest::Pixel(200, 400), 0xFFFF0000u);
    p->Unbind();
}

TEST_F(ShaderProgramTest, DescriptionSectionRegistersAndUploadsCommonPrograms)
{
    Core::ResourceManagerImpl rm;
    rm.LoadResourceFile("shapes_resources.xml");
    // The entry without id and the one that does not compile are skipped.
    ASSERT_EQ(rm.shaders.entries.size(), 2u);
    Core::ResourceEntry<Render::ShaderProgram>* tint = rm.shaders.Find("tint");
    Core::ResourceEntry<Render::ShaderProgram>* later = rm.shaders.Find("later");
    ASSERT_TRUE(tint && later);
    EXPECT_EQ(tint->group, "Common");
    EXPECT_EQ(tint->path, "None");
    // Loading the description uploads the group "Common" at once, while other groups such as
    // "Later" wait for UploadGroup.
    EXPECT_TRUE(tint->uploaded);
    EXPECT_NE(static_cast<ShaderProgramDX8*>(tint->resource)->pixelShader, 0u);
    EXPECT_TRUE(tint->resource->HasPixelParam("tint"));
    EXPECT_EQ(later->group, "Later");
    EXPECT_FALSE(later->uploaded);

    rm.UploadGroup("Later");
    EXPECT_NE(static_cast<ShaderProgramDX8*>(later->resource)->vertexShader, 0u);
    rm.ReleaseGroup("Later");
    rm.ReleaseGroup("Common");
    EXPECT_EQ(static_cast<ShaderProgramDX8*>(tint->resource)->pixelShader, 0u);
    // Releasing a group drops the device handles only; the entry and its program object stay and
    // can still be looked up.
    EXPECT_EQ(rm.GetShader("tint"), tint->resource);
    delete tint->resource;
    delete later->resource;
    // The entries hold raw pointers to the programs just deleted, so they are cleared before the
    // manager goes out of scope.
    rm.shaders.entries.clear();
}
