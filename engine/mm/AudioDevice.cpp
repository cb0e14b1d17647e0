/*
 * Wraps OpenAL in plain functions that open one device and context, make buffers and sources, and
 * count what is alive. Sound data goes into a buffer, the buffer is queued on a source, and
 * SourceUnqueueProcessed takes it off again once played. A buffer that OpenAL refuses to delete
 * goes on a shared waiting list, which is tried again when sources let buffers go. The functions
 * that create buffers and sources open the device themselves; the Source functions expect a source
 * made by one of them. CloseDevice refuses while sources are live.
 */
#include "mm/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/Log.h"
#include "platform/SoundQuiet.h"

namespace MM {

namespace {

// The device and the context are opened by whichever thread comes first; the
// buffers waiting for deletion are retried by both users of the layer. One
// lock guards them; the counters are atomic so that they can be read and
// changed without it. The lock and the waiting list live until the process
// ends: sounds still playing at exit are freed by the sound manager's own
// destruction, which may come after this file's statics are gone.
std::recursive_mutex& g_deviceLock = *new std::recursive_mutex();
// Set only after a context was created and made current, so a non-null value means that OpenAL
// calls can be made.
ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
// Names of buffers still to be deleted. Their bytes stay counted in g_bufferBytes until a retry
// deletes them.
std::vector<ALuint>& g_waitingBuffers = *new std::vector<ALuint>();
// Whether the log has been told that no sound device opens: it is told once,
// however often the opening is tried again.
bool g_missingDeviceNoted = false;

// Raised before a source is generated and lowered by DiscardSource or DeleteSource, so a failed
// creation cancels out.
std::atomic<int> g_liveSources{0};
std::atomic<int64_t> g_bufferBytes{0};
// Only grows: neither deleting buffers nor closing the device lowers it.
std::atomic<int64_t> g_bufferBytesFilled{0};

// Check points written into error messages.
enum {
    kBufSrcGen = 54, kBufSrcLoop = 56, kBufSrcRolloff = 58, kBufSrcDistance = 60, kBufSrcQueue = 62,
    kDataSrcGen = 88, kDataSrcLoop = 90, kDataSrcRolloff = 92, kDataSrcDistance = 94,
    kBufferGen = 206, kBufferFill = 214,
    kPlay = 240, kPause = 246, kStop = 258, kGain = 272, kLoopOff = 286,
    kUnqueue = 308, kBufferDelete = 315,
    kFinishedQueued = 352, kFinishedState = 355, kQueuedCount = 365,
    kQueueGen = 376, kQueueFill = 378, kQueueQueue = 382
};

// Reads and thereby clears OpenAL's error flag; true means failure. OpenAL keeps the first error
// until it is read, so callers clear an old one before the step that they want to check.
bool Failed(int line)
{
    return CheckALError(alGetError(), line);
}

// Deletes the waiting buffers that OpenAL now lets go; the others stay.
void RetryWaitingBuffers()
{
    // CloseDevice comes here with the lock already held, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> guard(g_deviceLock);
    for (size_t i = 0; i < g_waitingBuffers.size();) {
        ALuint buffer = g_waitingBuffers[i];
        alGetError();
        // The size has to be asked for before the deletion; afterwards the name is gone and the
        // byte count could not be corrected.
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        if (alGetError() != AL_NO_ERROR) {
            // No longer a buffer at all: nothing to retry.
            if (!alIsBuffer(buffer))
                g_waitingBuffers.erase(g_waitingBuffers.begin() + i);
            else
                ++i;
            continue;
        }
        alDeleteBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            ++i;
            continue;
        }
        g_bufferBytes -= size;
        g_waitingBuffers.erase(g_waitingBuffers.begin() + i);
    }
}

void AddWaiting(ALuint buffer)
{
    std::lock_guard<std::recursive_mutex> guard(g_deviceLock);
    g_waitingBuffers.push_back(buffer);
}

// Undoes a source whose set-up failed half way.
void DiscardSource(SoundSource* source)
{
    // The name is 0 when alGenSources itself failed; then there is nothing to undo in OpenAL.
    if (source->alSource != 0 && alIsSource(source->alSource)) {
        alSourceStop(source->alSource);
        // Buffer 0 detaches the whole queue. OpenAL refuses this on a playing source, hence the
        // stop before it.
        alSourcei(source->alSource, AL_BUFFER, 0);
        alDeleteSources(1, &source->alSource);
        alGetError();
    }
    // A cached buffer is not in this list and so outlives the source.
    for (ALuint buffer : source->queuedBuffers)
        AddWaiting(buffer);
    --g_liveSources;
    delete source;
    RetryWaitingBuffers();
}

// Looping, rolloff and distance, checked one by one.
bool SetUpSource(SoundSource* source, bool loop, int lineLoop, int lineRolloff, int lineDistance)
{
    alSourcei(source->alSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (Failed(lineLoop))
        return false;
    // A rolloff of 0 switches off the loss of level with distance, so the position set by
    // SourceSetPan gives a direction and nothing else.
    alSourcef(source->alSource, AL_ROLLOFF_FACTOR, 0.0f);
    if (Failed(lineRolloff))
        return false;
    alSourcef(source->alSource, AL_MAX_DISTANCE, 1.0f);
    if (Failed(lineDistance))
        return false;
    return true;
}

} // namespace

// The place in the message is a fixed text and a check point number, not a line of this file: code
// 40961 with kPlay is logged with 240 at its end.
bool CheckALError(int error, int line)
{
    if (error == AL_NO_ERROR)
        return false;
    char text[4096];
    std::snprintf(text, sizeof(text), "AL error %d at %s %d", error, ".\\src\\MM\\AudioDeviceAL", line);
    appLog.LogError(text);
    return true;
}

int FormatForChannels(int channels)
{
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

bool EnsureDevice()
{
    std::lock_guard<std::recursive_mutex> guard(g_deviceLock);
    if (g_device)
        return true;
    // Without a sound card the libraries would write to standard error at
    // every attempt; the log's note says it once.
    Platform::QuietSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (!g_missingDeviceNoted) {
            g_missingDeviceNoted = true;
            appLog.WriteBlack("No sound device could be opened: the game runs without sound");
        }
        return false;
    }
    // A context that is already current is detached before it is destroyed, because OpenAL does
    // not allow destroying a current one.
    if (ALCcontext* current = alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(current);
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    // Published last: a failure above has closed the device again, and the next call starts from
    // the beginning.
    g_device = device;
    g_context = context;
    alGetError();
    return true;
}

bool HasDevice()
{
    std::lock_guard<std::recursive_mutex> guard(g_deviceLock);
    return g_device != nullptr;
}

bool CloseDevice()
{
    std::lock_guard<std::recursive_mutex> guard(g_deviceLock);
    if (!g_device)
        return true;
    if (g_liveSources > 0)
        return false;
    // A last try. Names that remain would mean nothing on another device, so the list is emptied
    // and the byte count set to 0.
    RetryWaitingBuffers();
    g_waitingBuffers.clear();
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : g_device;
    // The order matters: a context must not be current when it is destroyed, and a device that
    // still has a context cannot be closed.
    alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
    g_context = nullptr;
    g_device = nullptr;
    g_bufferBytes = 0;
    return true;
}

SoundSource* CreateSource(int channels, int frequency, const void* data, int size, bool loop)
{
    if (!EnsureDevice())
        return nullptr;
    SoundSource* source = new SoundSource;
    source->looping = loop;
    // SourceQueueData reads the frequency and the format for later blocks too, so they must be set
    // before the first one is queued.
    source->frequency = frequency;
    source->format = FormatForChannels(channels);
    ++g_liveSources;
    alGetError();
    alGenSources(1, &source->alSource);
    if (Failed(kDataSrcGen)) {
        source->alSource = 0;
        DiscardSource(source);
        return nullptr;
    }
    if (!SetUpSource(source, loop, kDataSrcLoop, kDataSrcRolloff, kDataSrcDistance)) {
        DiscardSource(source);
        return nullptr;
    }
    if (data && size > 0) {
        SourceQueueData(source, data, size);
        // SourceQueueData returns nothing; an empty list is the sign that the first block was not
        // queued.
        if (source->queuedBuffers.empty()) {
            DiscardSource(source);
            return nullptr;
        }
    }
    return source;
}

SoundSource* CreateBufferSource(unsigned int buffer, bool loop)
{
    if (!EnsureDevice())
        return nullptr;
    SoundSource* source = new SoundSource;
    source->looping = loop;
    // SourceUnqueueProcessed compares names with this one and leaves the buffer alone, since other
    // sources may be playing it.
    source->cachedBuffer = buffer;
    ++g_liveSources;
    alGetError();
    alGenSources(1, &source->alSource);
    if (Failed(kBufSrcGen)) {
        source->alSource = 0;
        DiscardSource(source);
        return nullptr;
    }
    if (!SetUpSource(source, loop, kBufSrcLoop, kBufSrcRolloff, kBufSrcDistance)) {
        DiscardSource(source);
        return nullptr;
    }
    ALuint name = buffer;
    // Queued and not set through AL_BUFFER, so that it can be unqueued like a streamed block and
    // SourceIsFinished sees the queue fall to 0.
    alSourceQueueBuffers(source->alSource, 1, &name);
    if (Failed(kBufSrcQueue)) {
        DiscardSource(source);
        return nullptr;
    }
    return source;
}

void DeleteSource(SoundSource* source)
{
    // alSource is set to 0 below, so a second call does nothing and the live count drops once.
    if (!source || source->alSource == 0)
        return;
    SourceUnqueueProcessed(source);
    for (auto it = source->queuedBuffers.rbegin(); it != source->queuedBuffers.rend(); ++it)
        AddWaiting(*it);
    source->queuedBuffers.clear();
    // Deleting the source releases its queue, even while it plays. The buffers put on the waiting
    // list above can be deleted only after this.
    alDeleteSources(1, &source->alSource);
    alGetError();
    source->alSource = 0;
    --g_liveSources;
    // The buffers of a deleted source are free now: most go at once.
    RetryWaitingBuffers();
}

void SourceDeleter::operator()(SoundSource* source) const
{
    if (!source)
        return;
    DeleteSource(source);
    delete source;
}

unsigned int CreateBuffer(int size, int channels, int frequency, const void* data)
{
    if (!EnsureDevice())
        return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (Failed(kBufferGen))
        return 0;
    alBufferData(buffer, FormatForChannels(channels), data, size, frequency);
    if (Failed(kBufferFill)) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        return 0;
    }
    // Counted after the fill succeeded, so a failed buffer leaves both counters untouched. OpenAL
    // has copied the data, and the caller may free it.
    g_bufferBytes += size;
    g_bufferBytesFilled += size;
    return buffer;
}

void DeleteBuffer(unsigned int buffer)
{
    // HasDevice comes before alIsBuffer because OpenAL needs a current context to answer.
    if (buffer == 0 || !HasDevice() || !alIsBuffer(buffer))
        return;
    alGetError();
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    ALuint name = buffer;
    alDeleteBuffers(1, &name);
    ALenum error = alGetError();
    if (error == AL_INVALID_OPERATION) {
        // Still queued on a source: deleted once that source lets go of it.
        AddWaiting(buffer);
        return;
    }
    if (!CheckALError(error, kBufferDelete))
        g_bufferBytes -= size;
}

void SourcePlay(SoundSource* source)
{
    if (!source)
        return;
    ALint state = 0;
    alGetSourcei(source->alSource, AL_SOURCE_STATE, &state);
    // alSourcePlay would start a playing source from the beginning again. Manager::Update calls
    // this after queueing a block and relies on the early return.
    if (state == AL_PLAYING)
        return;
    alSourcePlay(source->alSource);
    Failed(kPlay);
}

void SourcePause(SoundSource* source)
{
    if (!source)
        return;
    alSourcePause(source->alSource);
    Failed(kPause);
}

void SourceStop(SoundSource* source)
{
    if (!source)
        return;
    alSourceStop(source->alSource);
    Failed(kStop);
    // Without the flag, a source stopped with buffers left in its queue would not count as
    // finished.
    source->stopped = true;
}

void SourceSetGain(SoundSource* source, float gain)
{
    if (!source)
        return;
    source->gain = gain;
    alSourcef(source->alSource, AL_GAIN, gain);
    Failed(kGain);
}

void SourceSetPan(SoundSource* source, float pan)
{
    if (!source)
        return;
    // The point straight ahead of the listener turned about the vertical axis.
    const float angle = pan * 1.5707964f;
    // The point lies on a circle of radius 1: pan 0 gives (0, 0, 1), pan 1 about (1, 0, 0) and pan
    // -1 about (-1, 0, 0).
    alSource3f(source->alSource, AL_POSITION, std::sin(angle), 0.0f, std::cos(angle));
}

void SourceStopLooping(SoundSource* source)
{
    if (!source)
        return;
    alSourcei(source->alSource, AL_LOOPING, AL_FALSE);
    Failed(kLoopOff);
    source->looping = false;
}

void SourceUnqueueProcessed(SoundSource* source)
{
    if (!source)
        return;
    ALint processed = 0;
    alGetSourcei(source->alSource, AL_BUFFERS_PROCESSED, &processed);
    // With several processed buffers one stays queued, so that a source that
    // ran dry keeps its position in the queue.
    if (processed > 1)
        --processed;
    // Three processed buffers give two turns, a single one gives one turn.
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alGetError();
        alSourceUnqueueBuffers(source->alSource, 1, &buffer);
        if (Failed(kUnqueue))
            continue;
        if (buffer == source->cachedBuffer)
            continue;
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetError();
        alDeleteBuffers(1, &buffer);
        ALenum error = alGetError();
        // The buffer stays in queuedBuffers, and DeleteSource later hands it to the waiting list.
        if (error == AL_INVALID_OPERATION)
            continue;
        CheckALError(error, kBufferDelete);
        g_bufferBytes -= size;
        auto it = std::find(source->queuedBuffers.begin(), source->queuedBuffers.end(), buffer);
        if (it != source->queuedBuffers.end())
            source->queuedBuffers.erase(it);
    }
    RetryWaitingBuffers();
}

