// Tutorial windows from outside: any bytes are read as "TutorialMatch3.xml";
// each step is then opened, placed at the four corners of the screen,
// updated, clicked and hidden, drawn, and the file is read again while a
// window is shown.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "match3/Match3Tutorial.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool WriteText(const char* name, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

class Silence : public GameSounds
{
public:
    Silence() { SetGameSounds(this); }
    int PlaySample(const std::string&, bool) override { return -1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

void UseTutorial()
{
    gameInfo.setHintsEnabled(true);
    gameInfo.ClearShowedHints();
    Match3Tutorial tutorial;
    tutorial.Load();
    std::vector<std::string> names;
    for (const auto& entry : tutorial.windows)
        names.push_back(entry.first);
    const IPoint corners[] = {{0, 0}, {1023, 0}, {0, 767}, {1023, 767}};
    for (const std::string& name : names) {
        if (!tutorial.StartTrainWindow(name))
            continue;
        for (const IPoint& corner : corners)
            tutorial.GetArrowPosition(corner);
        for (int i = 0; i < 20; ++i)
            tutorial.CheckTutorial(0.1f, 1.0f);
        tutorial.IsClickAllowed(IPoint(10, 10));
        tutorial.MouseMove(IPoint(12, 12));
        tutorial.MouseUp(IPoint(12, 12));
        tutorial.DrawStep();
        tutorial.AcceptMessage(Message("Hide"));
        for (int i = 0; i < 20 && tutorial.IsActive(); ++i)
            tutorial.CheckTutorial(0.1f, 1.0f);
    }
    Message swap("OnSwapChip");
    swap.getVariables().setBool("matchExist", false);
    tutorial.AcceptMessage(swap);
    tutorial.AcceptMessage(swap);
    tutorial.CheckTutorial(0.5f, 1.0f);
    tutorial.Load();
    tutorial.CheckTutorial(0.5f, 1.0f);
    tutorial.Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        const std::filesystem::path path = base + "/hm_fuzz_tutorial_file_" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    static Silence silence;
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    if (WriteText("TutorialMatch3.xml", data, size))
        UseTutorial();
    std::filesystem::current_path(started);
    return 0;
}
