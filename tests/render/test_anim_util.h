// Fixtures of the animation tests, made at test time in a scratch folder:
// solid-colour PNG files and sheets, ".anim" zip files of JPEG pairs, and
// description elements parsed from text.
#pragma once

#include "ImageTestUtil.h"
#include "RenderFixture.h"

#include "render/TextureUpload.h"

#include <tinyxml.h>
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace animtest {

using imgtest::Bytes;

struct Rgba8 {
    uint8_t r, g, b, a;
};

// A PNG of width x height filled by f(x, y) (y from the top) -> Rgba8.
template <class F>
Bytes PngOf(int width, int height, F f)
{
    imgtest::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.rows.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba8 c = f(x, y);
            uint8_t* p = &spec.rows[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return imgtest::MakePng(spec);
}

inline Bytes SolidPng(int width, int height, Rgba8 c)
{
    return PngOf(width, height, [c](int, int) { return c; });
}

// A colour JPEG (3 components) filled by f(x, y) (y from the top), a solid
// one, and a solid grey JPEG (1 component).
template <class F>
Bytes JpegOf(int width, int height, F f)
{
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba8 c = f(x, y);
            pixels.push_back(c.r);
            pixels.push_back(c.g);
            pixels.push_back(c.b);
        }
    return imgtest::MakeJpeg(width, height, 3, pixels, 100);
}

inline Bytes SolidJpeg(int width, int height, Rgba8 c)
{
    return JpegOf(width, height, [c](int, int) { return c; });
}

inline Bytes GreyJpeg(int width, int height, uint8_t level)
{
    return imgtest::MakeJpeg(width, height, 1, Bytes(size_t(width) * size_t(height), level), 100);
}

// A zip archive of named members.
inline void WriteZip(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& members)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << path;
    for (const auto& member : members) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip(zip, member.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        if (!member.second.empty())
            zipWriteInFileInZip(zip, member.second.data(), unsigned(member.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// One frame of a ".anim" file: its trimmed size and place, a colour and an
// alpha level.
struct ZipFrameSpec {
    int width, height, innerX, innerY;
    Rgba8 color;
    uint8_t alpha = 255;
};

inline std::string ZipIndex(int frameWidth, int frameHeight, float fpsFactor, const std::vector<ZipFrameSpec>& frames)
{
    std::string text = "<Frames count=\"" + std::to_string(frames.size()) + "\" frameWidth=\"" +
                       std::to_string(frameWidth) + "\" frameHeight=\"" + std::to_string(frameHeight) +
                       "\" fpsFactor=\"" + std::to_string(fpsFactor) + "\">\n";
    for (size_t i = 0; i < frames.size(); ++i)
        text += "  <frame name=\"f" + std::to_string(i) + "\" width=\"" + std::to_string(frames[i].width) +
                "\" height=\"" + std::to_string(frames[i].height) + "\" innerX=\"" + std::to_string(frames[i].innerX) +
                "\" innerY=\"" + std::to_string(frames[i].innerY) + "\"/>\n";
    return text + "</Frames>\n";
}

// Writes base + ".anim" with an index and solid JPEG pairs.
inline void WriteAnim(const std::string& base, int frameWidth, int frameHeight, float fpsFactor,
                      const std::vector<ZipFrameSpec>& frames)
{
    std::vector<std::pair<std::string, Bytes>> members;
    const std::string index = ZipIndex(frameWidth, frameHeight, fpsFactor, frames);
    members.emplace_back("index.xml", Bytes(index.begin(), index.end()));
    for (size_t i = 0; i < frames.size(); ++i) {
        const ZipFrameSpec& f = frames[i];
        members.emplace_back("f" + std::to_string(i) + "c.jpg", SolidJpeg(f.width, f.height, f.color));
        members.emplace_back("f" + std::to_string(i) + "a.jpg", GreyJpeg(f.width, f.height, f.alpha));
    }
    WriteZip(base + ".anim", members);
}

inline void WriteText(const std::string& path, const std::string& text)
{
    imgtest::WriteBytes(path, Bytes(text.begin(), text.end()));
}

// A parsed element that lives as long as the holder.
struct Element {
    explicit Element(const std::string& text) { document.Parse(text.c_str()); }
    TiXmlElement* get() { return document.RootElement(); }
    TiXmlDocument document;
};

// Channels of a back-buffer pixel.
inline rtest::Rgba At(int x, int y) { return rtest::PixelRgba(x, y); }

inline bool Near(const rtest::Rgba& p, int r, int g, int b, int tolerance = 3)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

} // namespace animtest

// Drawing tests with a scratch folder whose log is the test's own. The
// screen is cleared to opaque black.
class AnimTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        scratch.reset(new imgtest::ScratchDir());
    }
    void TearDown() override
    {
        Render::TextureUploader::UnbindAllTextures(); // no stage stays in use for the next test
        RenderTest::TearDown();
        scratch.reset();
        rtest::EnsureDevice(); // the log goes back to the shared render log
    }
    std::string Path(const std::string& name) const { return *scratch / name; }
    std::string Log() const { return scratch->Log(); }

    std::unique_ptr<imgtest::ScratchDir> scratch;
};
