// Dialogues from outside: the bytes up to the first zero byte are read as a
// dialogue file, the next part as "TrainPeople.xml" and the rest as the
// element of a "DialogWindow" that two layers ("A" and "B") hold. Every
// dialogue of the file and an unknown one are started, updated, clicked,
// moved over, keyed and drawn until they end; the layers are then read
// again while a dialogue runs.
#include "base/GameSounds.h"
#include "people/DialogController.h"
#include "people/DialogWindow.h"

#include "core/Message.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool WriteText(const char* name, const std::string& bytes)
{
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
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

// Layers "A" and "B" with a window from the element (none when it does not
// parse), replacing earlier ones.
void MakeLayers(const std::string& element)
{
    Core::GUIManager& manager = Core::guiManager();
    for (const char* name : {"A", "B"}) {
        if (manager.HasLayer(name))
            manager.getLayer(name)->RemoveWidgetsNamed("DialogWindow");
        else
            manager.AddLayer(new Layer(name));
        TiXmlDocument doc;
        if (Xml::CheckNesting(element.c_str(), element.size(), "DialogWindow"))
            doc.Parse(element.c_str());
        if (TiXmlElement* root = doc.RootElement()) {
            root->SetAttribute("name", "DialogWindow");
            manager.getLayer(name)->AddWidget(CreateDialogWindow(root));
        }
    }
}

void Run(DialogController& dialogs, const std::string& name, const std::string& element)
{
    dialogs.StartDialog(name, std::string(), 100);
    for (int frame = 0; frame < 400 && dialogs.IsActive(); ++frame) {
        dialogs.Update(1.0f / 30.0f);
        dialogs.MouseMove(IPoint(frame * 7 % 1024, frame * 13 % 768));
        if (frame % 40 == 39)
            dialogs.MouseDown(IPoint(500, 400));
        if (frame % 50 == 10)
            for (GUI::Widget* window : dialogs.Active() ? dialogs.Active()->Windows() : std::vector<GUI::Widget*>())
                window->AcceptMessage(Message("KeyPress", frame % 100 == 10 ? "-13" : "-32"));
        if (frame == 100)
            MakeLayers(element); // a layer read again while its window speaks
        dialogs.Draw();
    }
    dialogs.CloseDialog();
    for (int frame = 0; frame < 40 && dialogs.IsActive(); ++frame)
        dialogs.Update(0.05f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        const std::filesystem::path path = base + "/hm_fuzz_dialog_files_" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    static Silence silence;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t first = bytes.find('\0');
    const std::size_t second = first == std::string::npos ? std::string::npos : bytes.find('\0', first + 1);
    const std::string dialogFile = bytes.substr(0, first);
    const std::string faces = first == std::string::npos ? std::string() : bytes.substr(first + 1, second - first - 1);
    const std::string element = second == std::string::npos ? std::string() : bytes.substr(second + 1);

    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    if (WriteText("dialogs.xml", dialogFile) && WriteText("TrainPeople.xml", faces)) {
        MakeLayers(element);
        DialogController dialogs;
        dialogs.LoadDialogs(nullptr, "dialogs.xml");
        std::vector<std::string> names = dialogs.dialogNames;
        names.push_back("Unknown");
        for (const std::string& name : names)
            Run(dialogs, name, element);
        dialogs.StartNextDialog();
        Run(dialogs, dialogs.activeName, element);
        Core::guiManager().DeleteAllLayers();
    }
    std::filesystem::current_path(started);
    return 0;
}
