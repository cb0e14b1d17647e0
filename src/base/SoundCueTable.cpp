/*
 * Reads bracketed sound names with key=value lines into cues and plays them with randomly picked
 * volume, pan and pauses. Feed cuts the bytes into lines, and ReadLine opens a cue or sets a field
 * of the newest one. The Play methods only arm cues; sound starts in Update, which must be called
 * regularly with the elapsed time. Sounds go out through cueSounds(), which a caller can replace.
 */
#include "base/SoundCueTable.h"

#include "base/GameInfo.h"

#include "core/DiskIndex.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "mm/Manager.h"

#include <cstdio>

namespace {

RanchPurchaseTest& ranchTest()
{
    static RanchPurchaseTest test;
    return test;
}

bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

float ScanOrZero(const std::string& text)
{
    float value = 0.0f;
    if (!Core::ScanFloat(text.c_str(), value))
        return 0.0f;
    return value;
}

bool IsTrue(const std::string& value)
{
    return value == "true" || value == "1";
}

CueSounds programCueSounds;
// Not owned: an installed object must outlive its use here, and null brings programCueSounds back.
CueSounds* installedCueSounds = nullptr;

} // namespace

int CueSounds::PlaySample(const std::string& name)
{
    return MM::Manager::Instance()->PlaySample(name, false);
}

int CueSounds::PlayLoop(const std::string& name, float volume)
{
    return MM::Manager::Instance()->Play(name, true, volume, false, 1.0f);
}

void CueSounds::SetVolume(int id, float volume)
{
    if (id >= 0)
        MM::Manager::Instance()->SetSampleVolume(id, volume);
}

void CueSounds::SetPan(int id, float pan)
{
    if (id >= 0)
        MM::Manager::Instance()->SetSamplePan(id, pan);
}

void CueSounds::FadeTo(int id, float time, float volume)
{
    if (id >= 0)
        MM::Manager::Instance()->FadeSampleTo(id, time, volume);
}

CueSounds& cueSounds()
{
    return installedCueSounds ? *installedCueSounds : programCueSounds;
}

void SetCueSounds(CueSounds* sounds)
{
    installedCueSounds = sounds;
}

void SetRanchPurchaseTest(RanchPurchaseTest test)
{
    ranchTest() = std::move(test);
}

float PickFromRanges(const SoundRanges& ranges)
{
    if (ranges.empty())
        return 0.0f;
    // With two ranges a draw of 0.7 gives 1.4, so index 1; a draw of exactly 1 would give 2, one
    // past the end, and is pulled back to 1.
    std::size_t index = static_cast<std::size_t>(RandomFloat(0.0f, 1.0f) * static_cast<float>(ranges.size()));
    if (index >= ranges.size())
        index = ranges.size() - 1;
    const SoundRange& range = ranges[index];
    if (range.min == range.max)
        return range.min;
    return range.min + RandomFloat(0.0f, 1.0f) * (range.max - range.min);
}

// ---- one cue ------------------------------------------------------------------------------

void SoundCue::Start(int mode, float startFactor)
{
    // Building cues refuse to start until the flag that PlayBuildSounds sets is true; the return
    // comes before any field changes.
    if (buildingSound && mode == 1 && !gameInfo.getLocalBool("PlayBuildSound", false))
        return;
    factor = startFactor;
    started = mode;
    if (mode == 1) {
        timer = PickFromRanges(delay);
        playing = false;
    } else if (mode == 0 && loop && playing) {
        playing = false;
        FadeOut();
    }
}

void SoundCue::Stop()
{
    factor = 1.0f;
    // From now on Update skips the cue. A single sample already sounding is left alone; only a
    // loop is faded out.
    started = 0;
    if (loop && playing) {
        playing = false;
        FadeOut();
    }
}

void SoundCue::StartLoopSample()
{
    CueSounds& sounds = cueSounds();
    // The loop starts silent so that the fade can bring it up to the picked volume times the
    // factor.
    sampleId = sounds.PlayLoop(soundName, 0.0f);
    sounds.SetPan(sampleId, PickFromRanges(pan));
    sounds.FadeTo(sampleId, fadeTime, PickFromRanges(volume) * factor);
}

void SoundCue::FadeOut()
{
    cueSounds().FadeTo(sampleId, fadeTime, 0.0f);
}

void SoundCue::Update(float dt)
{
    if (started == 0)
        return;
    if (!loop) {
        // The sample plays once the timer falls below zero, not at zero: a delay of 1 with dt 0.5
        // plays on the third update. An empty pause gives 0, so the next update with a positive dt
        // plays again.
        timer -= dt;
        if (timer < 0.0f) {
            timer = PickFromRanges(pause);
            CueSounds& sounds = cueSounds();
            sampleId = sounds.PlaySample(soundName);
            sounds.SetVolume(sampleId, PickFromRanges(volume) * factor);
            sounds.SetPan(sampleId, PickFromRanges(pan));
        }
        return;
    }
    if (!buildingSound) {
        // A plain loop fades in once and sounds until the cue is stopped.
        if (!playing) {
            playing = true;
            timer = PickFromRanges(pause);
            StartLoopSample();
        }
        return;
    }
    // A building loop alternates between sounding and silence.
    timer -= dt;
    if (timer >= 0.0f)
        return;
    // With playTime 10 and pause 5 the loop is on for about 10 units of dt, then fades out and
    // stays off for about 5; playing tells which half has just ended.
    if (!playing) {
        playing = true;
        timer = PickFromRanges(playTime);
        StartLoopSample();
    } else {
        playing = false;
        timer = PickFromRanges(pause);
        FadeOut();
    }
}

// ---- the table ------------------------------------------------------------------------------

