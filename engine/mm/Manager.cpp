/*
 * Keeps the registered sounds, plays them as numbered samples and ends them, with a background
 * thread that drives fades, streams and track changes. An entry goes through AddSoundResource into
 * a list of descriptions; Play looks one up by id, builds a source for its mode and stores the
 * sample under a new number. Update then moves the fades, feeds streamed samples block by block
 * and removes finished ones through Release. One recursive lock guards the tables, so public
 * operations can call each other. Finish callbacks are collected under that lock and run after it
 * is released, on the main thread.
 */
#include "mm/Manager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "mm/AudioDevice.h"
#include "mm/OggStream.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Random.h"

namespace MM {

// A sound that the resource descriptions registered.
struct Manager::Description {
    // The list is sorted by this key before a search, see FindCachedSample.
    std::string id;
    std::string path;
    int mode = SoundModeNone;
    // How many samples of this sound may exist at once; Play refuses a further one.
    int mix = 2;
    // The decoded sound in cache mode; 0 while it is not loaded.
    unsigned int buffer = 0;
    float volumeFactor = 1.0f;
    // Empty for a sound that is loaded at registration; the others wait for UploadGroup.
    std::string group;
    std::unique_ptr<OggStream> decoder; // primed for the next play (stream mode)
    std::unique_ptr<File> file;         // the compressed file in memory (stream+cache mode)
    int volumeMode = VolumeModeNone;
    float pan = 0.0f;
};

// One playing instance of a sound.
struct Manager::Playing {
    // Owns the OpenAL source: resetting it or destroying the sample deletes the source.
    SourcePtr source;
    std::deque<std::unique_ptr<OggStream>> decoders; // front first; empty unless streamed
    // The level outside a fade and the starting point of a running one. Update sets it to the
    // target when the fade ends.
    float volume = 1.0f;
    float fadeTarget = 0.0f;
    float fadeElapsed = 0.0f;
    // 0 means that no fade runs. Update tests this to decide whether to advance one.
    float fadeDuration = 0.0f;
    float volumeFactor = 1.0f;
    // Read for streamed samples, which loop by opening the file again; the others loop on their
    // source.
    bool loop = false;
    FinishCallback finishCallback = nullptr;
    void* finishArgument = nullptr;
    int volumeMode = VolumeModeNone;
    std::string name;

    // The level before the category volume: the fade's point between the
    // volume and the fade target while a fade runs.
    float Level() const
    {
        // With a volume of 1, a target of 0 and a factor of 0.8, a fade 0.5 s into its 2 s has t =
        // 0.25 and gives 0.8 * 0.75 = 0.6.
        if (fadeElapsed > 0.0f && fadeDuration != 0.0f) {
            const float t = std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f);
            return volumeFactor * Math::Lerp(volume, fadeTarget, t);
        }
        return volumeFactor * volume;
    }
};

