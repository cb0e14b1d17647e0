// Image lookup by name, padding, the information cache and GfxFileInfo.xml.
// The decoders themselves live in ImagePng.cpp, ImageJpeg.cpp, ImageTga.cpp
// and ImageDds.cpp.
#include "render/Image.h"
#include "render/ImageInternal.h"

#include "core/Convert.h"
#include "core/DiskFiles.h"
#include "core/DiskIndex.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "platform/DurableFile.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The two work buffers. Static storage: untouched pages cost nothing until
// the first large image is decoded.
alignas(16) uint8_t g_imageBuffer[kImageWorkBufferSize];
// Padding copies the picture here before it rewrites g_imageBuffer, so whatever a caller left in
// this buffer is gone after PadImageToPow2 has moved rows.
alignas(16) uint8_t g_decodeBuffer[kImageWorkBufferSize];

// Keyed by the name a caller asked for, not by the file that was found: "wall" and "wall.png" get
// an entry each.
ImageInfoCache g_infoCache;

} // namespace

// Both functions hand out the same memory on each call and take no lock. The pixels last only
// until the next decode, padding or ReleaseImageWorkMemory, so two images cannot be worked on at
// once.
uint8_t* SharedImageBuffer() { return g_imageBuffer; }
uint8_t* SharedDecodeBuffer() { return g_decodeBuffer; }

ImageInfoCache& GetImageInfoCache() { return g_infoCache; }

namespace {

// Drops the whole pages inside a buffer of static storage: they come back
// as zeros when touched.
void DropPages(uint8_t* buffer, std::size_t size)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return;
    const std::uintptr_t page = std::uintptr_t(pageSize);
    // The start is rounded up and the end down, because the first and last page may also hold
    // other static data that must keep its values. With 4096-byte pages, a buffer starting at
    // 0x1010 is dropped from 0x2000 on, and the bytes before that stay as they are.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(buffer) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(buffer) + size) / page * page;
    // A buffer that covers no whole page gives an end at or below the start. The unsigned
    // difference would then wrap to a huge length.
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

} // namespace

// Anything still needed from the work buffers must be copied out first, for example with
// KeepPixels, since dropped pages read as zeros afterwards. The final trim returns free heap
// memory to the system as well.
void ReleaseImageWorkMemory()
{
    DropPages(g_imageBuffer, sizeof g_imageBuffer);
    DropPages(g_decodeBuffer, sizeof g_decodeBuffer);
    malloc_trim(0);
}

// ---- helpers shared by the readers ------------------------------------------

namespace ImageDetail {

bool ReadFileBytes(const std::string& name, FileBytes& out, bool diskOnly)
{
    // Clears the result of an earlier read, so a failed call leaves no old pointer or size behind.
    out = FileBytes();
    if (!diskOnly) {
        File file;
        file.LoadData(name); // the packs only; the disk is read below
        if (file.data) {
            // A pack member: it stays in memory for the whole run, so the
            // pointer may be kept after the File object is gone.
            out.data = file.data;
            out.size = std::size_t(file.size);
            out.found = true;
            return true;
        }
    }
    FILE* fp = OpenDiskFile(name, "rb");
    if (!fp)
        return false;
    out.found = true;
    // Sized read first; a stream whose size cannot be told is read in pieces.
    long length = -1;
    if (std::fseek(fp, 0, SEEK_END) == 0)
        length = std::ftell(fp);
    std::rewind(fp);
    // An empty file or an unknown length skips this step. The loop below then reads whatever there
    // is, and after a sized read it also picks up bytes added to the file since it was measured.
    if (length > 0) {
        out.owned.resize(std::size_t(length));
        // The second resize cuts the vector to what was really read, so a short read leaves no
        // zero bytes at the end that would pass for file data.
        out.owned.resize(std::fread(out.owned.data(), 1, out.owned.size(), fp));
    }
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0)
        out.owned.insert(out.owned.end(), chunk, chunk + n);
    std::fclose(fp);
    // Taken only after the last insert, which may have moved the vector's storage. The pointer is
    // good only while `owned` lives unchanged. An empty file still counts as read, with size 0.
    out.data = out.owned.data();
    out.size = out.owned.size();
    return true;
}

