#pragma once
// Plays the pictures of an Ogg Theora file into a texture and draws them in
// a rectangle; the sound of the file is not played. The end-movie widget
// holds one: it hands over its "Video" element, forwards "Play" and "Stop",
// and updates and draws it every frame.
//
// The file is read straight from disk in blocks of 8192 bytes (its name
// resolved as every disk name is: exact first, then without regard to case
// and with "\" as a separator). A file that cannot be played is reported in
// the log and leaves the player stopped; nothing is thrown to the caller.

#include "core/Types.h"

#include <cstdio>
#include <memory>
#include <string>

#include <theora/theora.h>

class Message;
class TiXmlElement;

namespace Render {
class Texture;
}

class TheoraMoviePlayer
{
public:
    // Block size of the disk reads.
    static constexpr int kReadSize = 8192;

    TheoraMoviePlayer();
    ~TheoraMoviePlayer();
    TheoraMoviePlayer(const TheoraMoviePlayer&) = delete;
    TheoraMoviePlayer& operator=(const TheoraMoviePlayer&) = delete;

    // Takes the file name, display size and position from a "Video"
    // element: attributes "file", "width", "height" (0: the frame's size)
    // and a child "Pos" with "x" and "y". Nothing is opened.
    void Load(TiXmlElement* video);
    // "Play" starts from the first frame (again, when already playing);
    // "Stop" stops; other messages are ignored.
    void Command(const Message& message);
    // Advances by dt seconds: decodes the frames that fell due and shows
    // the last of them.
    void Update(float dt);
    // The current frame at the position, in the current drawing colour.
    void Draw();
    // Closes the file and the decoder and frees the texture.
    void Stop();

    bool IsPlaying() const { return file != nullptr; }
    const std::string& GetFileName() const { return fileName; }
    unsigned GetFramesDecoded() const { return framesDecoded; }
    // Frames converted into the texture since the start (the first one
    // included).
    unsigned GetFramesShown() const { return framesShown; }
    float GetElapsed() const { return elapsed; }
    float GetFrameDuration() const { return frameDuration; }
    int GetFrameWidth() const { return frameWidth; }
    int GetFrameHeight() const { return frameHeight; }
    Render::Texture* GetTexture() const { return texture.get(); }
    // Texture coordinates of the frame: u from 0 to uMax, v from 0 at the
    // picture's top edge to vMax at its bottom edge.
    float GetUMax() const { return uMax; }
    float GetVMax() const { return vMax; }
    // The rectangle that Draw fills.
    IRect GetDrawRect() const;

    // Entries of the conversion tables (index 0..255): red from V, green
    // from V, green from U, blue from U.
    static int RedFromV(int v);
    static int GreenFromV(int v);
    static int GreenFromU(int u);
    static int BlueFromU(int u);

private:
    // Opens the file and reads it up to the first frame (throws on failure).
    void DecodeStream();
    void Start();
    // Feeds the next block of the file to the sync layer; the bytes read.
    size_t ReadBlock();
    // The next frame into `picture`; false when the file has ended (the
    // player has then stopped). Throws on a damaged stream.
    bool DecodeNextFrame();
    void CreateTexture();
    void ConvertFrame();
    // The failure's text in the log, and the player stopped.
    void Fail(const std::string& text);

    std::string fileName;
    FILE* file = nullptr;
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    theora_info info;
    theora_comment comment;
    theora_state decoder;
    yuv_buffer picture;
    bool syncReady = false;
    bool streamReady = false;
    bool headersReady = false;
    bool decoderReady = false;
    unsigned framesDecoded = 0;
    unsigned framesShown = 0;
    float elapsed = 0.0f;
    float frameDuration = 0.0f;
    int frameWidth = 0;
    int frameHeight = 0;
    int xmlWidth = 0;
    int xmlHeight = 0;
    IPoint position;
    std::unique_ptr<Render::Texture> texture;
    float uMax = 0.0f;
    float vMax = 0.0f;
};