// Holds the manager's lock for one public operation. When the outermost
// operation ends on the main thread, the finish callbacks of the samples that
// it removed run after the lock is released.
class Manager::Lock {
public:
    explicit Lock(Manager& manager)
        : manager_(manager)
    {
        manager_.lock_.lock();
        // Nested operations raise the depth further, so their ends leave the callbacks to the
        // outermost one.
        ++manager_.lockDepth_;
    }
    ~Lock()
    {
        std::vector<std::pair<FinishCallback, void*>> due;
        // The swap happens while the lock is held; the calls below use the local list. A callback
        // may therefore call the manager again, even to stop or start samples.
        if (--manager_.lockDepth_ == 0 && std::this_thread::get_id() == manager_.mainThread_)
            due.swap(manager_.removedCallbacks_);
        manager_.lock_.unlock();
        for (auto& call : due)
            call.first(call.second);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Manager& manager_;
};

namespace {

// The length given to fades and track changes asked for with no time, so
// that the next update completes them.
const float kInstantFade = 1e-6f;

// Decodes a whole file and hands its samples to make(data, size, channels,
// rate), freeing them afterwards; `failed` when the file does not decode.
template <typename Result, typename Make>
Result FromDecodedFile(File* file, Result failed, Make make)
{
    char* data = nullptr;
    int size = 0;
    int bits = 0;
    int channels = 0;
    int rate = 0;
    if (!LoadSoundFile(file, data, size, bits, channels, rate))
        return failed;
    // make must be done with the data when it returns, because the block is freed right after.
    Result made = make(data, size, channels, rate);
    std::free(data);
    return made;
}

// Makes a source over the whole decoded file.
SoundSource* SourceFromFile(File* file, bool loop, float frequencyFactor)
{
    return FromDecodedFile<SoundSource*>(file, nullptr, [&](char* data, int size, int channels, int rate) {
        // The factor changes speed and pitch through the rate given to OpenAL: 44100 with a factor
        // of 0.5 plays as 22050.
        return CreateSource(channels, static_cast<int>(rate * frequencyFactor), data, size, loop);
    });
}

// Decodes a whole file into a new OpenAL buffer; 0 on failure.
unsigned int BufferFromFile(const std::string& path)
{
    File file(path, false);
    return FromDecodedFile<unsigned int>(&file, 0u, [](char* data, int size, int channels, int rate) {
        return CreateBuffer(size, channels, rate, data);
    });
}

// Pauses a playing source, or plays a paused one again.
void PauseOrResume(SoundSource* source, bool pause)
{
    // The state is read first so that a source which is not playing is not paused, and one that
    // plays is not started again.
    const bool playing = SourceIsPlaying(source);
    if (pause && playing)
        SourcePause(source);
    else if (!pause && !playing)
        SourcePlay(source);
}

// The compressed file held in memory: a pack member is in memory already,
// a disk file is read whole. Null when it cannot be read.
std::unique_ptr<File> FileIntoMemory(const std::string& path)
{
    std::unique_ptr<File> file(new File(path, false));
    if (!file->data)
        file.reset(new File(path, true));
    if (!file->data)
        return nullptr;
    return file;
}

// Puts the number at the start of a text into value, and leaves value as it was when the text is
// null, holds no number or does not fit the type. Text after the number is ignored: for an int,
// "2.7" gives 2.
template <typename T>
void ReadNumber(const char* text, T& value)
{
    if (!text)
        return;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped here: "
    // +3" gives 3.
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    T parsed{};
    auto result = std::from_chars(text, text + std::strlen(text), parsed);
    if (result.ec == std::errc())
        value = parsed;
}

struct WordValue
{
    const char* word;
    int value;
};

// The value paired with a word in a table, or `none` for a word not there.
template <std::size_t N> int LookUpWord(const std::string& word, const WordValue (&table)[N], int none)
{
    // The comparison is exact, so a word in other letter case counts as not found.
    for (const WordValue& entry : table)
        if (word == entry.word)
            return entry.value;
    return none;
}

} // namespace

int ParseSoundMode(const std::string& word)
{
    static const WordValue table[] = {
        {"stream", SoundModeStream}, {"cache", SoundModeCache}, {"stream+cache", SoundModeStreamCache}};
    return LookUpWord(word, table, SoundModeNone);
}

int ParseVolumeMode(const std::string& word)
{
    static const WordValue table[] = {
        {"sound", VolumeModeSound}, {"music", VolumeModeMusic}, {"ambience", VolumeModeAmbience}};
    return LookUpWord(word, table, VolumeModeNone);
}

// Attributes that are absent, for which the function returns null, leave the defaults of
// SoundEntry in place. An unknown mode or volume mode word gives the None value.
SoundEntry ReadSoundEntry(const std::function<const char*(const char* name)>& attribute)
{
    SoundEntry entry;
    if (const char* text = attribute("id"))
        entry.id = text;
    if (const char* text = attribute("path"))
        entry.path = text;
    ReadNumber(attribute("mix"), entry.mix);
    ReadNumber(attribute("volumeFactor"), entry.volumeFactor);
    ReadNumber(attribute("pan"), entry.pan);
    if (const char* text = attribute("mode"))
        entry.mode = ParseSoundMode(text);
    if (const char* text = attribute("group"))
        entry.group = text;
    if (const char* text = attribute("volumeMode"))
        entry.volumeMode = ParseVolumeMode(text);
    return entry;
}

Manager* Manager::Instance()
{
    // Built at the first call and kept until the process ends. That call comes from the
    // initializer below, before main() runs.
    static Manager instance;
    return &instance;
}

namespace {
// The program's manager exists before main() runs.
Manager* const g_programManager = Manager::Instance();
} // namespace

// The constructing thread is remembered as the main thread. Release and the Lock destructor
// compare with it to decide where callbacks run, so the object must be built on that thread.
Manager::Manager()
    : mainThread_(std::this_thread::get_id())
{
}

Manager::~Manager()
{
    // Harmless after an explicit Shutdown, which has emptied the tables of playing samples and
    // loaded data.
    Shutdown();
}

void Manager::StartUpdateThread()
{
    std::lock_guard<std::mutex> guard(threadLock_);
    // A thread that was started and not yet joined is kept; after StopUpdateThread has joined it,
    // a new one can start.
    if (thread_.joinable())
        return;
    stopThread_ = false;
    thread_ = std::thread(&Manager::UpdateThreadMain, this);
}

void Manager::StopUpdateThread()
{
    {
        // The flag changes under threadLock_, so the change cannot fall between the thread's test
        // of it and its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> guard(threadLock_);
        stopThread_ = true;
    }
    threadWake_.notify_all();
    // A thread cannot join itself, so a call from the update thread only asks for the stop.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void Manager::UpdateThreadMain()
{
    std::unique_lock<std::mutex> guard(threadLock_);
    while (!stopThread_) {
        // threadLock_ is let go during the update, so that StopUpdateThread can set the flag
        // meanwhile.
        guard.unlock();
        // The step is fixed and not measured, so fades advance by 0.05 s per pass whatever the
        // pass took.
        Update(0.05f);
        guard.lock();
        // Waits 50 ms between passes but ends early when the thread is told to stop.
        threadWake_.wait_for(guard, std::chrono::milliseconds(50), [this] { return stopThread_; });
    }
}

void Manager::Shutdown()
{
    // The thread is stopped and joined before the tables go away; it must not
    // wait for the lock that this call would hold.
    StopUpdateThread();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pendingCallbacks_.clear();
    removedCallbacks_.clear();
    // Sounds still playing end with the manager; their callbacks do not run.
    playing_.clear();
    // The samples were dropped without Release, which would have lowered these counts.
    for (auto& entry : instanceCounts_)
        entry.second = 0;
    trackId_ = -1;
    for (auto& description : descriptions_) {
        // The sources went with playing_ above, so OpenAL no longer holds these buffers in their
        // queues and can delete them. The descriptions themselves stay registered.
        if (description->buffer != 0) {
            DeleteBuffer(description->buffer);
            description->buffer = 0;
        }
        description->decoder.reset();
        description->file.reset();
    }
    // Sources owned by others, such as a video's sound track, keep the device open.
    if (GetLiveSourceCount() == 0)
        CloseDevice();
}

bool Manager::AddSoundResource(const std::string& id, const std::string& path, int mode, int mix,
                               float volumeFactor, const std::string& group, int volumeMode, float pan)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return false;
    std::unique_ptr<Description> description(new Description);
    description->id = id;
    description->path = path;
    description->mode = mode;
    description->mix = mix;
    description->volumeFactor = volumeFactor;
    description->group = group;
    description->volumeMode = volumeMode;
    description->pan = pan;
    // A sound without a group is loaded now. In cache mode a failed load rejects the registration;
    // in stream+cache mode the sound is registered anyway and Play tries the file again.
    if (group.empty()) {
        if (mode == SoundModeCache) {
            description->buffer = BufferFromFile(path);
            if (description->buffer == 0) {
                appLog.LogError("cannot load \"" + path + "\"");
                return false;
            }
        } else if (mode == SoundModeStreamCache) {
            description->file = FileIntoMemory(path);
        }
    }
    descriptions_.push_back(std::move(description));
    // Sorting waits until the next search, so that registering many sounds in a row costs one
    // sort.
    needsSort_ = true;
    return true;
}

bool Manager::AddSoundResource(const SoundEntry& entry)
{
    return AddSoundResource(entry.id, entry.path, entry.mode, entry.mix, entry.volumeFactor, entry.group,
                            entry.volumeMode, entry.pan);
}

void Manager::UploadGroup(const std::string& group)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    for (auto& description : descriptions_) {
        if (description->group != group)
            continue;
        // Data that is already loaded is kept, so uploading a group twice does not decode it
        // again.
        if (description->mode == SoundModeCache && description->buffer == 0) {
            description->buffer = BufferFromFile(description->path);
            if (description->buffer == 0)
                appLog.LogError("cannot load \"" + description->path + "\"");
        } else if (description->mode == SoundModeStream && !description->decoder) {
            std::unique_ptr<OggStream> decoder(new OggStream);
            if (decoder->OpenFile(description->path)) {
                // Decoding runs ahead here until Decode returns true or the file ends, which
                // spares the next Play that work. Play takes this decoder away, and a later play
                // opens the file itself.
                while (!decoder->Decode() && !decoder->IsEndOfFile()) {
                }
                description->decoder = std::move(decoder);
            }
        } else if (description->mode == SoundModeStreamCache && !description->file) {
            description->file = FileIntoMemory(description->path);
        }
    }
}