void LogError(const std::string& text) { appLog.LogError(text); }
void WriteError(const std::string& title, const std::string& text) { appLog.WriteError(title, text); }
// The leading :: is needed: without it the name would resolve to this same function, which would
// call itself without end.
void ShowError(const std::string& caption, const std::string& text) { ::ShowError(caption, text); }

} // namespace ImageDetail

bool ImageFitsWorkBuffers(const std::string& label, long long width, long long height)
{
    // The product is formed in long long, since 65535 x 65535 x 4 is over 17 thousand million and
    // would overflow an int. Four bytes per pixel are assumed whatever the image really has;
    // 2048x2048 comes to exactly 16 MiB.
    if (width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
        width * height * 4 <= (long long)kImageWorkPixels)
        return true;
    ImageDetail::LogError("Image " + label + " is too large or has no size (" + std::to_string(width) + "x" +
                          std::to_string(height) + "); images must fit into 16 MiB at four bytes per pixel.");
    return false;
}

// ---- ImageBuffer --------------------------------------------------------------

void ImageBuffer::Release()
{
    // Pixels that are not owned belong to someone else, so only the pointer is dropped. The sizes
    // and format fields keep their values.
    if (ownsPixels)
        delete[] pixels;
    pixels = nullptr;
    ownsPixels = false;
}

// ---- pixel stores -----------------------------------------------------------

namespace {

// Below this a block comes from the heap, whose pages are mostly in use.
constexpr std::size_t kMappedStoreBytes = 256u * 1024u;

} // namespace

bool PixelStore::Allocate(std::size_t n)
{
    // The old block goes first, so its contents are lost even when the new allocation fails; the
    // store is then empty. Asking for zero bytes succeeds with a null pointer.
    Reset();
    if (n == 0)
        return true;
    // 256x256 at four bytes is 262144 bytes, just enough to be mapped. Mapped memory starts as
    // zeros but a heap block is uninitialised, so callers must write before they read.
    if (n >= kMappedStoreBytes) {
        void* block = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED)
            return false;
        bytes = static_cast<uint8_t*>(block);
        mapped = true;
    } else {
        bytes = new (std::nothrow) uint8_t[n];
        if (!bytes)
            return false;
    }
    // Set only on success, because Reset passes it to munmap as the length of the mapping.
    count = n;
    return true;
}

void PixelStore::Reset()
{
    // A block must be given back the way it was obtained. On an empty store this ends in delete[]
    // of a null pointer, which does nothing, so Reset may be called repeatedly.
    if (mapped)
        munmap(bytes, count);
    else
        delete[] bytes;
    bytes = nullptr;
    count = 0;
    mapped = false;
}

// Copies the picture from the shared work buffer into memory of its own, so it must run before the
// next image is decoded. The size comes from the current width and height: padding, if wanted, has
// to happen earlier.
void ImageBuffer::KeepPixels()
{
    if (ownsPixels)
        delete[] pixels;
    // Negative values count as zero; converted directly to size_t they would become enormous.
    // 256x128 at four bytes gives 131072.
    std::size_t n = std::size_t(width > 0 ? width : 0) * std::size_t(height > 0 ? height : 0) *
                    std::size_t(bytesPerPixel > 0 ? bytesPerPixel : 0);
    if (n > kImageWorkBufferSize)
        n = kImageWorkBufferSize;
    // At least one byte is allocated, so `pixels` points to a real block even for an image without
    // a size.
    pixels = new uint8_t[n ? n : 1];
    std::memcpy(pixels, g_imageBuffer, n);
    ownsPixels = true;
}

// ---- padding --------------------------------------------------------------------

int NextPow2(int n)
{
    return NextPowerOfTwo(n);
}

