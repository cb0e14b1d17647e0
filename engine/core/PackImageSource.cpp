/*
 * Feeds libjpeg and libpng from a pack member's bytes in memory. For JPEG the whole member becomes
 * the decoder's input buffer in one go, so a request for more input means the data has run out.
 * For PNG each call copies the next bytes and moves the view's read position, so two PNG decoders
 * must not share a view.
 */
#include "core/PackImageSource.h"

#include <cstring>
#include <jerror.h>

namespace {

struct PackJpegSource {
    // Must stay first: cinfo->src points at this field and is cast back to the whole struct.
    jpeg_source_mgr pub;
    const PackMember* member;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// The member is all the input there is: past its end the decoder is given an
// end-of-image marker (with a warning), never bytes beyond the member.
boolean JpegPackFillInput(j_decompress_ptr cinfo)
{
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

}  // namespace

void JpegPackSetSource(j_decompress_ptr cinfo, const PackMember* member)
{
    // A source manager of another kind may be smaller than PackJpegSource, so only one recognised
    // by its init callback is reused. The permanent pool keeps it until the decompressor is
    // destroyed, so it can serve several images.
    if (!cinfo->src || cinfo->src->init_source != JpegPackInitSource) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(PackJpegSource)));
    }
    PackJpegSource* source = reinterpret_cast<PackJpegSource*>(cinfo->src);
    source->member = member;
    source->pub.init_source = JpegPackInitSource;
    source->pub.fill_input_buffer = JpegPackFillInput;
    source->pub.skip_input_data = JpegPackSkipInput;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = JpegPackInitSource;
    // Empty until init_source runs. Without member data it stays empty, and the first read gets
    // the end marker.
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
}

void JpegPackInitSource(j_decompress_ptr cinfo)
{
    PackJpegSource* source = reinterpret_cast<PackJpegSource*>(cinfo->src);
    if (source->member && source->member->data) {
        source->pub.next_input_byte = source->member->data;
        source->pub.bytes_in_buffer = static_cast<size_t>(source->member->size);
    }
}

void JpegPackSkipInput(j_decompress_ptr cinfo, long n)
{
    if (n <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    // With 4 bytes left, a skip of 10 lands on the end marker; a skip of exactly 4 empties the
    // buffer, and the next read asks for more.
    if (static_cast<size_t>(n) > src->bytes_in_buffer) {
        // Skipping past the member's end: what is left is the end marker.
        (*src->fill_input_buffer)(cinfo);
        return;
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= static_cast<size_t>(n);
}

void PngPackRead(png_structp png, png_bytep destination, png_size_t n)
{
    PackMember* member = static_cast<PackMember*>(png_get_io_ptr(png));
    if (!member || !member->data) png_error(png, "Error in packed textures");
    const unsigned char* end = member->data + member->size;
    // A position still at the start marks the first read. The size is tested first so that the
    // signature check has 8 bytes to look at.
    if (member->readPosition == member->data) {
        if (member->size < 8 || png_sig_cmp(const_cast<png_bytep>(member->data), 0, 8) != 0)
            png_error(png, "invalid png signature");
        member->readPosition += 8;
    }
    // Comparing with the bytes left avoids forming a pointer past the member: of 100 bytes, 92
    // remain after the signature. png_error does not return, so the copy below is not reached.
    if (n > static_cast<png_size_t>(end - member->readPosition))
        png_error(png, "Error in packed textures: read past the end of the member");
    std::memcpy(destination, member->readPosition, n);
    member->readPosition += n;
}