void Manager::ReleaseGroup(const std::string& group)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    for (auto& description : descriptions_) {
        if (description->group != group)
            continue;
        if (description->mode == SoundModeCache && description->buffer != 0) {
            // A sample may still be playing this buffer. DeleteBuffer then puts it on the waiting
            // list and the sample plays on.
            DeleteBuffer(description->buffer);
            description->buffer = 0;
        } else if (description->mode == SoundModeStreamCache) {
            // Samples already started do not need the file, because Play decoded it completely
            // into their source.
            description->file.reset();
        }
    }
}

Manager::Description* Manager::FindCachedSample(const std::string& name)
{
    if (needsSort_) {
        // The elements are pointers, so sorting moves those and leaves the descriptions at their
        // addresses.
        std::sort(descriptions_.begin(), descriptions_.end(),
                  [](const std::unique_ptr<Description>& a, const std::unique_ptr<Description>& b) {
                      return a->id < b->id;
                  });
        needsSort_ = false;
    }
    // An empty list has no last index: size() - 1 would wrap round to a huge number.
    if (!descriptions_.empty()) {
        size_t low = 0;
        size_t high = descriptions_.size() - 1;
        // Narrows down to the first id that is not less than the name. Among a, c, e the name c
        // gives low 0, high 2, then high 1, then low 1, where the loop ends. A name beyond the
        // last id ends on the last entry, and the test below rejects it.
        while (low < high) {
            size_t middle = (low + high) / 2;
            if (descriptions_[middle]->id < name)
                low = middle + 1;
            else
                high = middle;
        }
        if (descriptions_[low]->id == name)
            return descriptions_[low].get();
    }
    appLog.LogError("Sample not found: " + name);
    return nullptr;
}