// Works on the shared work buffer, not on `buffer.pixels`. The picture stays at the start of each
// row and in the first rows, the added area is zero, and origWidth and origHeight keep the
// unpadded size.
void PadImageToPow2(ImageBuffer& buffer)
{
    // Row padding does not suit block-compressed data.
    if (buffer.ddsFourCC != 0 || buffer.width <= 0 || buffer.height <= 0)
        return;
    const int w = NextPow2(buffer.width), h = NextPow2(buffer.height);
    if (w == buffer.width && h == buffer.height)
        return;
    const std::size_t bpp = std::size_t(buffer.bytesPerPixel);
    // When the padded size does not fit, picture and sizes stay as they were, so a caller that
    // needs powers of two must check the sizes afterwards.
    if (std::size_t(w) * std::size_t(h) * bpp > kImageWorkPixels) {
        ImageDetail::LogError("Image of " + std::to_string(buffer.width) + "x" + std::to_string(buffer.height) +
                              " cannot be padded to " + std::to_string(w) + "x" + std::to_string(h) +
                              ": larger than the 16 MiB work buffer.");
        return;
    }
    const std::size_t srcRow = std::size_t(buffer.width) * bpp;
    const std::size_t dstRow = std::size_t(w) * bpp;
    // The rows move apart, so they are set aside first. For 100x60 at four bytes padded to 128x64,
    // row 1 moves from byte 400 to byte 512; clearing the buffer without this copy would wipe the
    // source.
    std::memcpy(g_decodeBuffer, g_imageBuffer, srcRow * std::size_t(buffer.height));
    std::memset(g_imageBuffer, 0, dstRow * std::size_t(h));
    for (int row = 0; row < buffer.height; ++row)
        std::memcpy(g_imageBuffer + dstRow * row, g_decodeBuffer + srcRow * row, srcRow);
    buffer.width = w;
    buffer.height = h;
}

// ---- lookup by name ---------------------------------------------------------------

int FindImageFile(std::string& name, std::string& alphaName)
{
    // The extension in the name does not decide the format: asking for "wall.png" finds "wall.dds"
    // when that exists. If nothing is found, `name` is left unchanged.
    const std::string base = RemoveExtension(name);
    alphaName.clear();
    struct Variant {
        const char* suffix;
        const char* alphaSuffix;
        int type;
    };
    // The order is the priority, and the first existing file wins.
    static const Variant variants[] = {
        {".dds", nullptr, IMAGE_DDS},     {"_pb.jpg", "_pa.jpg", IMAGE_JPEG}, {"_b.jpg", nullptr, IMAGE_JPEG},
        {".jpg", nullptr, IMAGE_JPEG},    {"_tb.jpg", "_ta.jpg", IMAGE_JPEG}, {".png", nullptr, IMAGE_PNG},
        {".tga", nullptr, IMAGE_TGA},
    };
    for (const Variant& v : variants) {
        const std::string candidate = base + v.suffix;
        if (!FileExists(candidate))
            continue;
        name = candidate;
        // A missing alpha file is no error: alphaName stays empty and the colour file is used
        // alone.
        if (v.alphaSuffix) {
            const std::string alpha = base + v.alphaSuffix;
            if (FileExists(alpha))
                alphaName = alpha;
        }
        return v.type;
    }
    appLog.LogError("File not found " + base);
    return IMAGE_NONE;
}

bool LoadImageFile(const std::string& name, ImageBuffer& buffer)
{
    // FindImageFile overwrites its argument with the file it found, so it gets a copy.
    std::string file = name, alpha;
    const int type = FindImageFile(file, alpha);
    bool ok = false;
    // Cleared before decoding because PadImageToPow2 takes a nonzero ddsFourCC for compressed
    // data; a value left from an earlier DDS would stop a PNG from being padded.
    buffer.ddsFourCC = 0;
    buffer.ddsMipCount = 0;
    buffer.ddsDataSize = 0;
    switch (type) {
    case IMAGE_PNG: ok = LoadPng(file, nullptr, &buffer); break;
    case IMAGE_JPEG:
        if (!alpha.empty()) {
            ok = LoadJpegWithAlpha(alpha, file, buffer);
        } else {
            buffer.hasAlpha = false;
            ok = LoadJpeg(file, nullptr, &buffer);
        }
        break;
    case IMAGE_TGA: ok = LoadTga(file, nullptr, &buffer); break;
    case IMAGE_DDS: ok = LoadDds(file, nullptr, &buffer); break;
    default: break;
    }
    if (!ok) {
        // Nothing usable: the sizes say so, and nothing is uploaded from the
        // shared buffer (which may still hold another image).
        buffer.width = buffer.height = buffer.origWidth = buffer.origHeight = 0;
        buffer.ddsFourCC = 0;
        buffer.ddsDataSize = 0;
    }
    // Set after a failure too: a real type with zero sizes means a file was found but did not
    // load, IMAGE_NONE that there was none.
    buffer.fileType = type;
    return ok;
}

