// Image files: the variant lookup behind an image name, the decoders (PNG,
// JPEG and JPEG pairs, TGA, DDS) into the engine's pixel layout, the cache
// of image facts kept in GfxFileInfo.xml, padding to power-of-two sizes and
// the JPEG writer used for screenshots.
//
// Engine pixel layout: four bytes per pixel (blue, green, red, alpha), rows
// of width * 4 bytes without gaps, the bottom row of the picture first.
// Every decoder leaves its result in the shared image buffer; one image is
// decoded at a time and the next decode overwrites it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Size of each shared work buffer: 16 MiB of pixels plus a little slack.
constexpr std::size_t kImageWorkPixels = 16u * 1024u * 1024u;
constexpr std::size_t kImageWorkBufferSize = kImageWorkPixels + 256u;

// The two shared work buffers (static storage, alive for the whole program).
// The image buffer holds the result of the latest decode; the decode buffer
// takes the decoders' raw rows and serves as scratch for padding.
uint8_t* SharedImageBuffer();
uint8_t* SharedDecodeBuffer();

// Gives the pages of the two work buffers back to the system (what they
// held is lost: they read as zeros until written again) and the free memory
// the heap keeps. For the end of a load, when no decode or upload is under
// way on any thread.
void ReleaseImageWorkMemory();

enum ImageFileType {
    IMAGE_NONE = 0,
    IMAGE_PNG = 1,
    IMAGE_JPEG = 2,
    IMAGE_TGA = 3,
    IMAGE_DDS = 5,
};

// A block of bytes that holds decoded pixels for a long time (a sprite
// sheet kept in memory). A large block is mapped with all its pages present
// at once: filling fresh memory page by page costs a fault a page, which on
// some machines takes as long as decoding the image.
class PixelStore
{
public:
    PixelStore() = default;
    ~PixelStore() { Reset(); }
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    // Replaces the block by one of `bytes` bytes (contents undefined);
    // false, and no block, when the memory cannot be had.
    bool Allocate(std::size_t bytes);
    void Reset();
    uint8_t* data() { return bytes; }
    const uint8_t* data() const { return bytes; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

private:
    uint8_t* bytes = nullptr;
    std::size_t count = 0;
    bool mapped = false;
};

// Description of one decoded image (the pixels normally sit in the shared
// image buffer; see `pixels`).
struct ImageBuffer {
    bool ownsPixels = false;
    int fileType = IMAGE_NONE;
    bool hasAlpha = false;
    // A private copy (ownsPixels), a pointer lent by the caller of
    // Render::Texture::SetImage, or null: the pixels are in the shared buffer.
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int bytesPerPixel = 0;
    int origWidth = 0, origHeight = 0;
    int ddsDataSize = 0;
    uint32_t ddsFourCC = 0;
    int ddsMipCount = 0;
    // When set, the PNG decoder writes the pixels into this block (sized to
    // the image) instead of the shared image buffer, which keeps what it
    // held; the other decoders do not look at it.
    PixelStore* decodeInto = nullptr;