// Builds a sample of the named sound and returns its number, or -1 without a device, a
// description, a free instance or a source. The mode decides whether the source starts empty, to
// be fed by Update, or holds the whole sound.
int Manager::Play(const std::string& name, bool loop, float volume, bool isTrack, float frequencyFactor)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return -1;
    Description* description = FindCachedSample(name);
    if (!description)
        return -1;
    auto count = instanceCounts_.find(name);
    // With a mix of 2, a third play is refused while two samples of the name are still in the
    // table.
    if (count != instanceCounts_.end() && count->second >= description->mix)
        return -1;

    std::unique_ptr<Playing> sample(new Playing);
    sample->volume = volume;
    sample->loop = loop;
    sample->name = name;
    sample->volumeFactor = description->volumeFactor;
    sample->volumeMode = description->volumeMode;

    SoundSource* source = nullptr;
    switch (description->mode) {
    case SoundModeStream: {
        // Moving the decoder out leaves the description without one, so two samples cannot share a
        // decoding position.
        std::unique_ptr<OggStream> decoder = std::move(description->decoder);
        if (!decoder) {
            decoder.reset(new OggStream);
            if (!decoder->OpenFile(description->path))
                decoder.reset();
        }
        int bits = 0;
        int rate = 0;
        int channels = 0;
        if (decoder)
            decoder->GetAudioInfo(bits, rate, channels);
        // Without sound in the file, or with more channels than the device
        // plays, the stream cannot be played.
        if (decoder && channels >= 1 && channels <= 2) {
            // The source starts without data and is told not to loop: Update queues the blocks,
            // and repeats by opening the file again.
            source = CreateSource(channels, static_cast<int>(rate * frequencyFactor), nullptr, 0, false);
            if (source)
                sample->decoders.push_back(std::move(decoder));
        }
        break;
    }
    case SoundModeStreamCache: {
        if (description->file)
            description->file->position = 0;
        else
            description->file = FileIntoMemory(description->path);
        if (description->file)
            source = SourceFromFile(description->file.get(), loop, frequencyFactor);
        break;
    }
    case SoundModeCache:
        if (description->buffer != 0) {
            source = CreateBufferSource(description->buffer, loop);
            break;
        }
        // A cached sound whose group is not uploaded plays from its file.
        // fall through
    default: {
        // Also the way for sounds without a mode: the file is opened and decoded completely at
        // this play.
        File file(description->path, false);
        source = SourceFromFile(&file, loop, frequencyFactor);
        break;
    }
    }
    if (!source) {
        appLog.LogError("Can't load sample: " + name + " from \"" + description->path + "\"");
        return -1;
    }
    sample->source.reset(source);

    // Counted only now that a source exists; the failures above leave the count alone.
    ++instanceCounts_[name];
    const int id = nextSampleId_;
    // Must come before ApplyVolume, which gives a sample without a volume mode the music volume
    // when its number is trackId_.
    if (isTrack)
        trackId_ = id;
    // A streamed source has nothing queued yet; Update plays it again after queueing its first
    // block.
    SourcePlay(source);
    SourceSetPan(source, description->pan);
    ApplyVolume(id, *sample);
    playing_[id] = std::move(sample);
    ++nextSampleId_;
    return id;
}

