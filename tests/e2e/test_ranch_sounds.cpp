// The ranch's ambient sounds as the shipped content makes them: the ranch
// scene built on content/, its sound cues started and advanced for ten
// seconds of game time, the samples that the ranch's resources declare
// played by OpenAL Soft's wave writer; the file must hold sound, and the
// log no assertion.
#include "ranch/Garden.h"

#include "../core/FilesTestUtil.h"

#include "core/Log.h"
#include "mm/AudioDevice.h"
#include "mm/Manager.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

uint32_t Le32(const std::string& bytes, std::size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

uint16_t Le16(const std::string& bytes, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The loudest sample of a RIFF wave file, from 0 to 1; -1 when it is no
// wave file this reads (16-bit or 32-bit float PCM).
float PeakOfWave(const std::string& bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return -1.0f;
    int bits = 0;
    bool isFloat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        // The writer may leave the data chunk's size open until it closes.
        std::size_t size = Le32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            const uint16_t tag = Le16(bytes, body);
            bits = Le16(bytes, body + 14);
            isFloat = tag == 3 || (tag == 0xFFFE && body + 26 <= bytes.size() && Le16(bytes, body + 24) == 3);
        } else if (id == "data") {
            size = std::min(size, bytes.size() - body);
            float peak = 0.0f;
            if (bits == 16) {
                for (std::size_t i = body; i + 2 <= body + size; i += 2)
                    peak = std::max(peak, std::fabs(static_cast<int16_t>(Le16(bytes, i)) / 32768.0f));
            } else if (bits == 32 && isFloat) {
                for (std::size_t i = body; i + 4 <= body + size; i += 4) {
                    const uint32_t word = Le32(bytes, i);
                    float value;
                    std::memcpy(&value, &word, sizeof value);
                    if (std::isfinite(value))
                        peak = std::max(peak, std::fabs(value));
                }
            } else {
                return -1.0f;
            }
            return peak;
        }
        at = body + size + (size & 1);
    }
    return -1.0f;
}

TEST(RanchSounds, TheShippedCuesSoundThroughTheWaveWriter)
{
    const fs::path scratch =
        fs::temp_directory_path() / ("hm_e2e_ranch_sounds_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path wave = scratch / "out.wav";
    filestest::WriteFile(scratch / "alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + wave.string() + "\n");
    setenv("ALSOFT_CONF", (scratch / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    const std::string logFile = (scratch / "log.htm").string();
    const std::string previousLog = appLog.GetPath();
    appLog.Open(logFile, true);

    const fs::path content = fs::path(HM_SOURCE_DIR) / "content";
    const fs::path previousFolder = fs::current_path();
    fs::current_path(content);
    ASSERT_TRUE(MM::EnsureDevice());
    MM::Manager* manager = MM::Manager::Instance();

    // The samples the ranch's resources declare.
    std::vector<char> text;
    {
        const std::string resources = filestest::ReadText(content / "ranch" / "resources.xml");
        text.assign(resources.begin(), resources.end());
        text.push_back('\0');
    }
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    int samples = 0;
    for (const rapidxml::xml_node<char>* sounds = document.first_node()->first_node("Sounds"); sounds;
         sounds = sounds->next_sibling("Sounds"))
        for (const rapidxml::xml_node<char>* sample = sounds->first_node("sample"); sample;
             sample = sample->next_sibling("sample")) {
            const std::string id = sample->first_attribute("id")->value();
            const std::string path = (content / sample->first_attribute("path")->value()).string();
            EXPECT_TRUE(manager->AddSoundResource(id, path, 0, 2, 1.0f, "", 0, 0.0f)) << id;
            ++samples;
        }
    EXPECT_GE(samples, 5);

    {
        Garden garden("Garden");
        ASSERT_GE(garden.soundCues.Count(), 5);
        garden.soundCues.PlayAll();
        int playing = 0;
        for (const SoundCue& cue : garden.soundCues.Cues())
            playing += cue.started;
        // The unbought fountain, the trade house and the building wait.
        EXPECT_EQ(playing, garden.soundCues.Count() - 3);
        // Ten seconds of the table, about a second of real time for the
        // writer to mix.
        for (int step = 0; step < 200; ++step) {
            garden.soundCues.Update(0.05f);
            manager->Update(0.05f);
            std::this_thread::sleep_for(std::chrono::milliseconds(6));
        }
        garden.soundCues.StopAll();
    }
    manager->Stop();
    manager->Shutdown();
    MM::CloseDevice();
    // Programs the other tests start take the null output again.
    unsetenv("ALSOFT_CONF");
    setenv("ALSOFT_DRIVERS", "null", 1);
    fs::current_path(previousFolder);
    appLog.Open(previousLog, false);

    const float peak = PeakOfWave(filestest::ReadText(wave));
    EXPECT_GT(peak, 0.01f);
    const std::string log = filestest::ReadText(logFile);
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    fs::remove_all(scratch);
}

} // namespace