void GetImageInfo(const std::string& name, ImageBuffer& buffer)
{
    // Only these facts are copied; the pixels, the file type and the DDS fields of the buffer are
    // not touched.
    auto copyOut = [&buffer](const ImageInfo& info) {
        buffer.hasAlpha = info.alphaChannel;
        buffer.bytesPerPixel = info.components;
        buffer.width = info.width;
        buffer.height = info.height;
        buffer.origWidth = info.origWidth;
        buffer.origHeight = info.origHeight;
    };
    // A hit skips the disk altogether, so an image changed since it was cached still reports its
    // old facts.
    auto hit = g_infoCache.find(name);
    if (hit != g_infoCache.end()) {
        copyOut(hit->second);
        return;
    }
    ImageInfo info;
    info.fileName = name;
    std::string file = name, alpha;
    bool ok = false;
    switch (FindImageFile(file, alpha)) {
    case IMAGE_PNG: ok = LoadPng(file, &info, nullptr); break;
    case IMAGE_JPEG:
        ok = LoadJpeg(file, &info, nullptr);
        // Only the colour file is read here. Whether there is alpha depends on the partner file
        // existing, so this has to come after LoadJpeg to have the last word.
        info.alphaChannel = !alpha.empty();
        break;
    case IMAGE_TGA: ok = LoadTga(file, &info, nullptr); break;
    case IMAGE_DDS: ok = LoadDds(file, &info, nullptr); break;
    default: break;
    }
    if (!ok) {
        // Missing or unreadable: zero facts, and nothing made up goes into
        // the cache (or into GfxFileInfo.xml).
        copyOut(ImageInfo());
        return;
    }
    // Only successful reads get here, so a missing image is searched for, and logged, again on
    // each request.
    g_infoCache.emplace(name, info);
    copyOut(info);
}

// ---- the file-level loaders -----------------------------------------------------

bool LoadPng(const std::string& file, ImageInfo* info, ImageBuffer* buffer)
{
    // Has to outlive the decode call, since the data pointer may lead into this object.
    ImageDetail::FileBytes bytes;
    if (!ImageDetail::ReadFileBytes(file, bytes)) {
        ImageDetail::LogError("Can't load texture " + file + ". Error while checking signature.");
        return false;
    }
    return DecodePngMemory(file, bytes.data, bytes.size, info, buffer);
}

bool LoadJpeg(const std::string& file, ImageInfo* info, ImageBuffer* buffer)
{
    ImageDetail::FileBytes bytes;
    if (!ImageDetail::ReadFileBytes(file, bytes)) {
        ImageDetail::WriteError("File loading error", file);
        return false;
    }
    return DecodeJpegMemory(file, bytes.data, bytes.size, info, buffer);
}

bool LoadJpegWithAlpha(const std::string& alphaFile, const std::string& colorFile, ImageBuffer& buffer)
{
    // Both files are read before decoding starts, so a missing one leaves the output buffer
    // untouched.
    ImageDetail::FileBytes color, alpha;
    if (!ImageDetail::ReadFileBytes(colorFile, color)) {
        ImageDetail::WriteError("File loading error", colorFile);
        return false;
    }
    if (!ImageDetail::ReadFileBytes(alphaFile, alpha)) {
        ImageDetail::WriteError("File loading error", alphaFile);
        return false;
    }
    return DecodeJpegPairMemory(colorFile, color.data, color.size, alphaFile, alpha.data, alpha.size, buffer);
}

bool LoadTga(const std::string& file, ImageInfo* info, ImageBuffer* buffer)
{
    // TGA files are read from the disk only; one that does not open is
    // passed over without a message.
    ImageDetail::FileBytes bytes;
    if (!ImageDetail::ReadFileBytes(file, bytes, true))
        return false;
    return DecodeTgaMemory(file, bytes.data, bytes.size, info, buffer);
}

bool LoadDds(const std::string& file, ImageInfo* info, ImageBuffer* buffer)
{
    ImageDetail::FileBytes bytes;
    if (!ImageDetail::ReadFileBytes(file, bytes)) {
        ImageDetail::LogError("Can't load texture " + file + ". The file does not open.");
        return false;
    }
    return DecodeDdsMemory(file, bytes.data, bytes.size, info, buffer);
}