int Manager::PlaySample(const std::string& name, bool loop)
{
    return Play(name, loop, 1.0f, false, 1.0f);
}

bool Manager::PlayTrack(const std::string& name, bool loop, float volume)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return false;
    // The old track is stopped first, which also gives back its instance, so a track with a mix of
    // 1 can be started again while it plays.
    if (trackId_ != -1 && playing_.count(trackId_))
        StopSample(trackId_);
    trackId_ = Play(name, loop, volume, true, 1.0f);
    return trackId_ > 0;
}

bool Manager::FadeInTrack(const std::string& name, float time, bool loop)
{
    Lock lock(*this);
    // Started at volume 0, so that nothing is heard before the fade takes effect.
    if (!PlayTrack(name, loop, 0.0f))
        return false;
    return FadeSampleTo(trackId_, time, 1.0f);
}

bool Manager::FadeOutTrack(float time)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return false;
    if (trackId_ == -1 || !playing_.count(trackId_))
        return false;
    // A target of 0 does more than silence the track: when the fade ends, Update stops the sample
    // and removes it.
    return FadeSampleTo(trackId_, time, 0.0f);
}

void Manager::ChangeTrack(const std::string& name, float time)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    // For a time of 2, the old track fades for 1 s, the countdown runs for 1 s alongside it, and
    // the new track then fades in over 1 s. Without a current track the fade-out returns false and
    // the countdown still runs.
    FadeOutTrack(time * 0.5f);
    nextTrackName_ = name;
    // Without time the new track starts at the next update.
    changeCountdown_ = time > 0.0f ? time * 0.5f : kInstantFade;
    changeFadeInTime_ = time * 0.5f;
}

