// Volume textures: the description element, the DDS volume reader, upload
// and sampling by readback, binding on stage 0, and the description section.
#include "RenderFixture.h"

#include "core/File.h"
#include "app/ResourceFactory.h"
#include "app/ResourceManager.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "render/VolumeImage.h"
#include "render/VolumeTexture.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>

using Render::VolumeImage;
using Render::VolumeTexture;

namespace {

// Takes volume textures from file bytes to screen pixels. DDS files built in memory, a 128-byte
// header plus a few hand-chosen data bytes, go through the decoder, and the voxels that come back
// are compared with worked values. The fog.dds volume, 2 × 2 × 2, feeds the reader, the drawing
// and binding tests and the resource manager, so the voxel colours read from it also tell which
// pixels to expect on screen. The drawing and binding tests share renderDevice, whose
// boundVolumeTexture must agree with the boundMark of the texture on stage 0, so they unbind and
// restore stage 0 before they end.
const std::string kFog = std::string(HM_TEST_DATA) + "/shapes/fog.dds";

// A DDS volume header; `pfFlags` 0x4 with a four-character code, otherwise
// masks of an uncompressed format.
std::vector<uint8_t> DdsHeader(int w, int h, int d, uint32_t pfFlags, uint32_t fourCC, uint32_t bits,
                               uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    std::vector<uint8_t> out(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    std::memcpy(out.data(), "DDS ", 4);
    put(4, 124);
    // The flags announce caps, height, width and pixel format; the depth bit joins them only when
    // d is above 0. The volume bit at offset 112 follows the same rule, so d = 0 describes a plain
    // 2D file.
    put(8, 0x1007 | (d > 0 ? 0x800000 : 0));
    put(12, uint32_t(h));
    put(16, uint32_t(w));
    put(24, uint32_t(d));
    put(76, 32);
    put(80, pfFlags);
    put(84, fourCC);
    put(88, bits);
    put(92, r);
    put(96, g);
    put(100, b);
    put(104, a);
    put(112, d > 0 ? 0x200000 : 0);
    return out;
}

// Copies the letters as they lie in memory, and the header writer copies them back the same way,
// so they reach the file in reading order. The string needs at least four characters.
uint32_t FourCC(const char* s) { uint32_t v; std::memcpy(&v, s, 4); return v; }

// B, G, R, A of voxel (x, y, z).
std::vector<int> Voxel(const VolumeImage& img, int x, int y, int z)
{
    // Slices follow each other without padding, and rows within a slice do too. In a 3 × 1 × 2
    // image, voxel (0, 0, 1) is at ((1 * 1 + 0) * 3 + 0) * 4 = byte 12. The coordinates must lie
    // inside the image, as nothing here checks them.
    const uint8_t* p = img.pixels.data() + ((size_t(z) * size_t(img.height) + size_t(y)) * size_t(img.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::unique_ptr<TiXmlElement> Element(const char* xml)
{
    TiXmlDocument doc;
    doc.Parse(xml);
    // The document owns its nodes and dies at the end of this function, so the caller gets a clone
    // of its own. The text must parse to a root element.
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(doc.RootElement()->Clone()));
}

} // namespace

TEST(VolumeTextureXml, PathAndFilter)
{
    struct Case { const char* xml; bool made; int filter; };
    // Only the exact, upper-case NEAREST gives filter 0; other spellings and a missing attribute
    // give 1. Without a path nothing is made, so the filter in the last row is never compared.
    const Case cases[] = {
        {R"(<texture3D path="a.dds" filter="NEAREST"/>)", true, 0},
        {R"(<texture3D path="a.dds" filter="nearest"/>)", true, 1},
        {R"(<texture3D path="a.dds" filter="LINEAR"/>)", true, 1},
        {R"(<texture3D path="a.dds"/>)", true, 1},
        {R"(<texture3D filter="NEAREST"/>)", false, 0},
    };
    for (const Case& c : cases) {
        auto e = Element(c.xml);
        std::unique_ptr<VolumeTexture> v(VolumeTexture::CreateFromXml(e.get()));
        ASSERT_EQ(v != nullptr, c.made) << c.xml;
        if (!v)
            continue;
        EXPECT_EQ(v->filter, c.filter) << c.xml;
        EXPECT_EQ(v->path, "a.dds");
        EXPECT_EQ(v->addressMode, 1);
        EXPECT_TRUE(v->name.empty() && v->group.empty());
        EXPECT_EQ(v->uploaded, 0);
    }

    // The factory's copy takes every setting but not the device texture.
    VolumeTexture source;
    source.name = "fog";
    source.group = "Fog";
    source.path = "fog.dds";
    // Filter and address mode are set to 0 because a plain element gives 1 for both, so a copy
    // that fell back to those values would show.
    source.filter = 0;
    source.addressMode = 0;
    // An invented handle, there only to show that the copy starts with no texture and not
    // uploaded, instead of sharing the source's handle.
    source.deviceTexture = 77;
    source.uploaded = 1;
    ResourceFactory factory;
    std::unique_ptr<VolumeTexture> copy(factory.CloneVolumeTexture(&source));
    EXPECT_EQ(copy->name, "fog");
    EXPECT_EQ(copy->group, "Fog");
    EXPECT_EQ(copy->path, "fog.dds");
    EXPECT_EQ(copy->filter, 0);
    EXPECT_EQ(copy->addressMode, 0);
    EXPECT_EQ(copy->deviceTexture, 0u);
    EXPECT_EQ(copy->uploaded, 0);
}

TEST(VolumeDds, ReadsUncompressedAndBlockFormats)
{
    rtest::EnsureDevice();   // for the log
    // One image serves all the decodes below, so each must replace what the last one left. The fog
    // volume sets hasAlpha, for example, and the 5:6:5 data must clear it again.
    VolumeImage img;
    ASSERT_TRUE(Render::LoadDdsVolume(kFog, img));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.depth, 2);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(Voxel(img, 0, 0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Voxel(img, 1, 1, 1), (std::vector<int>{128, 128, 128, 255}));

    // 16-bit 5:6:5 without alpha, 3 × 1 × 2.
    std::vector<uint8_t> f = DdsHeader(3, 1, 2, 0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0);
    // Six pixels fill 3 × 1 × 2 voxels, low byte first. Full 5- and 6-bit channels must widen to
    // 255, and the missing alpha must read as 255.
    for (uint16_t px : {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410}) {
        f.push_back(uint8_t(px));
        f.push_back(uint8_t(px >> 8));
    }
    ASSERT_TRUE(Render::DecodeDdsVolume("565", f.data(), f.size(), img));
    EXPECT_FALSE(img.hasAlpha);
    EXPECT_EQ(Voxel(img, 0, 0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Voxel(img, 1, 0, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(Voxel(img, 2, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    // A slice holds three pixels, so the fourth, 0xFFFF, opens slice 1.
    EXPECT_EQ(Voxel(img, 0, 0, 1), (std::vector<int>{255, 255, 255, 255}));

    // 8-bit luminance; a 2D file (no depth) is one slice.
    f = DdsHeader(2, 1, 0, 0x20000, 0, 8, 0xFF, 0, 0, 0);
    f.push_back(0);
    f.push_back(200);
    ASSERT_TRUE(Render::DecodeDdsVolume("lum", f.data(), f.size(), img));
    EXPECT_EQ(img.depth, 1);
    EXPECT_EQ(Voxel(img, 1, 0, 0), (std::vector<int>{200, 200, 200, 255}));

    // DXT1, 4 × 4 × 1: colour 0 red, colour 1 blue, rows of indices 0, 1, 2, 3.
    f = DdsHeader(4, 4, 1, 0x4, FourCC("DXT1"), 0, 0, 0, 0, 0);
    // The end points are 0xF800 and 0x001F, low byte first. The first is the larger, which selects
    // the mode with two blended colours. Each index byte covers one row at two bits a pixel, so
    // 0x55 is index 1 four times.
    for (uint8_t b : {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF})
        f.push_back(b);
    ASSERT_TRUE(Render::DecodeDdsVolume("dxt1", f.data(), f.size(), img));
    EXPECT_EQ(Voxel(img, 3, 0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Voxel(img, 0, 1, 0), (std::vector<int>{255, 0, 0, 255}));
    // Index 2 is two thirds of colour 0 and one third of colour 1: red 255 * 2 / 3 = 170 and blue
    // 255 / 3 = 85.
    EXPECT_EQ(Voxel(img, 2, 2, 0), (std::vector<int>{85, 0, 170, 255}));

    // DXT5 alpha: end points 255 and 0, indices 0 (255) and 1 (0) in turn.
    f = DdsHeader(4, 4, 1, 0x4, FourCC("DXT5"), 0, 0, 0, 0, 0);
    // Alpha indices take three bits each, lowest bits first. The bytes 08 82 20 form 0x208208,
    // with bits 3, 9, 15 and 21 set, which reads as 0, 1, 0, 1 and so on for eight pixels. Both
    // colour end points are white, so only alpha varies.
    const uint8_t block[16] = {255, 0, 0x08, 0x82, 0x20, 0x08, 0x82, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    f.insert(f.end(), block, block + 16);
    ASSERT_TRUE(Render::DecodeDdsVolume("dxt5", f.data(), f.size(), img));
    EXPECT_EQ(Voxel(img, 0, 0, 0)[3], 255);
    EXPECT_EQ(Voxel(img, 1, 0, 0)[3], 0);
    EXPECT_EQ(Voxel(img, 0, 0, 0)[0], 255);
}

TEST(VolumeDds, RefusesDamagedFilesWithALogLine)
{
    rtest::EnsureDevice();
    std::vector<uint8_t> good = DdsHeader(2, 2, 2, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // 2 × 2 × 2 voxels of four bytes need exactly 32 bytes after the header, so dropping a single
    // byte already makes the file too short.
    good.resize(128 + 32, 0x7F);
    struct Case { const char* what; std::vector<uint8_t> data; const char* logged; };
    // Several rows are a bare header with no data, yet expect a size or format message, so those
    // checks must come before the one on length. A width of 0 would even pass a length check, as
    // it needs no data. The last row needs 32 bytes: two blocks of 8 in each of two slices.
    std::vector<Case> cases = {
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 60), "is not a DDS file"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), "ends before its data"},
        {"huge", DdsHeader(2048, 2048, 2048, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), "has a size that is not supported"},
        {"zero", DdsHeader(0, 2, 2, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), "has a size that is not supported"},
        {"dxt2", DdsHeader(4, 4, 1, 0x4, FourCC("DXT2"), 0, 0, 0, 0, 0), "has a compressed format that is not supported"},
        {"no format", DdsHeader(2, 2, 2, 0, 0, 32, 0, 0, 0, 0), "has a pixel format that is not supported"},
        {"12 bits", DdsHeader(2, 2, 2, 0x40, 0, 12, 0xF00, 0xF0, 0xF, 0), "has a pixel format that is not supported"},
        {"dxt truncated", DdsHeader(8, 4, 2, 0x4, FourCC("DXT1"), 0, 0, 0, 0, 0), "ends before its data"},
    };
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    cases.push_back({"magic", magic, "is not a DDS file"});
    for (const Case& c : cases) {
        // A fresh image for each case, so that empty pixels afterwards show that the refused file
        // left nothing behind.
        VolumeImage img;
        EXPECT_FALSE(Render::DecodeDdsVolume(c.what, c.data.data(), c.data.size(), img)) << c.what;
        EXPECT_TRUE(img.pixels.empty()) << c.what;
        // The case name is passed as the file name, so each row looks for its own line, such as
        // "File truncated ends before its data".
        EXPECT_NE(rtest::LogText().find(std::string("File ") + c.what + " " + c.logged), std::string::npos) << c.what;
    }
}

// Drawn on a quad with point filtering, the volume shows its voxels: the
// quad's lower left is row 0 of the file, and the third coordinate picks the
// slice.
TEST_F(RenderTest, VolumeTextureSamplesItsSlices)
{
    VolumeTexture v;
    v.path = kFog;
    v.filter = 0;
    v.Upload();
    ASSERT_NE(v.deviceTexture, 0u);
    EXPECT_EQ(v.uploaded, 1);

    auto drawSlice = [&](float r) {
        v.Bind(0, 0);
        EXPECT_EQ(renderDevice.boundVolumeTexture, &v);
        EXPECT_EQ(v.boundMark, 1);
        Matrix4 m = Matrix4::Identity();
        // The quad supplies only u and v. Element 10 scales the third coordinate and so sets it to
        // r, and the stage must pass on three components for it to count. With two slices, 0.25
        // and 0.75 are their centres.
        m.m[10] = r;
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
        renderDevice.LoadMatrix(m);
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.GetDevice().SetTextureStageState(0, Platform::StageState::TransformFlags, Platform::TtffCount3);
        renderDevice.DrawQuad(Vector3(100, 100, 0), Vector3(300, 100, 0), Vector3(100, 300, 0), Vector3(300, 300, 0),
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1, 0, 1);
    };
    drawSlice(0.25f);
    // The quad is 200 pixels wide for two voxels, so 150 and 250 fall on voxel centres. Pixels
    // read as ARGB while voxels are B, G, R, A: this red is the voxel {0, 0, 255, 255}.
    EXPECT_EQ(rtest::Pixel(150, 150), 0xFFFF0000u);
    EXPECT_EQ(rtest::Pixel(250, 150), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(150, 250), 0xFF0000FFu);
    EXPECT_EQ(rtest::Pixel(250, 250), 0xFFFFFFFFu);
    drawSlice(0.75f);
    EXPECT_EQ(rtest::Pixel(150, 150), 0xFFFFFF00u);
    EXPECT_EQ(rtest::Pixel(250, 250), 0xFF808080u);

    // The texture matrix and the component count stay on the device, so both go back to plain 2D
    // values before anything else is drawn.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeTexture0);
    renderDevice.LoadMatrix(Matrix4::Identity());
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.GetDevice().SetTextureStageState(0, Platform::StageState::TransformFlags, Platform::TtffCount2);

    // Unbinding forgets it; a release while bound clears the device's pointer.
    Render::TextureUploader::UnbindAllTextures();
    EXPECT_EQ(renderDevice.boundVolumeTexture, nullptr);
    EXPECT_EQ(v.boundMark, 0);
    v.Bind(0, 0);
    v.Release();
    EXPECT_EQ(renderDevice.boundVolumeTexture, nullptr);
    EXPECT_EQ(v.deviceTexture, 0u);
    EXPECT_EQ(v.uploaded, 0);
    rtest::UseVertexColour();
}

// A bind of a volume that was never uploaded uploads it: its group when it
// has one, otherwise itself. A 2D texture bound after it takes stage 0.
TEST_F(RenderTest, VolumeTextureLateUploadAndStageZero)
{
    std::vector<std::string> groups;
    // This uploader only notes the group name, which shows that a grouped volume leaves the upload
    // to it and does not load its own file.
    Render::TextureUploader::SetGroupUploader([&](const std::string& g) { groups.push_back(g); });
    VolumeTexture grouped, single;
    grouped.path = single.path = kFog;
    grouped.group = "Fog";
    grouped.Bind(0, 0);
    EXPECT_EQ(groups, (std::vector<std::string>{"Fog"}));
    EXPECT_EQ(grouped.deviceTexture, 0u) << "the recording uploader uploads nothing";
    single.Bind(1, 0);
    EXPECT_NE(single.deviceTexture, 0u);
    EXPECT_EQ(renderDevice.stagesInUse, 2);
    EXPECT_EQ(renderDevice.boundVolumeTexture, &grouped) << "stage 1 leaves stage 0 alone";
    // The callback refers to the local list of groups, so it is removed before that list goes
    // away.
    Render::TextureUploader::SetGroupUploader(nullptr);
    // A late bind of a 2D texture logs this line, but a volume must not. The text stops at the #
    // so that it matches whatever name follows.
    EXPECT_EQ(rtest::LogText().find("Bind Error! Upload has not called for texture #"), std::string::npos);

    single.Bind(0, 0);
    EXPECT_EQ(grouped.boundMark, 0);
    Render::Texture flat;
    // The flat texture has no image, yet binding it must still take stage 0 from the volume and
    // clear its mark.
    Render::TextureUploader::BindTextureStage0(&flat);
    EXPECT_EQ(single.boundMark, 0);
    EXPECT_EQ(renderDevice.boundVolumeTexture, nullptr);
    Render::TextureUploader::UnbindAllTextures();
    single.Release();
    rtest::UseVertexColour();
}

TEST_F(RenderTest, VolumeTexturesSectionRegistersByGroup)
{
    // With a null buffer getcwd allocates the result itself, so it has to be freed here.
    char* cwd = getcwd(nullptr, 0);
    const std::string previous = cwd ? cwd : ".";
    free(cwd);
    // Both the description and the fog.dds path in it are relative, so the directory must stay
    // changed until the group upload further down has read the file.
    SetCurrentDir(std::string(HM_TEST_DATA) + "/shapes");
    {
        Core::ResourceManagerImpl rm;
        rm.LoadResourceFile("shapes_resources.xml");
        // No id, no path: skipped.
        ASSERT_EQ(rm.volumeTextures.entries.size(), 2u);
        Core::ResourceEntry<VolumeTexture>* fog = rm.volumeTextures.Find("fog");
        Core::ResourceEntry<VolumeTexture>* eager = rm.volumeTextures.Find("eager");
        ASSERT_TRUE(fog && eager);
        EXPECT_EQ(fog->group, "Fog");
        EXPECT_EQ(fog->path, "fog.dds");
        EXPECT_EQ(fog->resource->name, "fog");
        EXPECT_EQ(fog->resource->group, "Fog");
        EXPECT_EQ(fog->resource->filter, 0);
        EXPECT_FALSE(fog->uploaded);
        // Count covers uploaded entries, not registered ones: 0 here although fog is already in
        // the table, and 1 after its group is uploaded.
        EXPECT_EQ(rm.volumeTextures.Count("Fog"), 0);
        EXPECT_EQ(eager->group, "Common");
        EXPECT_TRUE(eager->uploaded);
        EXPECT_NE(eager->resource->deviceTexture, 0u);

        rm.AutoUploadGroup("Fog");
        EXPECT_NE(fog->resource->deviceTexture, 0u);
        EXPECT_EQ(rm.volumeTextures.Count("Fog"), 1);
        rm.AutoReleaseGroup("Fog");
        EXPECT_EQ(fog->resource->deviceTexture, 0u);
        rm.ReleaseGroup("Common");
        EXPECT_EQ(eager->resource->deviceTexture, 0u);
        // The test deletes the shader resources itself and then empties the table, so no deleted
        // pointers remain in it when the manager is destroyed at the end of the block.
        for (auto& item : rm.shaders.entries)
            delete item.second.resource;
        rm.shaders.entries.clear();
    }
    SetCurrentDir(previous);
}
