// Writes a tiny Ogg file with Theora video (32x32 coded, 30x24 picture at
// offset (2,4), 10 frames per second, 20 frames) and, when asked, a mono
// 22050 Hz Vorbis track of the same two seconds. Used by tools/make_sounds.sh
// to make the decoder's test video.
//   make_test_video <out.ogg> <with sound: 0|1>
// With a size it writes a clip of that picture size instead: four flat
// quadrants of fixed colours (Y, Cb, Cr) in the given chroma layout, for
// the video player's tests and the sample clip; optionally at another frame
// rate than 10 per second, and with the sound stream's first page ahead of
// the video's.
//   make_test_video <out.ogg> <with sound: 0|1> <width> <height> <420|422|444> <seconds>
//                   [<frames per second> [<sound first: 0|1>]]
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

FILE* out = nullptr;

void WritePage(const ogg_page& page)
{
    std::fwrite(page.header, 1, page.header_len, out);
    std::fwrite(page.body, 1, page.body_len, out);
}

void Drain(ogg_stream_state* stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page))
        WritePage(page);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && (argc < 7 || argc > 9)) {
        std::fprintf(stderr, "usage: make_test_video <out.ogg> <with sound 0|1> [width height 420|422|444 seconds "
                             "[fps [sound first 0|1]]]\n");
        return 2;
    }
    const bool withSound = std::atoi(argv[2]) != 0;
    const int fps = argc >= 8 ? std::atoi(argv[7]) : 10;
    const bool soundFirst = argc >= 9 && std::atoi(argv[8]) != 0;
    if (fps < 1 || fps > 60 || 22050 % fps != 0)
        return 2;
    out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;

    const bool quadrants = argc >= 7;
    int frames = 20;
    th_info info;
    th_info_init(&info);
    info.frame_width = 32;
    info.frame_height = 32;
    info.pic_width = 30;
    info.pic_height = 24;
    info.pic_x = 2;
    info.pic_y = 4;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    int chromaShiftX = 1, chromaShiftY = 1;
    if (quadrants) {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]), layout = std::atoi(argv[5]);
        if (w < 16 || h < 16 || w > 1024 || h > 1024 || (layout != 420 && layout != 422 && layout != 444))
            return 2;
        info.pic_width = w;
        info.pic_height = h;
        info.frame_width = (w + 15) & ~15;
        info.frame_height = (h + 15) & ~15;
        info.pic_x = info.pic_y = 0;
        info.pixel_fmt = layout == 420 ? TH_PF_420 : layout == 422 ? TH_PF_422 : TH_PF_444;
        chromaShiftX = layout == 444 ? 0 : 1;
        chromaShiftY = layout == 420 ? 1 : 0;
        info.quality = 60;
        frames = std::max(1, std::atoi(argv[6])) * fps;
    }
    info.fps_numerator = fps;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    if (!quadrants)
        info.quality = 32;
    info.keyframe_granule_shift = 4;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_comment comment;
    th_comment_init(&comment);

    ogg_stream_state video;
    ogg_stream_init(&video, 0x1234);
    ogg_packet packet;
    // Identification header alone on the first page.
    if (th_encode_flushheader(encoder, &comment, &packet) <= 0)
        return 1;
    ogg_stream_packetin(&video, &packet);
    if (!soundFirst)
        Drain(&video, true);

    ogg_stream_state audio;
    vorbis_info vinfo;
    vorbis_comment vcomment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    const int rate = 22050;
    if (withSound) {
        vorbis_info_init(&vinfo);
        vorbis_encode_init_vbr(&vinfo, 1, rate, 0.1f);
        vorbis_comment_init(&vcomment);
        vorbis_analysis_init(&dsp, &vinfo);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&audio, 0x5678);
        ogg_packet id, comm, code;
        vorbis_analysis_headerout(&dsp, &vcomment, &id, &comm, &code);
        ogg_stream_packetin(&audio, &id);
        Drain(&audio, true);
        ogg_stream_packetin(&audio, &comm);
        ogg_stream_packetin(&audio, &code);
    }
    if (soundFirst)
        Drain(&video, true);
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
        ogg_stream_packetin(&video, &packet);
    Drain(&video, true);
    if (withSound)
        Drain(&audio, true);

    const int fw = int(info.frame_width), fh = int(info.frame_height);
    const int cw = fw >> chromaShiftX, ch = fh >> chromaShiftY;
    std::vector<unsigned char> y(size_t(fw) * fh), u(size_t(cw) * ch), v(size_t(cw) * ch);
    const int samplesPerFrame = rate / info.fps_numerator;
    for (int f = 0; f < frames; ++f) {
        if (withSound) {
            float** buffer = vorbis_analysis_buffer(&dsp, samplesPerFrame);
            for (int i = 0; i < samplesPerFrame; ++i)
                buffer[0][i] = 0.4f * std::sin(2.0 * M_PI * 440.0 * (f * samplesPerFrame + i) / rate);
            vorbis_analysis_wrote(&dsp, samplesPerFrame);
            if (f == frames - 1)
                vorbis_analysis_wrote(&dsp, 0);
            while (vorbis_analysis_blockout(&dsp, &block) == 1) {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet p;
                while (vorbis_bitrate_flushpacket(&dsp, &p))
                    ogg_stream_packetin(&audio, &p);
            }
            Drain(&audio, false);
        }
        if (quadrants) {
            // Rows from the top: top-left grey, top-right red, bottom-left
            // blue, bottom-right dark green.
            static const unsigned char colours[4][3] = {
                {128, 128, 128}, {100, 100, 200}, {150, 200, 100}, {60, 110, 110}};
            const int pw = int(info.pic_width), ph = int(info.pic_height);
            auto quadrant = [&](int x, int yy) { return (yy >= ph / 2 ? 2 : 0) + (x >= pw / 2 ? 1 : 0); };
            for (int r = 0; r < fh; ++r)
                for (int c = 0; c < fw; ++c)
                    y[size_t(r) * fw + c] = colours[quadrant(c, r)][0];
            for (int r = 0; r < ch; ++r)
                for (int c = 0; c < cw; ++c) {
                    const int q = quadrant(c << chromaShiftX, r << chromaShiftY);
                    u[size_t(r) * cw + c] = colours[q][1];
                    v[size_t(r) * cw + c] = colours[q][2];
                }
        } else {
            // Brightness rises with the frame number so that frames differ.
            std::memset(y.data(), 16 + f * 10, y.size());
            std::memset(u.data(), 128, u.size());
            std::memset(v.data(), 128, v.size());
        }
        th_ycbcr_buffer image;
        image[0] = {fw, fh, fw, y.data()};
        image[1] = {cw, ch, cw, u.data()};
        image[2] = {cw, ch, cw, v.data()};
        th_encode_ycbcr_in(encoder, image);
        while (th_encode_packetout(encoder, f == frames - 1, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
        Drain(&video, false);
    }
    Drain(&video, true);
    if (withSound) {
        Drain(&audio, true);
        ogg_stream_clear(&audio);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&vcomment);
        vorbis_info_clear(&vinfo);
    }
    ogg_stream_clear(&video);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    std::fclose(out);
    return 0;
}