bool Manager::FadeSampleTo(int id, float time, float target)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return false;
    return FadeSampleToLocked(id, time, target);
}

bool Manager::FadeSampleToLocked(int id, float time, float target)
{
    auto it = playing_.find(id);
    if (it == playing_.end())
        return false;
    Playing& sample = *it->second;
    // The volume stays as it is until the fade ends, because Level uses it as the starting point.
    sample.fadeTarget = target;
    // A fade of no time (a duration of 0 would mean "no fade") reaches its
    // target at the next update.
    sample.fadeDuration = time > 0.0f ? time : kInstantFade;
    sample.fadeElapsed = 0.0f;
    return true;
}

void Manager::Fade(float time, float target)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    for (auto& entry : playing_)
        FadeSampleToLocked(entry.first, time, target);
}

void Manager::FadeOutAllSample(float time)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    for (auto& entry : playing_) {
        // The track is left out by its number; fade-outs to 0 make Update remove the other
        // samples.
        if (entry.first != trackId_)
            FadeSampleToLocked(entry.first, time, 0.0f);
    }
}

void Manager::SetCategoryVolume(float& category, float percent)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    // Percent becomes a factor, 50 giving 0.5, and is applied to playing samples at once instead
    // of at their next fade step.
    category = percent * 0.01f;
    for (auto& entry : playing_)
        ApplyVolume(entry.first, *entry.second);
}

void Manager::SetMusicVolume(float percent)
{
    SetCategoryVolume(musicVolume_, percent);
}

void Manager::SetSoundVolume(float percent)
{
    SetCategoryVolume(soundVolume_, percent);
}

void Manager::SetAmbienceVolume(float percent)
{
    SetCategoryVolume(ambienceVolume_, percent);
}

float Manager::GetMusicVolume()
{
    Lock lock(*this);
    return musicVolume_;
}

float Manager::GetSoundVolume()
{
    Lock lock(*this);
    return soundVolume_;
}

float Manager::GetAmbienceVolume()
{
    Lock lock(*this);
    return ambienceVolume_;
}

void Manager::SetPause(bool pause)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    // Update returns early while this is set, so fades, streams and a pending track change stand
    // still and go on where they were.
    paused_ = pause;
    for (auto& entry : playing_)
        PauseOrResume(entry.second->source.get(), pause);
}

template <class Change>
bool Manager::ChangeSample(int id, Change change)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return false;
    auto it = playing_.find(id);
    if (it == playing_.end())
        return false;
    // The change runs under the lock, so the update thread cannot remove the sample in the middle
    // of it.
    change(*it->second);
    return true;
}

bool Manager::SetPauseSample(int id, bool pause)
{
    return ChangeSample(id, [&](Playing& sample) { PauseOrResume(sample.source.get(), pause); });
}

bool Manager::IsPaused()
{
    Lock lock(*this);
    return paused_;
}

// Ends a sample except for its entry in playing_, which the caller erases afterwards; that keeps
// the loops in Stop and Update in control of their iterators.
void Manager::Release(int id, Playing& sample)
{
    // Game code never runs on the update thread or under the lock: samples
    // removed on the main thread call back when the operation ends, others
    // at the main loop's next RunFinishCallbacks.
    if (sample.finishCallback) {
        auto& queue = std::this_thread::get_id() == mainThread_ ? removedCallbacks_ : pendingCallbacks_;
        queue.emplace_back(sample.finishCallback, sample.finishArgument);
    }
    // Cleared after queueing, so the same sample cannot queue its callback twice.
    sample.finishCallback = nullptr;
    sample.source.reset();
    sample.decoders.clear();
    // Gives the instance back, so that Play may start this sound again.
    auto count = instanceCounts_.find(sample.name);
    if (count != instanceCounts_.end() && count->second > 0)
        --count->second;
    if (id == trackId_)
        trackId_ = -1;
}

