/*
 * Plays animations whose frames are unpacked one at a time into a shared texture instead of each
 * having a texture of its own. A provider reads the frame table in its constructor, lays all
 * frames out in one common texture size, and keeps compressed pixels: a run-length coded PNG
 * sheet, or pairs of colour and alpha JPEGs from a zip file. StreamingAnimation holds the playing
 * state; Update picks the current frame, and Bind refills the texture through DecodeFrame and
 * CopyFrame when it shows something else. Animations of equal texture size share one texture, so
 * its slot records whose frame it holds. Clones share the provider as well.
 */
#include "render/StreamingAnimation.h"

#include "core/Convert.h"
#include "core/DiskIndex.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "core/Zip.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace Render {

// ---- whole files -------------------------------------------------------------------------

std::vector<char> ReadFileToBuffer(const std::string& path)
{
    FILE* file = OpenDiskFile(path, "rb");
    if (!file)
        throw std::runtime_error("cannot open file " + path);
    std::vector<char> bytes;
    char piece[65536];
    for (;;) {
        // A short read ends the loop, so a file of exactly 65536 bytes takes a second read that
        // returns nothing.
        const size_t got = std::fread(piece, 1, sizeof piece, file);
        bytes.insert(bytes.end(), piece, piece + got);
        if (got < sizeof piece)
            break;
    }
    std::fclose(file);
    // Lets the XML parser and strlen work on the bytes as a C string; the vector is therefore one
    // longer than the file.
    bytes.push_back('\0');
    return bytes;
}

