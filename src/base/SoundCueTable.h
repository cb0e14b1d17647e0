#pragma once
// Ambient sounds that play by themselves: a table of cues read from a small
// text file, each naming a sample and how loud, where, how often and after
// which pauses it sounds, whether it loops, and which ranch purchase it
// belongs to. Scenes load a table, start and stop it as a whole or cue by
// cue, and advance it from their update.
//
// The file: one section per cue, headed "[SampleName]", then key lines
// written against the "=":
//
//   [Birds]
//   volume=0.3/0.6
//   pause=5/10,20
//   pan=-1/1
//   delay=2
//   loop=false
//   fade=1.5
//   purchase=hive
//   playTime=10/20
//   BuildingSound=true
//
// A range list holds items "min/max" or a single number, separated by
// commas; each play picks one item at random and a value inside it.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One item of a range list.
struct SoundRange
{
    float min = 0.0f;
    float max = 0.0f;
};
typedef std::vector<SoundRange> SoundRanges;

// A random value of the list: 0 for an empty list, else an item picked at
// random and a value in it (its min when min equals max).
float PickFromRanges(const SoundRanges& ranges);

class SoundCue
{
public:
    // Mode 1 starts the cue (a building cue only while the player's
    // "PlayBuildSound" is set), mode 0 stops it, fading out a sounding loop.
    void Start(int mode, float factor);
    // Plays, loops or pauses as the cue's timer says; nothing while stopped.
    void Update(float dt);
    // Stopped with its factor back to 1; a sounding loop fades out.
    void Stop();

    float factor = 1.0f;
    std::string soundName = "TimeUp";
    std::string purchase;
    SoundRanges volume;
    SoundRanges pan;
    SoundRanges pause;
    SoundRanges delay;
    SoundRanges playTime;
    float fadeTime = 1.0f;
    float timer = 0.0f;
    bool loop = false;
    bool playing = false;
    bool buildingSound = false;
    int started = 0;
    int sampleId = -1;

private:
    void StartLoopSample();
    void FadeOut();
};

class SoundCueTable
{
public:
    // Replaces the cues by those of the file in the working folder (read from
    // disk, not from the packs). A file that does not open leaves no cue.
    void Load(const std::string& fileName);
    // The same from the file's text.
    void LoadText(const std::string& text);
    // Appends the items of a range-list value to the list.
    static void ParseRanges(const std::string& value, SoundRanges& ranges);

    void Update(float dt);
    // Starts every cue the ranch allows: all of them when there is no ranch,
    // else those whose purchase is bought (or names no purchase).
    void PlayAll();
    // Starts every cue that belongs to no purchase.
    void PlayUnlinked();
    // Starts the first cue of the purchase.
    void PlayForPurchase(const std::string& purchase);
    // Starts every cue of the purchase with the factor.
    void PlayLinked(const std::string& purchase, float factor);
    // The factor of every cue of the purchase, used from its next play or fade.
    void SetVolumeFactor(const std::string& purchase, float factor);
    void StopAll();
    // Stops the first cue of that sample name.
    void StopByName(const std::string& soundName);
    // Lets the player's building cues play and starts them at the next
    // update, without their delay.
    void PlayBuildSounds();
    int Count() const { return static_cast<int>(cues.size()); }

    std::vector<SoundCue>& Cues() { return cues; }
    const std::vector<SoundCue>& Cues() const { return cues; }

private:
    // Lines are read whole, however long; `line` holds the unfinished one.
    void Feed(const char* data, std::size_t size, std::string& line);
    void ReadLine(const std::string& line, bool ended);

    std::vector<SoundCue> cues;
};

// The sound manager as the cues use it. The program's goes to the engine's
// sound manager; tests install one of their own.
class CueSounds
{
public:
    virtual ~CueSounds() = default;
    // A sample played once at full volume; its id, -1 when it could not play.
    virtual int PlaySample(const std::string& name);
    // A looping sample (not a music track) started at the volume; its id.
    virtual int PlayLoop(const std::string& name, float volume);
    // The calls below do nothing for an id of -1 or one no longer playing.
    virtual void SetVolume(int id, float volume);
    virtual void SetPan(int id, float pan);
    virtual void FadeTo(int id, float time, float volume);
};
// The sounds in force; never null.
CueSounds& cueSounds();
// Installs other sounds (null restores the program's); the caller keeps them.
void SetCueSounds(CueSounds* sounds);

// The ranch's answer whether a cue of the purchase may play: true when the
// purchase is empty, unknown to the ranch, or bought. The ranch scene
// installs it while it exists; without it there is no ranch, and
// SoundCueTable::PlayAll starts every cue.
typedef std::function<bool(const std::string& purchase)> RanchPurchaseTest;
void SetRanchPurchaseTest(RanchPurchaseTest test);
