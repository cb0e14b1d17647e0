// Level files from outside, as the level editor meets them: any bytes are
// "match3Levels.xml" in a folder of their own; the editor opens each level
// (and -1 and one past the end), runs every tool and its erase across the
// grid and its edges, saves, deletes, and a second editor reads the written
// file again.
#include "match3/LevelEditor.h"
#include "match3/Match3Field.h"

#include "gui/EditBox.h"
#include "gui/GuiServices.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// False means the file could not be opened, and the caller then skips the editor. Empty input
// still leaves an empty file to read.
bool WriteBytes(const char* name, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// The right button as the erase needs it.
class Buttons : public GUI::Services
{
public:
    bool IsRightButtonDown() override { return right; }
    bool right = false;
};

// Bounds the time of one run: a file with ten levels has only -1, 0, 1 and 2 opened, while one
// with a single level has -1, 0 and 1.
const int kMostLevels = 3;

void RunTools(LevelEditor& editor, Buttons& buttons)
{
    for (int button = 5; button < LevelEditor::kButtons; ++button) {
        if (button == 12)
            continue;
        editor.ChooseToolButton(button);
        for (int pass = 0; pass < 2; ++pass) {
            buttons.right = pass == 1;
            // Starting at -1 and including the height itself adds a ring of cells just outside the
            // grid.
            for (int row = -1; row <= editor.gridHeight; ++row)
                for (int column = -1; column <= editor.gridWidth; ++column) {
                    // Centre of a 40-pixel cell in a grid centred on (500, 400). With a width of
                    // 9, column 0 gives 500 + 40 * (0 - 4) + 20 = 360.
                    const IPoint p(500 + 40 * (column - editor.gridWidth / 2) + 20,
                                   400 + 40 * (row - editor.gridHeight / 2) + 20);
                    editor.MouseDown(p);
                    // Drags one cell to the right, then releases back in the pressed cell.
                    editor.MouseMove(IPoint(p.x + 40, p.y));
                    editor.MouseUp(p);
                }
        }
        // Keeps the erase button from staying down while the level is saved.
        buttons.right = false;
    }
}

// The services stay set until both editors are destroyed at the end of their blocks, and only then
// are reset to null.
void UseEditor()
{
    static Buttons buttons;
    GUI::SetServices(&buttons);
    {
        TiXmlElement element("Editor");
        TiXmlElement position("position");
        // The same centre that RunTools counts its cells from; change both together.
        position.SetAttribute("x", 500);
        position.SetAttribute("y", 400);
        element.InsertEndChild(position);
        LevelEditor editor("Editor", &element);
        editor.SetDisabled(false);
        // Read once, so levels added by saving do not lengthen the loop.
        const int count = static_cast<int>(editor.GetLevels().size());
        for (int number = -1; number <= count && number < kMostLevels; ++number) {
            editor.OpenLevel(number);
            RunTools(editor, buttons);
            editor.GetEditBox().AcceptMessage(Message("Set", "fuzz " + std::to_string(number)));
            editor.SaveLevel();
        }
        editor.OpenList(1);
        editor.MouseWheel(-3);
        editor.MouseDown(IPoint(10, 600));
        editor.DeleteLevel();
        editor.MouseWheel(5);
    }
    {
        // Reads what the first editor wrote, this time without a position element.
        LevelEditor again("Editor", nullptr);
        again.SetDisabled(false);
        if (!again.GetLevels().empty())
            again.OpenLevel(static_cast<int>(again.GetLevels().size()) - 1);
    }
    GUI::SetServices(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once per process; the process id in the name keeps parallel fuzzers out of each other's
    // files.
    static const std::filesystem::path folder = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        const std::filesystem::path path = base + "/hm_fuzz_level_editor_" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    // Must match the step of 40 in RunTools, or its clicks miss the cells they aim at.
    Match3Field::SetCellSize(40, 40);
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // A backup left by an earlier input must not influence this one.
    std::filesystem::remove("match3Levels.xml.bak");
    if (WriteBytes("match3Levels.xml", data, size))
        UseEditor();
    std::filesystem::current_path(started);
    return 0;
}
