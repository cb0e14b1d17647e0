// Resource manager: groups and their counts, single resources, lookups,
// registration rules, the frame-time pause and use from two threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "app/ResourceManager.h"
#include "core/LoaderGate.h"
#include "render/Texture.h"
#include "resource_test_support.h"

using Core::ResourceManagerImpl;
using restest::DataFolder;
using restest::Hooks;

namespace {

// Two textures in "Shop", one in "Menu"; no group uploaded yet.
void RegisterShop(ResourceManagerImpl& rm)
{
    rm.LoadTexture("shelf", "Shop", "button.png", false);
    rm.LoadTexture("till", "Shop", "logo.png", false);
    rm.LoadTexture("title", "Menu", "logo.png", false);
}

bool Uploaded(ResourceManagerImpl& rm, const std::string& id)
{
    return rm.textures.Find(id)->uploaded;
}

// A data folder, the recording hooks and a manager with the shop registered.
class ResMgrGroups : public ::testing::Test {
protected:
    ResMgrGroups() { RegisterShop(rm); }

    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
};

} // namespace

TEST_F(ResMgrGroups, AutomaticRequestsAreCounted)
{
    EXPECT_TRUE(hooks.factory.Calls().empty()) << "registration into a group that is not uploaded uploads nothing";

    rm.AutoUploadGroup("Shop");
    rm.AutoUploadGroup("Shop");
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"begin Shop", "upload shelf", "upload till", "end",
                                                               "begin Shop", "end"}));
    EXPECT_EQ(rm.textures.Count("Shop"), 2);
    EXPECT_EQ(rm.shaders.Count("Shop"), 2);
    EXPECT_FALSE(Uploaded(rm, "title"));

    // An explicit upload of a group in automatic use uploads nothing more and
    // keeps the count; an explicit release always releases and sets 0.
    hooks.factory.Clear();
    rm.UploadGroup("Shop");
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"begin Shop", "end"}));
    EXPECT_EQ(rm.textures.Count("Shop"), 2);
    rm.ReleaseGroup("Shop");
    EXPECT_EQ(hooks.factory.CountOf("release shelf"), 1);
    EXPECT_EQ(hooks.factory.CountOf("release till"), 1);
    EXPECT_EQ(rm.textures.Count("Shop"), 0);
    EXPECT_EQ(rm.volumeTextures.Count("Shop"), 0);
    EXPECT_FALSE(Uploaded(rm, "shelf"));

    // Two automatic uploads need two automatic releases.
    rm.AutoUploadGroup("Shop");
    rm.AutoUploadGroup("Shop");
    hooks.factory.Clear();
    rm.AutoReleaseGroup("Shop");
    EXPECT_TRUE(hooks.factory.Calls().empty());
    EXPECT_TRUE(Uploaded(rm, "shelf"));
    EXPECT_EQ(rm.textures.Count("Shop"), 1);
    rm.AutoReleaseGroup("Shop");
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"release shelf", "release till"}));
    EXPECT_EQ(rm.textures.Count("Shop"), 0);

    const std::string log = folder.Log();
    EXPECT_EQ(DataFolder::Occurrences(log, "Automatic upload group: Shop"), 2);
    EXPECT_EQ(DataFolder::Occurrences(log, "Automatic release group: Shop"), 1);
    EXPECT_EQ(DataFolder::Occurrences(log, "Upload group: Shop"), 1);
    EXPECT_EQ(DataFolder::Occurrences(log, "Release group: Shop"), 1);
}

TEST_F(ResMgrGroups, ExplicitUploadThenOneAutomaticReleaseReleases)
{
    rm.UploadGroup("Shop");
    EXPECT_EQ(rm.textures.Count("Shop"), 1);
    EXPECT_TRUE(Uploaded(rm, "till"));

    // A registration into an uploaded group is uploaded at once.
    hooks.factory.Clear();
    rm.LoadTexture("sign", "Shop", "loose.png", false);
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"upload sign"}));

    rm.AutoReleaseGroup("Shop");
    EXPECT_FALSE(Uploaded(rm, "till"));
    EXPECT_FALSE(Uploaded(rm, "sign"));
    EXPECT_EQ(rm.textures.Count("Shop"), 0);
}