void Manager::Stop()
{
    Lock lock(*this);
    if (!EnsureDevice())
        return;
    trackId_ = -1;
    for (auto& entry : playing_) {
        SourceStop(entry.second->source.get());
        // Release does not touch playing_, so the loop may go on; the entries are dropped together
        // afterwards. The callbacks run when the lock goes, with the table already empty.
        Release(entry.first, *entry.second);
    }
    playing_.clear();
}

bool Manager::StopSample(int id)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return false;
    auto it = playing_.find(id);
    if (it == playing_.end())
        return false;
    SourceStop(it->second->source.get());
    Release(id, *it->second);
    // Erased last, because Release still works on the sample that the iterator points to.
    playing_.erase(it);
    return true;
}

bool Manager::IsSamplePlaying(int id)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return false;
    // True until the sample is removed, so a paused sample counts as playing.
    return playing_.count(id) != 0;
}

int Manager::GetTrackId()
{
    Lock lock(*this);
    if (!EnsureDevice())
        return -1;
    return playing_.count(trackId_) ? trackId_ : -1;
}

bool Manager::SetSampleVolume(int id, float volume)
{
    return ChangeSample(id, [&](Playing& sample) {
        sample.volume = volume;
        ApplyVolume(id, sample);
    });
}

bool Manager::SetTrackVolume(float volume)
{
    Lock lock(*this);
    return SetSampleVolume(trackId_, volume);
}

float Manager::GetSampleVolume(int id)
{
    Lock lock(*this);
    if (!EnsureDevice())
        return 0.0f;
    auto it = playing_.find(id);
    if (it == playing_.end())
        return 0.0f;
    // This level includes the fade and the sound's own factor but not the category volume;
    // GetSampleGain returns the value with it.
    return it->second->Level();
}

float Manager::GetSampleGain(int id)
{
    Lock lock(*this);
    auto it = playing_.find(id);
    if (it == playing_.end())
        return 0.0f;
    return it->second->source->gain;
}

int Manager::GetPlayingCount()
{
    Lock lock(*this);
    return static_cast<int>(playing_.size());
}

bool Manager::SetSamplePan(int id, float pan)
{
    return ChangeSample(id, [&](Playing& sample) { SourceSetPan(sample.source.get(), pan); });
}

bool Manager::SetFinishCallback(int id, FinishCallback callback, void* argument)
{
    return ChangeSample(id, [&](Playing& sample) {
        sample.finishCallback = callback;
        sample.finishArgument = argument;
        // The sample ends after the pass that plays now; a streamed sample loops
        // by reopening its file, not on its source, and keeps looping.
        if (sample.source->looping)
            SourceStopLooping(sample.source.get());
    });
}

void Manager::ApplyVolume(int id, Playing& sample)
{
    float category = 1.0f;
    switch (sample.volumeMode) {
    case VolumeModeNone: category = id == trackId_ ? musicVolume_ : soundVolume_; break;
    case VolumeModeSound: category = soundVolume_; break;
    case VolumeModeMusic: category = musicVolume_; break;
    case VolumeModeAmbience: category = ambienceVolume_; break;
    default: break;
    }
    // A level of 0.5 under a category volume of 0.8 gives a gain of 0.4.
    SourceSetGain(sample.source.get(), sample.Level() * category);
}