void SoundCueTable::ParseRanges(const std::string& value, SoundRanges& ranges)
{
    // New ranges are appended, so a key given twice in one cue adds to the choices. "0.2/0.4,1"
    // yields 0.2 to 0.4 and the fixed value 1; text without a letter, digit, underscore or minus
    // adds nothing.
    std::size_t start = 0;
    while (start < value.size() && !IsWordChar(value[start]) && value[start] != '-')
        ++start;
    if (start == value.size())
        return;
    while (true) {
        const std::size_t comma = value.find(',', start);
        const std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        SoundRange range;
        const std::size_t slash = item.find('/');
        if (slash == std::string::npos) {
            range.min = range.max = ScanOrZero(item);
        } else {
            range.min = ScanOrZero(item.substr(0, slash));
            range.max = ScanOrZero(item.substr(slash + 1));
        }
        ranges.push_back(range);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

void SoundCueTable::ReadLine(const std::string& line, bool ended)
{
    const std::size_t open = line.find('[');
    // Brackets with something between them make a header wherever they stand in the line, so such
    // a line is never read as a key; "[]" falls through.
    if (open != std::string::npos) {
        const std::size_t close = line.find(']', open + 1);
        if (close != std::string::npos && close > open + 1) {
            // A header on the file's last line, without a line feed after it,
            // opens no cue.
            if (ended) {
                cues.emplace_back();
                cues.back().soundName = line.substr(open + 1, close - open - 1);
            }
            return;
        }
    }
    if (cues.empty())
        return;
    std::size_t start = 0;
    while (start < line.size() && !IsWordChar(line[start]))
        ++start;
    if (start == line.size())
        return;
    const std::size_t equals = line.find('=', start);
    if (equals == std::string::npos)
        return;
    // The key reaches right up to the equals sign, so "loop =1" gives "loop " and matches none of
    // the names below.
    const std::string key = line.substr(start, equals - start);
    std::size_t last = line.size();
    while (last > 0 && !IsWordChar(line[last - 1]))
        --last;
    // For "fade=" both last and equals are 4, so without this test the unsigned length would wrap
    // around.
    const std::string value = last > equals + 1 ? line.substr(equals + 1, last - equals - 1) : std::string();

    SoundCue& cue = cues.back();
    if (key == "volume")
        ParseRanges(value, cue.volume);
    else if (key == "pan")
        ParseRanges(value, cue.pan);
    else if (key == "pause")
        ParseRanges(value, cue.pause);
    else if (key == "delay")
        ParseRanges(value, cue.delay);
    else if (key == "playTime")
        ParseRanges(value, cue.playTime);
    else if (key == "loop")
        cue.loop = IsTrue(value);
    else if (key == "BuildingSound")
        cue.buildingSound = IsTrue(value);
    else if (key == "fade")
        cue.fadeTime = ScanOrZero(value);
    else if (key == "purchase")
        cue.purchase = value;
}

// The caller's line keeps unfinished text between calls, so a line split across two blocks is
// joined before ReadLine sees it.
void SoundCueTable::Feed(const char* data, std::size_t size, std::string& line)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            ReadLine(line, true);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
}

void SoundCueTable::LoadText(const std::string& text)
{
    cues.clear();
    std::string line;
    Feed(text.data(), text.size(), line);
    if (!line.empty())
        ReadLine(line, false);
}

void SoundCueTable::Load(const std::string& fileName)
{
    cues.clear();
    std::FILE* file = OpenDiskFile(fileName, "rb");
    if (!file)
        return;
    std::string line;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        Feed(block, got, line);
    std::fclose(file);
    if (!line.empty())
        ReadLine(line, false);
}

void SoundCueTable::Update(float dt)
{
    for (SoundCue& cue : cues)
        cue.Update(dt);
}

void SoundCueTable::PlayAll()
{
    const RanchPurchaseTest& allowed = ranchTest();
    for (SoundCue& cue : cues)
        if (!allowed || allowed(cue.purchase))
            cue.Start(1, 1.0f);
}

void SoundCueTable::PlayUnlinked()
{
    for (SoundCue& cue : cues)
        if (cue.purchase.empty())
            cue.Start(1, 1.0f);
}

void SoundCueTable::PlayForPurchase(const std::string& purchase)
{
    // Only the first matching cue starts, while PlayLinked starts all of them.
    for (SoundCue& cue : cues)
        if (cue.purchase == purchase) {
            cue.Start(1, 1.0f);
            return;
        }
}

void SoundCueTable::PlayLinked(const std::string& purchase, float factor)
{
    for (SoundCue& cue : cues)
        if (cue.purchase == purchase)
            cue.Start(1, factor);
}

// Only the stored factor changes; it is applied when a sample next starts, so one already sounding
// keeps its level.
void SoundCueTable::SetVolumeFactor(const std::string& purchase, float factor)
{
    for (SoundCue& cue : cues)
        if (cue.purchase == purchase)
            cue.factor = factor;
}

void SoundCueTable::StopAll()
{
    for (SoundCue& cue : cues)
        cue.Stop();
}

void SoundCueTable::StopByName(const std::string& soundName)
{
    for (SoundCue& cue : cues)
        if (cue.soundName == soundName) {
            cue.Stop();
            return;
        }
}

void SoundCueTable::PlayBuildSounds()
{
    // The flag is set so that later Start calls no longer turn building cues away. The fields are
    // then written directly, which skips the delay: with timer 0 the next update with a positive
    // dt starts the sound.
    gameInfo.setLocalBool("PlayBuildSound", true);
    for (SoundCue& cue : cues)
        if (cue.buildingSound) {
            cue.started = 1;
            cue.factor = 1.0f;
            cue.playing = false;
            cue.timer = 0.0f;
        }
}