TEST_F(ResMgrGroups, GroupWithoutEntriesOnlyCountsAndLogs)
{
    rm.UploadGroup("Shop");
    hooks.factory.Clear();

    rm.UploadGroup("Shop"); // everything uploaded already
    rm.UploadGroup("Nobody");
    rm.ReleaseGroup("Nobody");
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"begin Shop", "end", "begin Nobody", "end"}));
    const std::string log = folder.Log();
    EXPECT_EQ(DataFolder::Occurrences(log, "Upload group: Shop"), 2);
    EXPECT_EQ(DataFolder::Occurrences(log, "Upload group: Nobody"), 1);
    EXPECT_EQ(DataFolder::Occurrences(log, "Release group: Nobody"), 1);
}

TEST_F(ResMgrGroups, SingleResourcesLeaveCountsAlone)
{

    rm.UploadResource("till");
    rm.UploadResource("till");
    rm.UploadResource("nothing-of-that-name");
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"upload till"}));
    EXPECT_EQ(rm.textures.Count("Shop"), 0);

    rm.ReleaseResource("till");
    rm.ReleaseResource("till");
    rm.ReleaseResource("shelf"); // never uploaded
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"upload till", "release till"}));
}

TEST_F(ResMgrGroups, UploadAndReleaseTimeIsHeldOutOfTheFrameTime)
{

    rm.UploadGroup("Shop");
    rm.ReleaseGroup("Shop");
    rm.AutoUploadGroup("Menu");
    rm.AutoReleaseGroup("Menu");
    rm.UploadResource("shelf");
    rm.ReleaseResource("shelf");
    EXPECT_EQ(hooks.factory.unpausedCalls, 0) << "a factory call ran while the frame timer counted";
    EXPECT_EQ(hooks.clock.pauses, 6);
    EXPECT_EQ(hooks.clock.resumes, 6);
    EXPECT_FALSE(hooks.clock.paused);
}

TEST(ResMgrPause, NestedPausesReachTheClockOnce)
{
    restest::RecordingClock clock;
    Core::SetUploadClock(&clock);
    {
        Core::UploadTimePause outer;
        Core::UploadTimePause inner;
        std::thread other([] {
            // The upload queue drains on the main thread while a loader's
            // pause is held: one pause of the timer in all.
            Core::PauseUploadTime();
            Core::ResumeUploadTime();
        });
        other.join();
        EXPECT_TRUE(clock.paused);
    }
    Core::ResumeUploadTime(); // unmatched: ignored
    Core::SetUploadClock(nullptr);
    EXPECT_EQ(clock.pauses, 1);
    EXPECT_EQ(clock.resumes, 1);
    Core::UploadTimePause withoutClock; // nothing installed: nothing happens
}

TEST(ResMgrRegister, FirstRegistrationOfAnIdStays)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    rm.LoadTexture("door", "Shop", "button.png", false);
    Render::Texture* first = rm.GetTexture("door");
    rm.UploadGroup("Shop");

    // The same id again, in another group and from another file: the entry
    // stays as it was, and the lookup still hands out the first texture.
    rm.LoadTexture("door", "Menu", "logo.png", true);
    rm.LoadTexture("door", "Shop", "logo.png", true);
    ASSERT_EQ(rm.textures.entries.size(), 1u);
    const Core::ResourceEntry<Render::Texture>& entry = rm.textures.entries.at("door");
    EXPECT_EQ(entry.resource, first);
    EXPECT_EQ(entry.path, "button.png");
    EXPECT_EQ(entry.group, "Shop");
    EXPECT_EQ(first->path, "button.png");
    EXPECT_EQ(rm.GetTexture("door"), first);
    EXPECT_EQ(hooks.factory.CountOf("upload door"), 1);

    Render::Texture* stray = new Render::Texture();
    EXPECT_FALSE(rm.textures.Register("door", stray, "x", "y"));
    delete stray; // the table did not take it
}