void Manager::Update(float dt)
{
    Lock lock(*this);
    // HasDevice and not EnsureDevice: the update thread should not be the one to open a device.
    if (paused_ || !HasDevice())
        return;

    if (changeCountdown_ > 0.0f) {
        changeCountdown_ -= dt;
        // Done before the loop below, because starting the track adds to playing_ and may erase
        // the old track from it. The countdown is then no longer above 0, so the change happens
        // once.
        if (changeCountdown_ <= 0.0f && !nextTrackName_.empty())
            FadeInTrack(nextTrackName_, changeFadeInTime_, true);
    }

    for (auto& entry : playing_) {
        Playing& sample = *entry.second;
        SoundSource* source = sample.source.get();
        bool stoppedNow = false;
        if (sample.fadeDuration != 0.0f) {
            sample.fadeElapsed += dt;
            if (sample.fadeElapsed >= sample.fadeDuration) {
                // A duration of 0 marks the fade as over, and Level returns the plain volume from
                // here on.
                sample.fadeDuration = 0.0f;
                sample.fadeElapsed = 0.0f;
                sample.volume = sample.fadeTarget;
                // Compared in double precision: a target of 0.05f lies just
                // above and keeps playing.
                if (static_cast<double>(sample.volume) <= 0.05) {
                    // The sample is only stopped here. The second loop removes it, since its
                    // source now counts as finished.
                    SourceStop(source);
                    stoppedNow = true;
                }
            }
            ApplyVolume(entry.first, sample);
        }

        SourceUnqueueProcessed(source);

        // Feeds at most one block per update while fewer than 12 buffers are queued. A sample
        // stopped just above gets no more, or SourcePlay would start it again.
        if (!sample.decoders.empty() && SourceQueuedCount(source) <= 2 && !stoppedNow) {
            OggStream* decoder = sample.decoders.front().get();
            bool soundEnded = false;
            // Decodes until sound is ready, the file ends or its sound has run out.
            while (!(decoder->IsStarted() && decoder->IsAudioReady()) && !decoder->IsEndOfFile()) {
                decoder->Decode();
                // All sound is out (a video stream in the same file may
                // still hold a frame, which keeps its end from coming).
                if (!decoder->IsAudioReady() && decoder->IsAudioFinished()) {
                    soundEnded = true;
                    break;
                }
            }
            const char* data = nullptr;
            int size = 0;
            if (decoder->TakeAudio(data, size) && size > 0) {
                // Queued before the decoder may be dropped below. The play call starts a new
                // stream and one that had run dry; it does nothing to a source that still plays.
                SourceQueueData(source, data, size);
                SourcePlay(source);
            }
            if (soundEnded || decoder->IsEndOfFile()) {
                if (sample.loop) {
                    // The next pass through the file gets its own decoder, used from the next
                    // update on. If the file does not open again, the sample ends once its queue
                    // has played out.
                    std::unique_ptr<OggStream> next(new OggStream);
                    if (next->OpenFile(decoder->GetFileName()))
                        sample.decoders.push_back(std::move(next));
                }
                // Destroys the decoder that the local pointer refers to, so its file name had to
                // be read before this.
                sample.decoders.pop_front();
            }
        }
    }

    for (auto it = playing_.begin(); it != playing_.end();) {
        // Checked after the feeding, so a stream that ran dry but has just received a block is
        // playing again and stays.
        if (SourceIsFinished(it->second->source.get())) {
            Release(it->first, *it->second);
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
}

void Manager::RunFinishCallbacks()
{
    std::vector<std::pair<FinishCallback, void*>> due;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // Taken over in one step under the lock. Callbacks that run below may call the manager,
        // and the update thread can queue new ones meanwhile for the next call.
        due.swap(pendingCallbacks_);
    }
    for (auto& call : due)
        call.first(call.second);
}

int Manager::GetMemoryUsage()
{
    Lock lock(*this);
    if (!EnsureDevice())
        return 0;
    int64_t bytes = GetBufferBytes() / 1024;
    bytes += static_cast<int64_t>(descriptions_.size()) * static_cast<int64_t>(sizeof(Description));
    bytes += static_cast<int64_t>(playing_.size()) * static_cast<int64_t>(sizeof(Playing));
    return static_cast<int>(bytes);
}

} // namespace MM