namespace {

// Frame tables may hold any numbers; sizes and positions beyond these are
// refused rather than computed with.
constexpr long long kLargestSide = 4096;
// With positions up to 1048576 and sides up to 4096, the sums made in LayOutFrames stay far inside
// the int range when they are stored back.
constexpr long long kLargestPosition = 1 << 20;

// Serials start at 1, so the 0 in an empty texture slot matches no provider. A number is used
// rather than the provider's address, which a later provider could get again.
std::atomic<uint64_t> nextProviderSerial{1};

typedef rapidxml::xml_node<char> XmlNode;

std::string NodeName(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

const char* AttributeText(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// A required integer attribute of a frame table; a missing one is logged once
// per table and read as 0.
int TableInt(const XmlNode* node, const char* name, const std::string& file, bool& complained)
{
    const char* text = AttributeText(node, name);
    if (!text) {
        if (!complained)
            appLog.WriteError("Streaming animation", file + ": \"" + NodeName(node) + "\" has no \"" + name +
                                                         "\"; read as 0");
        complained = true;
        return 0;
    }
    return ParseDecimal(text);
}

// The fallback stands in for a missing attribute only; text that is not a number reads as 0.
float TableFloat(const XmlNode* node, const char* name, float fallback)
{
    const char* text = AttributeText(node, name);
    return text ? float(std::atof(text)) : fallback;
}

struct TableFrame
{
    int x = 0, y = 0, width = 0, height = 0, innerX = 0, innerY = 0;
    std::string name;
};

} // namespace

namespace Detail {

// The frame texture of one size and what it shows: which provider's frame,
// and where its pixels lie in the texture's CPU copy (the rest is clear).
struct FrameTextureSlot
{
    std::unique_ptr<Texture> texture;
    uint64_t shownSerial = 0;
    int shownFrame = -1;
    IRect shownRect;

    // Resets the record, not the pixels: the caller must have cleared them, or old pixels would
    // stay outside every later shownRect.
    void Forget()
    {
        shownSerial = 0;
        shownFrame = -1;
        shownRect = IRect();
    }
};

// ---- providers ---------------------------------------------------------------------------

AnimationDataProvider::AnimationDataProvider(const std::string& path) : path(path), serial(nextProviderSerial++) {}

AnimationDataProvider::~AnimationDataProvider() = default;

// Finds one texture size and one offset that serve all frames, and turns their places into
// positions inside that texture. On return frameCount equals places.size(). Numbers out of range
// empty the list instead of throwing, and the constructors then clear their own parallel lists.
void AnimationDataProvider::LayOutFrames(const std::string& file)
{
    // Widened before the absolute value is taken, because the lowest int has no positive
    // counterpart.
    bool refused = std::llabs((long long)frameWidth) > kLargestPosition ||
                   std::llabs((long long)frameHeight) > kLargestPosition;
    long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN, maxW = 0, maxH = 0;
    for (size_t i = 0; i < places.size() && !refused; ++i) {
        FramePlace& p = places[i];
        if (p.width < 0 || p.height < 0 || p.width > kLargestSide || p.height > kLargestSide ||
            std::llabs((long long)p.innerX) > kLargestPosition || std::llabs((long long)p.innerY) > kLargestPosition) {
            refused = true;
            break;
        }
        // The table counts innerY from the top of the full frame, the pixel rows here run from the
        // bottom. In a frame 100 high, a part 30 high with innerY 20 starts at row 100 - 30 - 20 =
        // 50.
        const long long turnedY = (long long)frameHeight - p.height - p.innerY;
        p.innerY = int(turnedY);
        minX = std::min(minX, (long long)p.innerX);
        maxX = std::max(maxX, (long long)p.innerX);
        minY = std::min(minY, turnedY);
        maxY = std::max(maxY, turnedY);
        maxW = std::max(maxW, (long long)p.width);
        maxH = std::max(maxH, (long long)p.height);
    }
    if (places.empty()) {
        frameCount = 0;
        return;
    }
    // The widest frame plus the spread of the left edges holds any of them, though it may be more
    // than the true extent. Frames at x 10, width 50 and x 30, width 20 need 50 + 30 - 10 = 70
    // columns.
    const long long needWidth = refused ? 0 : maxW + maxX - minX;
    const long long needHeight = refused ? 0 : maxH + maxY - minY;
    if (refused || needWidth > kLargestSide || needHeight > kLargestSide ||
        needWidth * needHeight * 4 > (long long)kImageWorkPixels) {
        appLog.WriteError("Streaming animation", file + ": the frame sizes and places are out of range (" +
                                                     std::to_string(needWidth) + " x " + std::to_string(needHeight) +
                                                     " pixels needed); the animation has no frames");
        places.clear();
        frameCount = 0;
        return;
    }
    // At least one pixel is taken, so frames that are all empty still get a texture. The rounded
    // size is tested once more in CreateFrameTexture, whose refusal leaves the animation without
    // frames.
    textureWidth = NextPow2(int(std::max(needWidth, 1LL)));
    textureHeight = NextPow2(int(std::max(needHeight, 1LL)));
    offsetX = int(minX);
    offsetY = int(minY);
    // Places become relative to the common corner; Draw adds that corner back through offsetX and
    // offsetY. With minX 10, a frame at 30 moves to column 20.
    for (FramePlace& p : places) {
        p.innerX = int(p.innerX - minX);
        p.innerY = int(p.innerY - minY);
    }
    frameCount = int(places.size());
}

} // namespace Detail

namespace {

// Reads a frame table ("Frames" with "frame" children) from a NUL-ended text.
// `zipIndex` selects the zip index's attributes (all required, frames named)
// over the sprite sheet's ("frameWidth" optional, frames placed in an image).
// Answers false when the root is not "Frames".
bool ReadFrameTable(char* text, const std::string& file, bool zipIndex, Detail::AnimationDataProvider& provider,
                    std::vector<TableFrame>& frames)
{
    if (!Xml::CheckNesting(text, std::strlen(text), file))
        return false;
    rapidxml::xml_document<char> document;
    // Parsing changes the text and the nodes point into it, so anything that outlives this call,
    // such as frame names, is copied.
    document.parse<0>(text);
    const XmlNode* root = document.first_node();
    if (!root || NodeName(root) != "Frames") {
        appLog.WriteError("Streaming animation", file + ": the root element is not \"Frames\"; no frames");
        return false;
    }
    // One flag serves the whole table: after the first complaint, further missing attributes are
    // read as 0 without a line in the log.
    bool complained = false;
    const int count = TableInt(root, "count", file, complained);
    // The count is only a hint for reserving. It is held between 0 and 4096, so that a negative or
    // huge number in the file neither wraps around nor asks for memory no frame needs.
    frames.reserve(size_t(std::min(std::max(count, 0), 4096)));
    // A sheet's table may give the full frame size on the root or on its frames. In the second
    // case the first frame that has both attributes sets it for the whole animation.
    bool sizeKnown = zipIndex || AttributeText(root, "frameWidth");
    if (sizeKnown) {
        provider.frameWidth = TableInt(root, "frameWidth", file, complained);
        provider.frameHeight = TableInt(root, "frameHeight", file, complained);
    }
    if (zipIndex) {
        if (!AttributeText(root, "fpsFactor") && !complained) {
            appLog.WriteError("Streaming animation", file + ": \"Frames\" has no \"fpsFactor\"; 1 is taken");
            complained = true;
        }
    }
    provider.speedFactor = TableFloat(root, "fpsFactor", 1.0f);

    for (const XmlNode* node = root->first_node("frame"); node; node = node->next_sibling("frame")) {
        TableFrame frame;
        if (zipIndex) {
            const char* name = AttributeText(node, "name");
            frame.name = name ? name : "";
            if (!name && !complained) {
                appLog.WriteError("Streaming animation", file + ": a \"frame\" has no \"name\"");
                complained = true;
            }
        } else {
            frame.x = TableInt(node, "x", file, complained);
            frame.y = TableInt(node, "y", file, complained);
            if (!sizeKnown && AttributeText(node, "frameWidth") && AttributeText(node, "frameHeight")) {
                provider.frameWidth = ParseDecimal(AttributeText(node, "frameWidth"));
                provider.frameHeight = ParseDecimal(AttributeText(node, "frameHeight"));
                sizeKnown = true;
            }
        }
        frame.width = TableInt(node, "width", file, complained);
        frame.height = TableInt(node, "height", file, complained);
        frame.innerX = TableInt(node, "innerX", file, complained);
        frame.innerY = TableInt(node, "innerY", file, complained);
        frames.push_back(frame);
    }
    // The frames listed are what counts; a different "count" is reported and otherwise ignored.
    if (zipIndex && count != int(frames.size()))
        appLog.WriteError("Streaming animation", file + ": \"count\" says " + std::to_string(count) + " frames, " +
                                                     std::to_string(frames.size()) + " are listed and taken");
    return true;
}

// A table frame's size and inner offset; where it sits is laid out later.
Detail::FramePlace PlaceOf(const TableFrame& frame)
{
    Detail::FramePlace place;
    place.width = frame.width;
    place.height = frame.height;
    place.innerX = frame.innerX;
    place.innerY = frame.innerY;
    return place;
}

} // namespace

// ---- sprite sheets -----------------------------------------------------------------------

SheetDataProvider::SheetDataProvider(const std::string& path) : AnimationDataProvider(path)
{
    const std::string file = path + ".xml";
    std::vector<TableFrame> table;
    // Errors are logged here and passed on, so a missing or malformed table means no provider is
    // made. parse_error is not a runtime_error, hence the two handlers. A wrong root element does
    // not throw: it gives an empty table and an animation without frames.
    try {
        std::vector<char> text = ReadFileToBuffer(file);
        ReadFrameTable(text.data(), file, false, *this, table);
    } catch (const rapidxml::parse_error& e) {
        appLog.LogError(file + ": " + e.what());
        throw;
    } catch (const std::runtime_error& e) {
        appLog.LogError(e.what());
        throw;
    }
    // `places` and `parts` are parallel: index i is the same frame in both. They are filled
    // together here and emptied together below when the layout is refused.
    for (const TableFrame& frame : table) {
        places.push_back(PlaceOf(frame));
        SheetPart part;
        part.x = frame.x;
        part.y = frame.y;
        parts.push_back(part);
    }
    LayOutFrames(file);
    if (places.empty())
        parts.clear();
}

SheetDataProvider::~SheetDataProvider() = default;

// Clears the mark of an earlier failure, so that an explicit load tries the image again. The
// loading on demand in CopyFrame does not do this.
void SheetDataProvider::Load()
{
    loadFailed = false;
    EnsureLoaded();
}

namespace {

// Runs of three equal pixels or more are kept as one.
constexpr int kShortestRepeat = 3;

uint32_t PixelAt(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Appends the run-length code of `width` pixels to `out`.
void EncodeRow(const uint8_t* row, int width, std::vector<uint32_t>& out)
{
    int x = 0;
    while (x < width) {
        const uint32_t value = PixelAt(row + size_t(x) * 4);
        int same = 1;
        while (x + same < width && PixelAt(row + size_t(x + same) * 4) == value)
            ++same;
        // A word with the count shifted left by one and the low bit set, then the pixel. Pixels A
        // A A A B C become 9, A, 4, B, C: four repeats give 4 * 2 + 1, two plain pixels give 2 *
        // 2. Two equal pixels would cost two words either way, so they are not worth a run.
        if (same >= kShortestRepeat) {
            out.push_back(uint32_t(same) << 1 | 1u);
            out.push_back(value);
            x += same;
            continue;
        }
        // Pixels as they are, up to the next run worth repeating.
        int end = x + same;
        while (end < width) {
            const uint32_t next = PixelAt(row + size_t(end) * 4);
            // Counting stops at three, which is enough to know that a run is worth ending the
            // plain stretch. A shorter run is stepped over whole. In A B B C C C the plain stretch
            // takes A B B and stops at the first C.
            int repeat = 1;
            while (repeat < kShortestRepeat && end + repeat < width &&
                   PixelAt(row + size_t(end + repeat) * 4) == next)
                ++repeat;
            if (repeat >= kShortestRepeat)
                break;
            end += repeat;
        }
        // The low bit stays clear for plain pixels, which follow the count unchanged.
        out.push_back(uint32_t(end - x) << 1);
        const size_t at = out.size();
        out.resize(at + size_t(end - x));
        std::memcpy(out.data() + at, row + size_t(x) * 4, size_t(end - x) * 4);
        x = end;
    }
}

// Writes `width` pixels of run-length code from `code` to `row`; answers
// where the next row's code begins.
const uint32_t* DecodeRow(const uint32_t* code, int width, uint8_t* row)
{
    int x = 0;
    while (x < width) {
        // The counts of one row add up to exactly `width`, because EncodeRow does not let a run
        // cross into the next row. The width must be the one used for encoding, or the reading
        // position drifts.
        const uint32_t head = *code++;
        const int count = int(head >> 1);
        if (head & 1u) {
            const uint32_t value = *code++;
            // Clear pixels are the common case in a sheet, and one memset covers the whole run.
            if (value == 0) {
                std::memset(row + size_t(x) * 4, 0, size_t(count) * 4);
            } else {
                uint8_t* p = row + size_t(x) * 4;
                for (int i = 0; i < count; ++i, p += 4)
                    std::memcpy(p, &value, 4);
            }
        } else {
            std::memcpy(row + size_t(x) * 4, code, size_t(count) * 4);
            code += count;
        }
        x += count;
    }
    return code;
}

} // namespace

bool SheetDataProvider::EnsureLoaded()
{
    if (!runs.empty())
        return true;
    // A broken image is tried once and not again for each frame drawn.
    if (loadFailed)
        return false;
    const std::string file = path + ".png";
    // Decoded into a block of its own, not through the shared image buffer,
    // then kept run-length coded: sheets are mostly clear or flat colour.
    PixelStore image;
    ImageBuffer buffer;
    buffer.decodeInto = &image;
    // The offsets into `image` below assume four bytes per pixel and a full block of rows, so
    // anything else counts as unreadable.
    if (!LoadPng(file, nullptr, &buffer) || buffer.bytesPerPixel != 4 || buffer.width <= 0 || buffer.height <= 0 ||
        image.size() != size_t(buffer.width) * size_t(buffer.height) * 4) {
        appLog.WriteError("Streaming animation", file + ": the sheet image cannot be read; its frames stay empty");
        loadFailed = true;
        return false;
    }
    imageWidth = buffer.width;
    imageHeight = buffer.height;
    // Frames that do not lie inside the image are shown empty.
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, size_t> coded;
    std::vector<uint32_t> code;
    for (size_t i = 0; i < parts.size(); ++i) {
        SheetPart& part = parts[i];
        const Detail::FramePlace& place = places[i];
        // Summed in 64 bits, because x and y come from the table without a limit of their own.
        part.usable = part.x >= 0 && part.y >= 0 && (long long)part.x + place.width <= imageWidth &&
                      (long long)part.y + place.height <= imageHeight;
        if (!part.usable) {
            appLog.WriteError("Streaming animation", path + ".xml: frame " + std::to_string(i) + " (" +
                                                         std::to_string(part.x) + ", " + std::to_string(part.y) +
                                                         ", " + std::to_string(place.width) + " x " +
                                                         std::to_string(place.height) + ") lies outside the image " +
                                                         file + " and is not shown");
            continue;
        }
        if (place.width <= 0 || place.height <= 0)
            continue;
        const auto key = std::make_pair(std::make_pair(part.x, part.y), std::make_pair(place.width, place.height));
        // Frames often repeat a rectangle of the sheet; those with the same place and size share
        // one piece of code.
        const auto found = coded.find(key);
        if (found != coded.end()) {
            part.start = found->second;
            continue;
        }
        part.start = code.size();
        coded.emplace(key, part.start);
        for (int r = 0; r < place.height; ++r) {
            // The image's rows run from the bottom, the table's y from the top. In an image 256
            // high, a frame at y 10 with height 20 begins at row 256 - 10 - 20 = 226 and ends at
            // row 245. The code thus holds the bottom row first, as CopyFrame writes it.
            const size_t sourceRow = size_t(imageHeight - part.y - place.height + r);
            EncodeRow(image.data() + (sourceRow * size_t(imageWidth) + size_t(part.x)) * 4, place.width, code);
        }
    }
    // Never empty once loaded, so that a sheet of empty frames is not
    // decoded again for each of them.
    if (code.empty())
        code.push_back(0);
    code.shrink_to_fit();
    // The code is built aside and put in place as the last step, so an exception on the way leaves
    // `runs` empty, which means not loaded.
    runs.swap(code);
    return true;
}

void SheetDataProvider::Unload()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Empty `runs` also tell EnsureLoaded to read the image again at the next use.
    std::vector<uint32_t>().swap(runs);
    imageWidth = imageHeight = 0;
}

// Nothing to prepare: CopyFrame unpacks the run-length code straight into the texture's pixels.
void SheetDataProvider::DecodeFrame(int) {}

IRect SheetDataProvider::CopyFrame(int frame, uint8_t* pixels)
{
    if (frame < 0 || frame >= frameCount || !EnsureLoaded())
        return IRect();
    const Detail::FramePlace& place = places[size_t(frame)];
    const SheetPart& part = parts[size_t(frame)];
    if (!part.usable || place.width <= 0 || place.height <= 0)
        return IRect();
    // `start` counts words, not bytes. The rows of a frame follow each other without an index, so
    // they are decoded in order, each call telling where the next begins. LayOutFrames made sure
    // that every place fits inside the texture.
    const uint32_t* code = runs.data() + part.start;
    for (int r = 0; r < place.height; ++r) {
        const size_t targetRow = size_t(place.innerY + r);
        code = DecodeRow(code, place.width, pixels + (targetRow * size_t(textureWidth) + size_t(place.innerX)) * 4);
    }
    return IRect(place.innerX, place.innerY, place.width, place.height);
}

// ---- zip files of JPEG pairs ---------------------------------------------------------------

// The decoder's error manager with the place its failures jump back to (a
// member of the decoder, so not in the file's anonymous namespace).
struct JpegFailure
{
    // Must stay the first member: libjpeg knows only this part, and JpegFail casts its address
    // back to the whole struct.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

namespace {

// A progressive file may hold any number of scans; frames use a handful.
constexpr int kMaxJpegScans = 256;

// libjpeg does not expect error_exit to return, and its default handler would end the process. The
// jump goes back to the setjmp in Decode.
void JpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

// Messages and warnings are dropped; the callers log a failed frame themselves.
void JpegQuiet(j_common_ptr) {}

void JpegQuietLevel(j_common_ptr, int) {}

void SourceInit(j_decompress_ptr) {}

// The member holds all there is: asking for more is an error.
boolean SourceFill(j_decompress_ptr info)
{
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void SourceSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // Skipping past the end stops at the end. The next request for data then meets an empty source
    // and fails in SourceFill.
    const size_t n = std::min(size_t(count), source->bytes_in_buffer);
    source->next_input_byte += n;
    source->bytes_in_buffer -= n;
}

void SourceTerm(j_decompress_ptr) {}

void LimitScans(j_common_ptr info)
{
    // libjpeg calls this while it works. Scan 256 still passes and scan 257 ends the decoding,
    // which bounds the time a small file with very many scans can take.
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
        ERREXIT(info, JERR_NOT_COMPILED);
}

enum class JpegResult { Done, Failed, WrongSize };

} // namespace

struct AnimDataProvider::Decoder
{
    jpeg_decompress_struct info;
    JpegFailure failure;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;

    Decoder()
    {
        std::memset(&info, 0, sizeof info);
        // The error manager has to be in place before the decoder is created, since creation can
        // already report errors.
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = JpegFail;
        failure.manager.output_message = JpegQuiet;
        failure.manager.emit_message = JpegQuietLevel;
        jpeg_create_decompress(&info);
        source.init_source = SourceInit;
        source.fill_input_buffer = SourceFill;
        source.skip_input_data = SourceSkip;
        source.resync_to_restart = jpeg_resync_to_restart;
        source.term_source = SourceTerm;
        progress.progress_monitor = LimitScans;
        // Set after jpeg_create_decompress, which clears the struct apart from the error manager
        // and the client data.
        info.progress = &progress;
    }

    ~Decoder() { jpeg_destroy_decompress(&info); }

    // Decodes one member of width x height pixels into `frame` (width x height
    // x 4 bytes, rows bottom first): the colour JPEG into blue, green, red and
    // a filler byte, the alpha JPEG into the fourth byte of each pixel.
    // Nothing here may own memory: a decoding error jumps back to the top.
    JpegResult Decode(const unsigned char* bytes, size_t size, int width, int height, bool alpha, uint8_t* frame,
                      uint8_t* row)
    {
        // A decoding error arrives here as a second return. Destructors between the two points do
        // not run, which is why the row buffer comes from the caller. The abort keeps the decoder
        // usable for the next member.
        if (setjmp(failure.jump)) {
            jpeg_abort_decompress(&info);
            return JpegResult::Failed;
        }
        source.next_input_byte = bytes;
        source.bytes_in_buffer = size;
        info.src = &source;
        jpeg_read_header(&info, TRUE);
        // Compared before any pixel is written: `frame` and `row` have the size from the index,
        // and a larger picture would run past their ends.
        if (int(info.image_width) != width || int(info.image_height) != height) {
            jpeg_abort_decompress(&info);
            return JpegResult::WrongSize;
        }
        // Set after the header was read, because reading it fills in default output settings.
        info.out_color_space = alpha ? JCS_GRAYSCALE : JCS_EXT_BGRX;
        info.scale_num = info.scale_denom = 1;
        jpeg_start_decompress(&info);
        if (int(info.output_width) != width || int(info.output_height) != height ||
            info.output_components != (alpha ? 1 : 4)) {
            jpeg_abort_decompress(&info);
            return JpegResult::WrongSize;
        }
        const size_t stride = size_t(width) * 4;
        while (info.output_scanline < info.output_height) {
            uint8_t* target = frame + size_t(height - 1 - int(info.output_scanline)) * stride;
            // Colour is written in place. Alpha has one byte per pixel, so it passes through `row`
            // and is spread over every fourth byte.
            JSAMPROW line = alpha ? row : target;
            if (jpeg_read_scanlines(&info, &line, 1) != 1)
                ERREXIT(&info, JERR_INPUT_EOF);
            if (alpha)
                for (int x = 0; x < width; ++x)
                    target[size_t(x) * 4 + 3] = row[x];
        }
        jpeg_finish_decompress(&info);
        return JpegResult::Done;
    }
};

AnimDataProvider::AnimDataProvider(const std::string& path) : AnimationDataProvider(path)
{
    const std::string file = path + ".anim";
    std::vector<TableFrame> table;
    // Only the index is read here. The pictures stay in the zip until Load, so making an animation
    // is cheap, while a missing or malformed index already fails at this point.
    try {
        ZipArchive zip(file);
        std::vector<unsigned char> index;
        zip.ReadFile(index, "index.xml", 1);
        ReadFrameTable(reinterpret_cast<char*>(index.data()), file + ", index.xml", true, *this, table);
    } catch (const rapidxml::parse_error& e) {
        appLog.LogError(file + ", index.xml: " + e.what());
        throw;
    } catch (const std::runtime_error& e) {
        appLog.LogError(file + ": " + e.what());
        throw;
    }
    // `frames` follows the order of `places`, one entry for each; both are empty when the layout
    // was refused.
    for (const TableFrame& frame : table) {
        places.push_back(PlaceOf(frame));
        ZipFrame zipFrame;
        zipFrame.name = frame.name;
        frames.push_back(zipFrame);
    }
    LayOutFrames(file);
    if (places.empty())
        frames.clear();
}

AnimDataProvider::~AnimDataProvider() = default;

// Takes the compressed pictures of all frames into memory, so that playing needs no file access.
// Does nothing when already loaded. It either succeeds for all frames or leaves none behind and
// throws.
void AnimDataProvider::Load()
{
    if (loaded)
        return;
    loadFailed = false;
    const std::string file = path + ".anim";
    try {
        ZipArchive zip(file);
        for (ZipFrame& frame : frames) {
            // A frame named "walk01" has its colours in "walk01c.jpg" and its alpha in
            // "walk01a.jpg".
            zip.ReadFile(frame.color, frame.name + "c.jpg");
            zip.ReadFile(frame.alpha, frame.name + "a.jpg");
            frame.failed = false;
        }
    } catch (const std::runtime_error& e) {
        // Frames read before the failure are let go as well, so no half-filled set remains. The
        // mark makes later draws return quietly instead of opening the file each time.
        appLog.LogError(file + ": " + e.what());
        for (ZipFrame& frame : frames) {
            std::vector<unsigned char>().swap(frame.color);
            std::vector<unsigned char>().swap(frame.alpha);
        }
        loadFailed = true;
        throw;
    }
    decoder.reset(new Decoder());
    // Frames are decoded afresh from the bytes just read, even when the buffer still holds one
    // from an earlier load.
    decodedFrame = -1;
    loaded = true;
}

bool AnimDataProvider::EnsureLoaded()
{
    if (loaded)
        return true;
    if (loadFailed)
        return false; // reported when it failed; an explicit Load tries again
    Load();
    return loaded;
}

// Frees the compressed pictures and the decoder. The last decoded frame stays in `decoded`, so
// CopyFrame can still deliver that one without loading again.
void AnimDataProvider::Unload()
{
    if (!loaded)
        return;
    for (ZipFrame& frame : frames) {
        std::vector<unsigned char>().swap(frame.color);
        std::vector<unsigned char>().swap(frame.alpha);
    }
    decoder.reset();
    loaded = false;
}

// Unpacks one frame into `decoded` and notes its number in decodedFrame, which is how CopyFrame
// learns of success. Asking again for the same frame costs nothing. May load the file first, and
// so may throw what Load throws.
void AnimDataProvider::DecodeFrame(int frame)
{
    if (frame < 0 || frame >= frameCount || decodedFrame == frame)
        return;
    if (!EnsureLoaded())
        return;
    ZipFrame& zipFrame = frames[size_t(frame)];
    const Detail::FramePlace& place = places[size_t(frame)];
    if (zipFrame.failed || place.width <= 0 || place.height <= 0)
        return;
    // The buffer is about to be overwritten; without this a failure halfway would leave it
    // labelled with the old frame.
    decodedFrame = -1;
    decoded.assign(size_t(place.width) * size_t(place.height) * 4, 0);
    std::vector<uint8_t> row(size_t(place.width));
    JpegResult result = decoder->Decode(zipFrame.color.data(), zipFrame.color.size(), place.width, place.height,
                                        false, decoded.data(), row.data());
    // Colour goes first, because its filler byte overwrites the place of the alpha.
    if (result == JpegResult::Done)
        result = decoder->Decode(zipFrame.alpha.data(), zipFrame.alpha.size(), place.width, place.height, true,
                                 decoded.data(), row.data());
    if (result == JpegResult::Done) {
        decodedFrame = frame;
        return;
    }
    // A failed frame is not decoded again until the next load. A wrong size returns quietly and
    // the frame is shown empty. Broken data throws once; later calls return early at the test
    // above, and the frame is then shown empty too.
    zipFrame.failed = true;
    if (result == JpegResult::WrongSize) {
        appLog.WriteError("Streaming animation", path + ".anim: frame " + zipFrame.name +
                                                     " does not have the size of the index (" +
                                                     std::to_string(place.width) + " x " +
                                                     std::to_string(place.height) + "); it is not shown");
        return;
    }
    appLog.LogError(path + ".anim: frame " + zipFrame.name + ": jpeg decoding failed");
    throw std::runtime_error("jpeg decoding failed");
}

IRect AnimDataProvider::CopyFrame(int frame, uint8_t* pixels)
{
    if (frame < 0 || frame >= frameCount)
        return IRect();
    // Refill decodes ahead only when its animation changed frame. Another clone may have decoded a
    // different one since, so this checks again.
    if (decodedFrame != frame)
        DecodeFrame(frame);
    if (decodedFrame != frame)
        return IRect();
    const Detail::FramePlace& place = places[size_t(frame)];
    const size_t rowBytes = size_t(place.width) * 4;
    // The rows are packed in `decoded` but lie textureWidth pixels apart in the texture; both run
    // from the bottom.
    for (int r = 0; r < place.height; ++r)
        std::memcpy(pixels + ((size_t(place.innerY) + size_t(r)) * size_t(textureWidth) + size_t(place.innerX)) * 4,
                    decoded.data() + size_t(r) * rowBytes, rowBytes);
    return IRect(place.innerX, place.innerY, place.width, place.height);
}

// ---- the shared frame textures -----------------------------------------------------------------

namespace {

// One frame texture per size, for the whole run (never freed: animations
// hold them to the end, and at exit nothing may reach for the device).
std::mutex& FrameTextureLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::map<uint32_t, std::shared_ptr<Detail::FrameTextureSlot>>& FrameTextures()
{
    static auto* textures = new std::map<uint32_t, std::shared_ptr<Detail::FrameTextureSlot>>();
    return *textures;
}

// Creates the slot texture's GL texture, cleared.
void UploadClear(Detail::FrameTextureSlot& slot)
{
    Texture* texture = slot.texture.get();
    // The shared buffer is filled with zeros as the image for the upload. Afterwards the slot is
    // marked as showing nothing, which matches the cleared pixels.
    std::memset(SharedImageBuffer(), 0, size_t(texture->image.width) * size_t(texture->image.height) * 4);
    texture->Upload(false);
    slot.Forget();
}

IRect Union(const IRect& a, const IRect& b)
{
    // An empty rectangle adds nothing; taking its 0, 0 corner into account would stretch the
    // result to the texture's corner.
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    // Places 10, 10 of 20 x 20 and 25, 5 of 10 x 10 give 10, 5 of 25 x 25.
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return IRect(x0, y0, x1 - x0, y1 - y0);
}

// Clears the old frame alone instead of the whole texture; outside the slot's shownRect the pixels
// are zero already.
void ClearRect(uint8_t* pixels, int textureWidth, const IRect& r)
{
    for (int row = r.y; row < r.y + r.height; ++row)
        std::memset(pixels + (size_t(row) * size_t(textureWidth) + size_t(r.x)) * 4, 0, size_t(r.width) * 4);
}

} // namespace

std::shared_ptr<Detail::FrameTextureSlot> StreamingAnimation::CreateFrameTexture(int width, int height)
{
    // Each side has to fit 16 bits for the key below, and the pixels have to fit the shared image
    // buffer that UploadClear writes to.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        size_t(width) * size_t(height) * 4 > kImageWorkPixels)
        return nullptr;
    std::lock_guard<std::mutex> guard(FrameTextureLock());
    // The width is in the upper half and the height in the lower, so 256 x 128 and 128 x 256 get
    // different textures.
    const uint32_t key = (uint32_t(width) << 16) | uint32_t(height);
    auto& textures = FrameTextures();
    auto found = textures.find(key);
    if (found != textures.end())
        return found->second;

    auto slot = std::make_shared<Detail::FrameTextureSlot>();
    slot->texture.reset(new Texture());
    Texture* texture = slot->texture.get();
    texture->name = "streaming frame " + std::to_string(width) + "x" + std::to_string(height);
    ImageBuffer facts;
    facts.width = width;
    facts.height = height;
    facts.bytesPerPixel = 4;
    facts.hasAlpha = true;
    texture->SetImage(facts);
    texture->SetRestoreOnReset(true);
    UploadClear(*slot);
    // Entered last, so an exception while the texture is being made leaves no half-made slot for
    // others to find. If the upload gave no device texture the slot is still kept, and Refill
    // tries again.
    textures[key] = slot;
    return slot;
}

// ---- the animation ----------------------------------------------------------------------------

StreamingAnimation::StreamingAnimation() = default;

StreamingAnimation::StreamingAnimation(std::shared_ptr<Detail::AnimationDataProvider> source)
{
    Attach(std::move(source));
    SetPlayback(0);
}

StreamingAnimation::~StreamingAnimation() = default;

// Copies what the provider found while laying out its frames, so it has to come before
// SetPlayback, which selects a frame by firstFrame and lastFrame.
void StreamingAnimation::Attach(std::shared_ptr<Detail::AnimationDataProvider> source)
{
    provider = std::move(source);
    if (!provider)
        return;
    path = provider->path;
    speedFactor = provider->speedFactor;
    frameWidth = provider->frameWidth;
    frameHeight = provider->frameHeight;
    textureWidth = provider->textureWidth;
    textureHeight = provider->textureHeight;
    frameCount = provider->frameCount;
    offsetX = provider->offsetX;
    offsetY = provider->offsetY;
    if (frameCount > 0)
        frameTexture = CreateFrameTexture(textureWidth, textureHeight);
    // Without a texture nothing can be shown, so the animation counts as having no frames.
    // lastFrame is then -1, for which Wrap answers 0.
    if (!frameTexture)
        frameCount = 0;
    firstFrame = 0;
    lastFrame = frameCount - 1;
}

StreamingAnimation* StreamingAnimation::Create(TiXmlElement* element)
{
    std::unique_ptr<StreamingAnimation> animation(new StreamingAnimation());
    if (!element)
        return animation.release();
    if (const char* pathText = element->Attribute("path")) {
        const std::string path = pathText;
        animation->path = path;
        std::shared_ptr<Detail::AnimationDataProvider> source;
        // The zip form wins when both exist. The providers' constructors may throw; that passes on
        // to the caller, and the unique_ptr frees the animation.
        if (DiskFileExists(path + ".anim"))
            source = std::make_shared<AnimDataProvider>(path);
        else if (DiskFileExists(path + ".xml"))
            source = std::make_shared<SheetDataProvider>(path);
        else
            appLog.WriteError("Streaming animation", "Neither " + path + ".anim nor " + path +
                                                         ".xml exists; the animation has no frames");
        animation->Attach(source);
    } else {
        appLog.WriteError("Streaming animation", "An animation without \"path\" has no frames");
    }

    // Without a "playback" element the animation runs forwards once at the default rate. "forward"
    // is the odd one out: its flag is set when the attribute is false, the others when it is true.
    int flags = 0;
    float frameTime = kDefaultFrameTime;
    TiXmlElement* playback = element->FirstChildElement();
    if (playback && playback->ValueStr() == "playback") {
        ReadBoolAttribute(playback, "play", animation->playing);
        bool on = false;
        if (ReadBoolAttribute(playback, "forward", on) && !on)
            flags |= PlayBackwards;
        if (ReadBoolAttribute(playback, "pingpong", on) && on)
            flags |= PlayPingPong;
        if (ReadBoolAttribute(playback, "loop", on) && on)
            flags |= PlayLoop;
        float fps = 0.0f;
        if (ReadFloatAttribute(playback, "fps", fps))
            frameTime = 1.0f / fps;
    }
    // The frame file's speed factor applies whether or not "fps" is given.
    animation->frameTime = frameTime / animation->speedFactor;
    animation->SetPlayback(flags);
    return animation.release();
}

// The copy has its own position and playing state but shares the provider and the frame texture,
// so no pixels are read again. Fields are copied one by one, and a new one has to be added here
// too. errorReported is left out, so a clone logs its own first failure.
StreamingAnimation* StreamingAnimation::Clone()
{
    StreamingAnimation* copy = new StreamingAnimation();
    copy->path = path;
    copy->frameWidth = frameWidth;
    copy->frameHeight = frameHeight;
    copy->textureWidth = textureWidth;
    copy->textureHeight = textureHeight;
    copy->frameCount = frameCount;
    copy->currentFrame = currentFrame;
    copy->firstFrame = firstFrame;
    copy->lastFrame = lastFrame;
    copy->playing = playing;
    copy->cycled = cycled;
    copy->frameTime = frameTime;
    copy->speedFactor = speedFactor;
    copy->timeInFrame = timeInFrame;
    copy->direction = direction;
    copy->playbackFlags = playbackFlags;
    // Makes the copy ask for its frame at its first Bind, even if it never moves.
    copy->frameChanged = true;
    copy->x = x;
    copy->y = y;
    copy->mirrored = mirrored;
    copy->offsetX = offsetX;
    copy->offsetY = offsetY;
    copy->frameTexture = frameTexture;
    copy->provider = provider;
    return copy;
}

void StreamingAnimation::Upload()
{
    if (!provider)
        return;
    try {
        // Reading ahead is an optimisation: the providers also load on demand when a frame is
        // first needed.
        provider->Load();
    } catch (const std::exception&) {
        // Logged by the provider; the animation shows nothing until it loads.
    }
}

// Empties the provider for all clones that share it; the next frame they need loads it again. The
// frame texture stays, as other animations may be using it.
void StreamingAnimation::Release()
{
    if (provider)
        provider->Unload();
}

Texture* StreamingAnimation::GetFrameTexture() const
{
    return frameTexture ? frameTexture->texture.get() : nullptr;
}

// ---- playing ----------------------------------------------------------------------------------

int StreamingAnimation::Wrap(int i) const
{
    // With frames 0 to 9 the count is 10: frame 10 becomes 0, and -1, whose remainder in C++ is
    // -1, becomes 9. Without frames lastFrame is -1, the count is 0, and returning early avoids
    // the division.
    const long long count = (long long)lastFrame + 1;
    if (count <= 0)
        return 0;
    long long r = (long long)i % count;
    if (r < firstFrame)
        r = r + firstFrame >= 0 ? r + firstFrame : r + count;
    return int(r);
}

// Marks a change only when the number differs, so setting the same frame again costs no decoding.
void StreamingAnimation::Select(int i)
{
    if (i != currentFrame) {
        currentFrame = i;
        frameChanged = true;
    }
}

void StreamingAnimation::SetFrame(int i) { Select(Wrap(i)); }

// Replaces all flags and moves to the end where playing starts: the last frame when going
// backwards, the first otherwise. Does not touch `playing` or the clock.
void StreamingAnimation::SetPlayback(int flags)
{
    playbackFlags = flags;
    if (flags & PlayBackwards) {
        direction = -1;
        Select(Wrap(lastFrame));
    } else {
        direction = 1;
        Select(Wrap(firstFrame));
    }
}

// Resets the clock, the direction and the frame whether `on` is true or false, so stopping also
// rewinds.
void StreamingAnimation::Play(bool on)
{
    timeInFrame = -1.0f;
    playing = on;
    if (playbackFlags & PlayBackwards) {
        direction = -1;
        Select(Wrap(lastFrame - 1));
    } else {
        direction = 1;
        Select(Wrap(0));
    }
}

void StreamingAnimation::Update(float dt)
{
    if (!playing)
        return;
    // Cleared on each update while playing, so it tells of the latest update only. Once the
    // animation has stopped, the early return above leaves the last value standing.
    cycled = false;
    Detail::FramePlayback::AdvanceClock(timeInFrame, dt);
    const long long steps =
        Detail::FramePlayback::TakeSteps(timeInFrame, frameTime, lastFrame - firstFrame + 1, playbackFlags);
    // A long dt can be worth several steps. They are taken singly so that the ends of the range
    // are handled at each one, and the loop ends as soon as `playing` goes false.
    for (long long k = 0; k < steps && playing; ++k) {
        const int before = currentFrame;
        const bool moving = Detail::FramePlayback::DecideAtEnds(currentFrame + direction, firstFrame, lastFrame,
                                                                playbackFlags, currentFrame, direction, playing,
                                                                cycled);
        // DecideAtEnds may set currentFrame itself, bypassing Select, so the change has to be
        // noted here.
        if (currentFrame != before)
            frameChanged = true;
        if (moving)
            Select(Wrap(currentFrame + direction));
    }
}

// ---- showing a frame ---------------------------------------------------------------------------

bool StreamingAnimation::Refill()
{
    if (!frameTexture || !provider || frameCount <= 0)
        return false;
    Detail::FrameTextureSlot& slot = *frameTexture;
    Texture* texture = slot.texture.get();
    // The texture can lack its device side, for instance when the upload failed as it was made.
    // Creating it again also empties the slot's record, so the code below fills it.
    if (!texture->deviceTexture) {
        UploadClear(slot);
        if (!texture->deviceTexture)
            return false; // the upload has said why
    }
    // After a device reset the texture comes back from its CPU copy, which
    // still holds what the slot says.
    texture->uploaded = 1;
    try {
        // Decoding comes before the texture is touched, so a broken frame leaves the picture of
        // the previous one intact.
        if (frameChanged)
            provider->DecodeFrame(currentFrame);
        // Another animation of the same texture size may have drawn since, so the slot is checked
        // even when this animation's own frame did not change. Two of them drawn in turn refill
        // the texture each time.
        if (slot.shownSerial != provider->GetSerial() || slot.shownFrame != currentFrame) {
            uint8_t* pixels = texture->LockPixels();
            if (!pixels)
                return false;
            const IRect previous = slot.shownRect;
            ClearRect(pixels, textureWidth, previous);
            // From here on the pixels no longer hold the old frame. If the copy throws, the record
            // must not claim that they do.
            slot.Forget();
            IRect written;
            try {
                written = provider->CopyFrame(currentFrame, pixels);
            } catch (...) {
                // Both providers do what can throw before they write a pixel, so the cleared area
                // is all that has to be sent to match the CPU copy.
                TextureUploader::UpdateSubImage(texture, previous);
                throw;
            }
            slot.shownSerial = provider->GetSerial();
            slot.shownFrame = currentFrame;
            slot.shownRect = written;
            // Covers both the cleared old frame and the new one; sending the new one alone would
            // leave the old frame's edges visible on the device.
            const IRect dirty = Union(previous, written);
            if (dirty.width > 0 && dirty.height > 0)
                TextureUploader::UpdateSubImage(texture, dirty);
        }
        // Reached on success only. After an exception it stays true, so the next call asks the
        // provider to decode again.
        frameChanged = false;
        return true;
    } catch (const std::exception& e) {
        // Bind runs for each draw, so an animation reports its first failure and stays silent
        // afterwards.
        if (!errorReported)
            appLog.WriteError("Streaming animation", path + ": frame " + std::to_string(currentFrame) +
                                                         " cannot be shown: " + e.what());
        errorReported = true;
    } catch (...) {
        if (!errorReported)
            appLog.WriteError("Streaming animation", path + ": frame " + std::to_string(currentFrame) +
                                                         " cannot be shown");
        errorReported = true;
    }
    return false;
}

bool StreamingAnimation::Bind(int stage)
{
    if (!Refill())
        return false;
    // Bound after the refill, and the caller should draw before another animation of the same
    // texture size is bound, since that one may replace the pixels.
    frameTexture->texture->Bind(stage, 0);
    return true;
}

void StreamingAnimation::Draw()
{
    if (!Bind(0))
        return;
    // Mirrored about the full frame, not about the texture. With frameWidth 100, offsetX 10 and
    // textureWidth 64 the texture covers x + 10 to x + 74 normally and x + 26 to x + 90 mirrored;
    // the texture coordinates run from 1 to 0 across. The whole texture is drawn, as the part
    // around the frame is clear.
    if (mirrored)
        DrawIRectUV(IRect(x + frameWidth - offsetX - textureWidth, y + offsetY, textureWidth, textureHeight), 1.0f,
                    0.0f, 0.0f, 1.0f);
    else
        DrawIRect(IRect(x + offsetX, y + offsetY, textureWidth, textureHeight));
}

// The position is kept, so later calls of Draw use it too.
void StreamingAnimation::DrawAt(const IPoint& p)
{
    x = p.x;
    y = p.y;
    Draw();
}

} // namespace Render