TEST(ResMgrLookup, IdsAndMissingIds)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    rm.LoadTexture("door", "Shop", "button.png", false);
    Render::Texture* door = rm.textures.Find("door")->resource;
    door->SetFilter(0);

    EXPECT_EQ(rm.GetTexture("#door"), door);
    EXPECT_EQ(door->filter, 0);
    EXPECT_EQ(rm.GetTexture("door", true), door);
    EXPECT_EQ(door->filter, 1);

    EXPECT_EQ(rm.GetTexture("#window"), nullptr);
    EXPECT_EQ(rm.GetShader("glow"), nullptr);
    const std::string log = folder.Log();
    EXPECT_NE(log.find("Resource not found. id=window"), std::string::npos);
    EXPECT_NE(log.find("Resource not found. id=glow"), std::string::npos);
    EXPECT_EQ(log.find("id=#window"), std::string::npos);
    EXPECT_TRUE(hooks.factory.Calls().empty()) << "lookups by id do not upload";
}

TEST(ResMgrLookup, ReleaseAllReleasesAndForgetsTheTextures)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    RegisterShop(rm);
    rm.UploadGroup("Shop");
    hooks.factory.Clear();

    rm.ReleaseAll();
    EXPECT_EQ(hooks.factory.Calls(), (std::vector<std::string>{"release shelf", "release till"}));
    EXPECT_TRUE(rm.textures.entries.empty());
    EXPECT_EQ(rm.GetTexture("#shelf"), nullptr);
}

TEST(ResMgrThreads, LoaderAndMainThreadAtOnce)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    const int rounds = 600;

    // Descriptions of shader programs, ten new ones in each, alternately in
    // the two groups; the loader reads one every few rounds.
    char pattern[] = "/tmp/hm_res_threads_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    const int shaderFiles = rounds / 5;
    for (int f = 0; f < shaderFiles; ++f) {
        std::ofstream out(scratch + "/shaders" + std::to_string(f) + ".xml");
        out << "<Resources><Shaders group=\"" << ((f % 2) ? "Shop" : "Menu") << "\">";
        for (int k = 0; k < 10; ++k)
            out << "<shader id=\"fx" << f << "_" << k << "\"/>";
        out << "</Shaders></Resources>";
    }

    // The loader registers textures and shader programs and uploads groups
    // while the main thread shows and hides layers on the same groups and
    // looks textures up.
    std::thread loader([&] {
        for (int i = 0; i < rounds; ++i) {
            const std::string group = (i % 2) ? "Shop" : "Menu";
            if (i % 5 == 0)
                rm.LoadResourceFile(scratch + "/shaders" + std::to_string(i / 5) + ".xml");
            rm.LoadTexture("tex" + std::to_string(i), group, "button.png", false);
            rm.UploadGroup(group);
            rm.UploadResource("tex" + std::to_string(i / 2));
            if (i % 7 == 0)
                rm.ReleaseGroup(group);
        }
    });
    for (int i = 0; i < rounds; ++i) {
        rm.AutoUploadGroup("Shop");
        rm.AutoUploadGroup("Menu");
        rm.GetTexture("#tex0");
        rm.AutoReleaseGroup("Menu");
        rm.ReleaseResource("tex" + std::to_string(i));
        rm.AutoReleaseGroup("Shop");
    }
    loader.join();

    EXPECT_FALSE(hooks.factory.overlapped) << "two factory calls ran at once";
    EXPECT_EQ(rm.textures.entries.size(), size_t(rounds));
    EXPECT_EQ(rm.shaders.entries.size(), size_t(shaderFiles * 10));
    int uploadedShaders = 0;
    for (auto& item : rm.shaders.entries)
        uploadedShaders += item.second.uploaded;
    EXPECT_EQ(hooks.factory.shaderUploads - hooks.factory.shaderReleases, uploadedShaders);
    for (int f = 0; f < shaderFiles; ++f)
        std::remove((scratch + "/shaders" + std::to_string(f) + ".xml").c_str());
    rmdir(scratch.c_str());
    // Every upload was matched by at most one release, entry by entry.
    for (auto& item : rm.textures.entries) {
        const int uploads = hooks.factory.CountOf("upload " + item.first);
        const int releases = hooks.factory.CountOf("release " + item.first);
        EXPECT_EQ(uploads - releases, item.second.uploaded ? 1 : 0) << item.first;
    }
    EXPECT_EQ(hooks.clock.pauses, hooks.clock.resumes);
    EXPECT_FALSE(hooks.clock.paused);
}

