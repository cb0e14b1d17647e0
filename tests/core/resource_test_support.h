#pragma once
// Shared helpers of the resource tests: a factory that records what the
// manager asks of it, a clock that records pauses, the log read back, and a
// working folder set to the resource test data.

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Log.h"
#include "app/ResourceFactory.h"
#include "core/ResourceHooks.h"
#include "render/Texture.h"
#include "render/UploadQueue.h"

namespace restest {

class RecordingClock : public Core::PausableClock
{
public:
    void Pause() override { ++pauses; paused = true; }
    void Resume() override { ++resumes; paused = false; }
    std::atomic<int> pauses{0};
    std::atomic<int> resumes{0};
    std::atomic<bool> paused{false};
};

// Records every call; never touches the render device. Also notices two
// factory calls running at once, and calls made while the clock runs.
class RecordingFactory : public ResourceFactory
{
public:
    explicit RecordingFactory(RecordingClock* clock = nullptr) : clock(clock) {}

    void BeginGroupUpload(const std::string& group) override { Record("begin " + group); }
    void EndGroupUpload() override { Record("end"); }
    void UploadTexture(Render::Texture* texture) override { Device("upload " + texture->name); }
    void ReleaseTexture(Render::Texture* texture) override { Device("release " + texture->name); }
    // Shader programs are counted apart from the recorded calls.
    void UploadShaderProgram(Render::ShaderProgram*) override { Touch(shaderUploads); }
    void ReleaseShaderProgram(Render::ShaderProgram*) override { Touch(shaderReleases); }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.clear();
    }
    int CountOf(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(mutex);
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    // Device work goes through the main thread's upload queue, as GL work does.
    bool viaUploadQueue = false;
    std::atomic<bool> overlapped{false};
    std::atomic<int> unpausedCalls{0};
    std::atomic<int> shaderUploads{0};
    std::atomic<int> shaderReleases{0};

private:
    void Device(const std::string& call)
    {
        if (viaUploadQueue)
            Render::UploadQueue::Instance().Run([this, call] { Record(call); });
        else
            Record(call);
    }

    void Touch(std::atomic<int>& counter)
    {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        ++counter;
        inside.fetch_sub(1);
    }

    void Record(const std::string& call)
    {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        if (clock && !clock->paused)
            ++unpausedCalls;
        {
            std::lock_guard<std::mutex> guard(mutex);
            calls.push_back(call);
        }
        inside.fetch_sub(1);
    }

    RecordingClock* clock;
    std::atomic<int> inside{0};
    std::mutex mutex;
    std::vector<std::string> calls;
};

// Installs the factory and the clock for one test and counts loading steps.
class Hooks
{
public:
    Hooks()
    {
        SetResourceFactory(&factory);
        Core::SetUploadClock(&clock);
        Core::SetLoadStepHandler([this] { ++steps; });
    }
    ~Hooks()
    {
        SetResourceFactory(nullptr);
        Core::SetUploadClock(nullptr);
        Core::SetLoadStepHandler(nullptr);
    }
    RecordingClock clock;
    RecordingFactory factory{&clock};
    std::atomic<int> steps{0};
};

// Runs a test inside the resource test data folder and with a fresh log.
class DataFolder
{
public:
    DataFolder()
    {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer))
            previous = buffer;
        // One log per test process: CTest runs the tests in parallel.
        logPath = std::string(HM_BINARY_DIR) + "/resource_test_log_" + std::to_string(getpid()) + ".htm";
        appLog.Open(logPath, true);
        if (chdir(HM_TEST_DATA "/resources") != 0)
            ADD_FAILURE() << "no resource test data";
    }
    ~DataFolder()
    {
        if (!previous.empty() && chdir(previous.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << previous;
    }
    std::string Log() const
    {
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static int Occurrences(const std::string& text, const std::string& piece)
    {
        int n = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }

    std::string previous;
    std::string logPath;
};

} // namespace restest