bool SourceIsPlaying(SoundSource* source)
{
    if (!source)
        return false;
    ALint state = 0;
    alGetSourcei(source->alSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool SourceIsFinished(SoundSource* source)
{
    if (!source)
        return true;
    ALint queued = 0;
    alGetSourcei(source->alSource, AL_BUFFERS_QUEUED, &queued);
    Failed(kFinishedQueued);
    ALint state = 0;
    alGetSourcei(source->alSource, AL_SOURCE_STATE, &state);
    Failed(kFinishedState);
    // A paused source, or a stream that ran dry with a buffer still queued, is not finished. One
    // that was stopped is, whatever its queue holds.
    return state != AL_PLAYING && (queued == 0 || source->stopped);
}

int SourceQueuedCount(SoundSource* source)
{
    if (!source)
        return 0;
    ALint queued = 0;
    alGetSourcei(source->alSource, AL_BUFFERS_QUEUED, &queued);
    Failed(kQueuedCount);
    // Counts whole groups of four: 11 queued buffers give 2 and 12 give 3.
    return queued / 4;
}

void SourceQueueData(SoundSource* source, const void* data, int size)
{
    if (!source)
        return;
    SourceUnqueueProcessed(source);
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (Failed(kQueueGen))
        return;
    alBufferData(buffer, source->format, data, size, source->frequency);
    if (Failed(kQueueFill)) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        return;
    }
    g_bufferBytes += size;
    alSourceQueueBuffers(source->alSource, 1, &buffer);
    if (Failed(kQueueQueue)) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        // The bytes were counted when the fill succeeded, so a refused queueing takes them back.
        g_bufferBytes -= size;
        return;
    }
    g_bufferBytesFilled += size;
    source->queuedBuffers.push_back(buffer);
}

int GetLiveSourceCount()
{
    return g_liveSources;
}

int64_t GetBufferBytes()
{
    return g_bufferBytes;
}

int64_t GetBufferBytesFilled()
{
    return g_bufferBytesFilled;
}

int GetWaitingBufferCount()
{
    std::lock_guard<std::recursive_mutex> guard(g_deviceLock);
    return static_cast<int>(g_waitingBuffers.size());
}

} // namespace MM