// True when the thread of this process is blocked in a futex wait on the
// word (the first word of a mutex is the one its waiters sleep on).
bool WaitsOnFutex(pid_t thread, const void* word)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    std::string first;
    if (!(in >> number >> first)) // "running", or the thread is gone
        return false;
    return number == SYS_futex && std::strtoull(first.c_str(), nullptr, 16) == reinterpret_cast<uintptr_t>(word);
}

TEST(ResMgrThreads, ShaderSectionWaitsForTheManagersLock)
{
    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl rm;
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    ASSERT_TRUE(std::ifstream("/proc/self/task/" + std::to_string(self) + "/syscall").good())
        << "this test needs /proc/self/task/*/syscall";
    // While the main thread holds the lock, a loader reading shader programs
    // comes to wait for it having registered none of them; both are there
    // once the lock is free. No clock: the loader is seen asleep on the lock
    // (or done, which is the fault).
    std::atomic<pid_t> loaderThread{0};
    std::atomic<bool> loaderDone{false};
    std::thread loader;
    {
        std::lock_guard<Core::ResourceLock> hold(rm.lock);
        loader = std::thread([&] {
            loaderThread = static_cast<pid_t>(syscall(SYS_gettid));
            rm.LoadResourceFile("resources_shaders.xml");
            loaderDone = true;
        });
        while (!loaderDone && !(loaderThread != 0 && WaitsOnFutex(loaderThread, &rm.lock)))
            std::this_thread::yield();
        EXPECT_FALSE(loaderDone) << "the loader never waited for the lock";
        EXPECT_TRUE(rm.shaders.entries.empty()) << "shader programs registered without the lock";
        EXPECT_EQ(hooks.steps, 0);
    }
    loader.join();
    EXPECT_EQ(rm.shaders.entries.size(), 2u);
    EXPECT_EQ(hooks.steps, 2);
}

TEST(ResMgrThreads, MainThreadRunsQueuedUploadsWhileWaitingForTheLock)
{
    DataFolder folder;
    Hooks hooks;
    hooks.factory.viaUploadQueue = true;
    ResourceManagerImpl rm;
    const int textures = 40, rounds = 15;
    for (int i = 0; i < textures; ++i)
        rm.LoadTexture("t" + std::to_string(i), "Shop", "button.png", false);

    // A hang here is the failure: the loader holds the lock while it waits
    // for the main thread to run its uploads.
    std::mutex watchMutex;
    std::condition_variable watchSignal;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(watchMutex);
        if (!watchSignal.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) {
            std::fprintf(stderr, "resource lock and upload queue wait for each other\n");
            std::abort();
        }
    });

    std::atomic<bool> loaderDone{false};
    std::thread loader([&] {
        for (int r = 0; r < rounds; ++r) {
            rm.UploadGroup("Shop");
            rm.ReleaseGroup("Shop");
        }
        loaderDone = true;
    });
    // The main thread keeps using the manager, as the screen and its layers do.
    while (!loaderDone) {
        rm.AutoUploadGroup("Menu");
        rm.GetTexture("#t0");
        rm.AutoReleaseGroup("Menu");
    }
    loader.join();
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        finished = true;
    }
    watchSignal.notify_all();
    watchdog.join();

    EXPECT_EQ(hooks.factory.CountOf("upload t7"), rounds);
    EXPECT_EQ(hooks.factory.CountOf("release t7"), rounds);
    EXPECT_FALSE(hooks.factory.overlapped);
    EXPECT_EQ(Render::UploadQueue::Instance().Pending(), 0u);
}

namespace {

// Records uploads, releases and the frame; the first upload lasts until a
// frame waits for its turn and the loader's slice of work is over.
class SteppingFactory : public ResourceFactory
{
public:
    void UploadTexture(Render::Texture* texture) override
    {
        if (Calls().empty()) {
            while (!Core::LoaderGate::FrameWaiting())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Record("upload " + texture->name);
    }
    void ReleaseTexture(Render::Texture* texture) override { Record("release " + texture->name); }
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back(call);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }

private:
    std::mutex mutex;
    std::vector<std::string> calls;
};

void RegisterRanch(ResourceManagerImpl& rm)
{
    for (int i = 0; i < 3; ++i)
        rm.LoadTexture("t" + std::to_string(i), "Ranch", "button.png", false);
}

} // namespace

