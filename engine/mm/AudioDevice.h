#pragma once
// The audio device layer: the OpenAL device and context (opened on first
// use), sound sources that play a cached buffer, one block of sound data or a
// queue of streamed blocks, and the process-wide counters of live sources and
// of bytes held in OpenAL buffers.
//
// The functions take no lock for the sources themselves: a source belongs to
// one owner (the sound manager under its lock, a video stream on the main
// thread). What those owners share - the device, the counters and the list of
// buffers waiting for deletion - is safe to use from both threads at once.

#include <cstdint>
#include <memory>
#include <vector>

namespace MM {

// One playing sound or video sound track.
struct SoundSource {
    float gain = 1.0f;
    bool looping = false;
    unsigned int alSource = 0;
    int frequency = 0;
    int format = 0;               // the OpenAL format of the blocks it queues
    unsigned int cachedBuffer = 0; // a shared buffer that the source never deletes
    bool stopped = false;         // set by SourceStop: the source counts as finished
    std::vector<unsigned int> queuedBuffers; // buffers it generated and has not deleted yet
};

// Opens the default device and a context when none is open; true when a
// device is open afterwards. A failed open is tried again on the next call.
bool EnsureDevice();
// True when a device is open (never opens one).
bool HasDevice();
// Closes the context and the device, but only when no source is live.
// True when the device is closed afterwards.
bool CloseDevice();

// A source for 16-bit data (stereo when channels is 2, mono otherwise). With
// data and a size the data is queued as its first buffer; without, it is a
// streaming source fed by SourceQueueData. Null without a device or when the
// source cannot be set up.
SoundSource* CreateSource(int channels, int frequency, const void* data, int size, bool loop);
// A source that plays a cached buffer (queued, never deleted by the source).
SoundSource* CreateBufferSource(unsigned int buffer, bool loop);
// Releases the OpenAL side of a source; the caller frees the object.
void DeleteSource(SoundSource* source);

// Owning pointer that deletes the OpenAL source and the object.
struct SourceDeleter {
    void operator()(SoundSource* source) const;
};
typedef std::unique_ptr<SoundSource, SourceDeleter> SourcePtr;

// A buffer holding 16-bit data; 0 on error.
unsigned int CreateBuffer(int size, int channels, int frequency, const void* data);
void DeleteBuffer(unsigned int buffer);

void SourcePlay(SoundSource* source);   // does not restart a playing source
void SourcePause(SoundSource* source);
void SourceStop(SoundSource* source);   // stops and marks the source stopped
void SourceSetGain(SoundSource* source, float gain);
void SourceSetPan(SoundSource* source, float pan); // -1 left .. 0 centre .. 1 right
void SourceStopLooping(SoundSource* source);
void SourceUnqueueProcessed(SoundSource* source);
bool SourceIsPlaying(SoundSource* source);
bool SourceIsFinished(SoundSource* source);
int SourceQueuedCount(SoundSource* source);  // queued buffers / 4
void SourceQueueData(SoundSource* source, const void* data, int size);

// Logs "AL error <code> at <file> <line>" when the code is not 0; true then.
bool CheckALError(int error, int line);

// Number of live sources and bytes in OpenAL buffers.
int GetLiveSourceCount();
int64_t GetBufferBytes();
// Bytes ever put into OpenAL buffers, played out and freed ones included.
int64_t GetBufferBytesFilled();
// Number of buffers whose deletion was refused and waits for a retry.
int GetWaitingBufferCount();

// The OpenAL format for 16-bit data with this many channels.
int FormatForChannels(int channels);

} // namespace MM