// ---- GfxFileInfo.xml ---------------------------------------------------------------

namespace {

int ReadIntText(const char* text)
{
    int value = 0;
    // A missing attribute or text without a leading number gives 0, while "128px" gives 128.
    if (!text || std::sscanf(text, "%d", &value) != 1)
        return 0;
    return value;
}

} // namespace

namespace {
// Only stored here: loading and saving use the file name they are passed, so the caller has to
// hand this path on.
std::string g_gfxFileInfoPath = "GfxFileInfo.xml";
} // namespace

void SetGfxFileInfoPath(const std::string& path)
{
    g_gfxFileInfoPath = path;
}

const std::string& GfxFileInfoPath()
{
    return g_gfxFileInfoPath;
}

void LoadGfxFileInfo(const std::string& fileName)
{
    // Emptied before anything can fail, so after a missing or broken file no old entries remain
    // and GetImageInfo goes back to the images themselves.
    g_infoCache.clear();
    if (!FileExists(fileName))
        return;
    std::string text;
    File file(fileName);
    if (file.data) {
        text.assign(reinterpret_cast<const char*>(file.data), static_cast<std::size_t>(file.size));
    } else {
        int size = 0;
        if (std::unique_ptr<char[]> bytes = ReadWholeFile(fileName, &size))
            text.assign(bytes.get(), static_cast<std::size_t>(size));
    }
    // TinyXML parses nested elements by recursion, so the depth is checked before parsing; too
    // deep a file could exhaust the stack.
    if (!Xml::CheckNesting(text.data(), text.size(), fileName))
        return;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
    if (!root) {
        ImageDetail::LogError(fileName + " cannot be read (" + (doc.Error() ? doc.ErrorDesc() : "no root element") +
                              "); the images' facts are read again");
        return;
    }
    // Child elements are taken whatever their tag, and their numbers are not compared with the
    // image files.
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ImageInfo info;
        const char* key = e->Attribute("fileName");
        info.fileName = key ? key : "";
        const char* alpha = e->Attribute("alphaChannel");
        // Only the exact text "true" counts, which is what SaveGfxFileInfo writes; "True" or "1"
        // reads as false.
        info.alphaChannel = alpha && std::strcmp(alpha, "true") == 0;
        info.width = ReadIntText(e->Attribute("width"));
        info.height = ReadIntText(e->Attribute("height"));
        info.origWidth = ReadIntText(e->Attribute("origWidth"));
        info.origHeight = ReadIntText(e->Attribute("origHeight"));
        info.components = ReadIntText(e->Attribute("components"));
        g_infoCache.emplace(info.fileName, info); // the first entry of a name wins
    }
}

void SaveGfxFileInfo(const std::string& fileName)
{
    TiXmlDocument doc;
    TiXmlElement* root = new TiXmlElement("root");
    // The document takes ownership of linked nodes and deletes them with itself, so nothing here
    // is deleted by hand.
    doc.LinkEndChild(root);
    for (const auto& entry : g_infoCache) {
        const ImageInfo& info = entry.second;
        TiXmlElement* e = new TiXmlElement("File");
        e->SetAttribute("fileName", entry.first.c_str());
        e->SetAttribute("width", info.width);
        e->SetAttribute("height", info.height);
        e->SetAttribute("origWidth", info.origWidth);
        e->SetAttribute("origHeight", info.origHeight);
        e->SetAttribute("alphaChannel", info.alphaChannel ? "true" : "false");
        e->SetAttribute("components", info.components);
        root->LinkEndChild(e);
    }
    TiXmlPrinter printer;
    doc.Accept(&printer);
    // The new text goes to a file beside the old one and replaces it only once complete, so a
    // failed write leaves the previous file in place.
    const std::string temporary = fileName + ".tmp";
    std::string error;
    // The replacement is tried only after a successful write, so `error` describes the step that
    // failed.
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error) ||
        !Platform::ReplaceFile(temporary, fileName, error)) {
        std::remove(temporary.c_str());
        ImageDetail::LogError(fileName + " not written: " + error);
    }
}
