// Tutorial windows from outside: any bytes are read as "TutorialMatch3.xml";
// each step is then opened, placed at the four corners of the screen,
// updated, clicked and hidden, drawn, and the file is read again while a
// window is shown.
#include "base/GameInfo.h"
#include "match3/Match3Tutorial.h"

#include "../support/FuzzSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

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
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("tutorial_file");
    static fuzzsupport::SilentSounds silence;
    fuzzsupport::InFolder in(folder);
    if (fuzzsupport::WriteFile("TutorialMatch3.xml", data, size))
        UseTutorial();
    return 0;
}