// The loader's script uploads a group, or reads a description whose entries
// upload as they are registered; a frame runs between two entries and may
// change the group meanwhile. Each step takes the group as it stands: an
// entry that joined it is uploaded as well, a release ends the upload, and
// the group counts as uploaded only when every entry is.
TEST(ResMgrThreads, AFrameRunsBetweenTheEntriesTheLoadersScriptUploads)
{
    DataFolder folder;
    Hooks hooks;
    // A description whose three textures upload as they are registered.
    char pattern[] = "/tmp/hm_res_steps_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string description = std::string(pattern) + "/ranch.xml";
    std::ofstream(description) << "<Resources><Textures group=\"Ranch\">"
                                  "<texture id=\"t0\" path=\"button.png\"/><texture id=\"t1\" path=\"button.png\"/>"
                                  "<texture id=\"t2\" path=\"button.png\"/></Textures></Resources>";
    using Action = std::function<void(ResourceManagerImpl&)>;
    const Action nothing = [](ResourceManagerImpl&) {};
    const Action uploadGroup = [](ResourceManagerImpl& rm) { rm.UploadGroup("Ranch"); };
    struct Case
    {
        const char* what;
        Action registerFirst, load, frame;
        std::vector<std::string> calls;
        std::vector<std::string> uploaded;
        int count;
        const char* logLine;
    };
    const Case cases[] = {
        {"a group the script uploads", RegisterRanch, uploadGroup, nothing,
         {"upload t0", "frame", "upload t1", "upload t2"}, {"t0", "t1", "t2"}, 1, "Upload group: Ranch<"},
        {"a description the script reads", nothing,
         [&description](ResourceManagerImpl& rm) { rm.LoadResourceFile(description); }, nothing,
         {"upload t0", "frame", "upload t1", "upload t2"}, {"t0", "t1", "t2"}, 0, nullptr},
        {"a group a frame releases meanwhile", RegisterRanch, uploadGroup,
         [](ResourceManagerImpl& rm) { rm.ReleaseGroup("Ranch"); }, {"upload t0", "frame", "release t0"}, {}, 0,
         "Upload group: Ranch stopped: the group was released meanwhile"},
        {"a group a frame adds to meanwhile", RegisterRanch, uploadGroup,
         [](ResourceManagerImpl& rm) { rm.LoadTexture("t3", "Ranch", "button.png", false); },
         {"upload t0", "frame", "upload t1", "upload t2", "upload t3"}, {"t0", "t1", "t2", "t3"}, 1,
         "Upload group: Ranch<"},
    };
    for (const Case& c : cases) {
        SteppingFactory factory;
        SetResourceFactory(&factory);
        const int linesBefore = c.logLine ? DataFolder::Occurrences(folder.Log(), c.logLine) : 0;
        {
            ResourceManagerImpl rm;
            c.registerFirst(rm);
            std::atomic<bool> started{false};
            std::thread loader([&] {
                Core::LoaderWork work;
                started = true;
                Core::LoadCall call;
                c.load(rm);
            });
            while (!started)
                std::this_thread::yield();
            {
                Core::MainTurn turn;
                factory.Record("frame");
                c.frame(rm);
            }
            loader.join();
            SetResourceFactory(&hooks.factory);

            EXPECT_EQ(factory.Calls(), c.calls) << c.what;
            for (const auto& entry : rm.textures.entries) {
                const bool expected =
                    std::find(c.uploaded.begin(), c.uploaded.end(), entry.first) != c.uploaded.end();
                EXPECT_EQ(entry.second.uploaded, expected) << c.what << ": " << entry.first;
            }
            EXPECT_EQ(rm.textures.Count("Ranch"), c.count) << c.what;
        }
        if (c.logLine)
            EXPECT_EQ(DataFolder::Occurrences(folder.Log(), c.logLine), linesBefore + 1) << c.what;
    }
    EXPECT_EQ(hooks.clock.pauses, hooks.clock.resumes);
    std::remove(description.c_str());
    rmdir(pattern);
}