    // Frees an owned pixel copy; afterwards no pixels and no ownership.
    void Release();
    // Replaces `pixels` by a private copy of the shared image buffer
    // (width * height * bytesPerPixel bytes).
    void KeepPixels();
};

// One entry of the image-information cache.
struct ImageInfo {
    std::string fileName;
    int width = 0, height = 0;
    int origWidth = 0, origHeight = 0;
    int components = 0;
    bool alphaChannel = false;
};

// Four-character codes of the compressed DDS formats.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
constexpr uint32_t kFourCC_DXT1 = MakeFourCC('D', 'X', 'T', '1');
constexpr uint32_t kFourCC_DXT3 = MakeFourCC('D', 'X', 'T', '3');
constexpr uint32_t kFourCC_DXT5 = MakeFourCC('D', 'X', 'T', '5');

// ---- lookup and decoding by name --------------------------------------------

// Tries the variants of an image name in their fixed order; on success
// `name` is the found file and `alphaName` the alpha file of a JPEG pair (or
// ""). Returns the file type, IMAGE_NONE (and a log line) when nothing exists.
int FindImageFile(std::string& name, std::string& alphaName);

// Decodes the image of a name into the shared image buffer. Returns true
// when pixels were decoded; on failure the reason is in the log and the
// buffer's size facts are zero.
bool LoadImageFile(const std::string& name, ImageBuffer& buffer);

// Fills hasAlpha, bytesPerPixel and the sizes from the cache, reading only
// the header of the file on a miss. Images that are not found give zero
// sizes and are not entered into the cache.
void GetImageInfo(const std::string& name, ImageBuffer& buffer);

// ---- the loaders ------------------------------------------------------------
// Each takes a file name (looked up in the packs first, then on disk) and
// either fills an ImageInfo from the header or decodes into the shared image
// buffer. They return false when nothing usable was read; every failure is
// written to the log.

bool LoadPng(const std::string& file, ImageInfo* info, ImageBuffer* buffer);
bool LoadJpeg(const std::string& file, ImageInfo* info, ImageBuffer* buffer);
bool LoadJpegWithAlpha(const std::string& alphaFile, const std::string& colorFile, ImageBuffer& buffer);
bool LoadTga(const std::string& file, ImageInfo* info, ImageBuffer* buffer);
bool LoadDds(const std::string& file, ImageInfo* info, ImageBuffer* buffer);

// The same decoders over bytes already in memory (`label` names the data in
// log lines). The file loaders above end here; the fuzz target and the tests
// call them directly.
bool DecodePngMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                     ImageBuffer* buffer);
// The JPEG core: decodes into the shared decode buffer (raw rows of
// `components` bytes, bottom row first) without converting to the engine
// layout; `buffer` receives width, height and bytesPerPixel = components.
bool DecodeJpeg(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                ImageBuffer* buffer);
bool DecodeJpegMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                      ImageBuffer* buffer);
bool DecodeJpegPairMemory(const std::string& colorLabel, const uint8_t* color, std::size_t colorSize,
                          const std::string& alphaLabel, const uint8_t* alpha, std::size_t alphaSize,
                          ImageBuffer& buffer);
bool DecodeTgaMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                     ImageBuffer* buffer);
bool DecodeDdsMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                     ImageBuffer* buffer);

// Run-length TGA pixel data: `pixelBytes` 3 or 4. Writes width * height
// pixels in the engine layout into `out`; false when the data ends early.
bool ReadTgaRle(const uint8_t*& cursor, const uint8_t* end, int width, int height, int pixelBytes, uint8_t* out);

// True when an image of this size fits the 16 MiB work buffers (four bytes
// per pixel); logs a refusal naming `label` when it does not.
bool ImageFitsWorkBuffers(const std::string& label, long long width, long long height);

// DXT data: levels actually used for an image (the header's count, at least
// 1, at most the length of the full chain) and the bytes a level takes.
int DdsLevelCount(int width, int height, int mipCount);
std::size_t DdsLevelBytes(uint32_t fourCC, int width, int height, int level);

// ---- layout helpers ---------------------------------------------------------

// Smallest power of two (from 1, doubling) not below n.
int NextPow2(int n);

// Pads the image in the shared image buffer to power-of-two sizes: the image
// stays in the lower left corner, the rest is transparent black; width and
// height become the padded size.
void PadImageToPow2(ImageBuffer& buffer);

// Writes the shared image buffer (width * height engine pixels) as a
// baseline JPEG file of the given quality, top row first.
bool SaveJpeg(int width, const std::string& path, int height, int quality);

// ---- the image-information cache --------------------------------------------

using ImageInfoCache = std::map<std::string, ImageInfo>;
ImageInfoCache& GetImageInfoCache();

// Where the cache's file is kept: "GfxFileInfo.xml" in the current folder
// unless a program names another place (the game keeps it in the user
// folder: it belongs to the player's machine, and the game's own folder may
// be read-only).
void SetGfxFileInfoPath(const std::string& path);
const std::string& GfxFileInfoPath();

// Reads the cache's file (through the file layer) into the cache, which is
// cleared first. A file that cannot be used is logged and ignored: the
// facts are read from the images again.
void LoadGfxFileInfo(const std::string& fileName = GfxFileInfoPath());
// Writes the whole cache to its file, in one step (a crash never leaves
// half a file).
void SaveGfxFileInfo(const std::string& fileName = GfxFileInfoPath());
