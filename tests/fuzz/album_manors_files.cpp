// The album load screen's and the manors panel's settings from outside: the
// input is the album's objects file, then a zero byte, then the panel's
// settings. The album picks a photo twenty times, takes every developer key
// and transition message and is updated and drawn; the panel is built over
// 0 to 12 ranches with the ids "7", "x" and "../a" for the players "..",
// "a/b" and "\", driven by the mouse, its messages and keys, and takes
// screenshots of a small scene. Nothing may be written outside the
// screenshot folder of the user folder.
#include "frontend/LoadScreenAlbumWidget.h"
#include "frontend/MyManorsPanel.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "base/GameInfo.h"
#include "core/Message.h"
#include "gui/GuiServices.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Scene : public GUI::Widget
{
public:
    Scene() : GUI::Widget("Garden") {}
    void Draw() override
    {
        GUI::services().PushColor(Color(40, 200, 60, 255));
        GUI::services().DrawTextureRect(nullptr, 0.0f, 0.0f, 1024.0f, 768.0f, 0.0f, 1.0f, 0.0f, 1.0f);
        GUI::services().PopColor();
    }
};

struct World {
    World()
    {
        for (const char* name : {"a", "LSA_Fon", "MyManorsPanel_EmptySlot", "MyManorsPanel_StandartScreenShot",
                                 "MyManorsLock"})
            shelf.Add(name, controlstest::MakePicture(40, 30, [](int x, int) {
                          return x < 10 ? Color(0, 0, 0, 0) : Color(200, 100, 0);
                      }));
        root = fuzzsupport::OwnFolder("album_manors");
        userFolder = (root / "user").string() + "/";
        gameInfo.AddNewPlayer("Fuzz");
        gameInfo.setActivePlayer("Fuzz");
    }
    fuzzsupport::OffscreenScreen display{"album and manors fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    fs::path root;
};

void Draw(GUI::Widget& widget)
{
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    widget.Draw();
    renderDevice.EndScene();
}

void DriveAlbum(const std::string& text)
{
    LoadScreenAlbumWidget album("LoadScreenAlbum", nullptr);
    album.LoadText(text, "fuzz album");
    const char* transitions[] = {"FromRanchToMatch3", "FromRanchToISpy", "LoadPlayersScreen", ""};
    for (int i = 0; i < 20; ++i) {
        if (i % 4 == 1)
            gameInfo.setLocalString("LastBuying", i % 8 == 1 ? "Beds" : "a");
        album.AcceptMessage(Message("OnPushLayer", transitions[i % 4]));
        album.AcceptMessage(Message("OnBeginUpload"));
        album.Update(0.05f);
        if (i % 3 == 0)
            album.AcceptMessage(Message("OnEndUpload"));
        album.Update(i % 5 == 0 ? 2.0f : 0.02f);
        if (i % 4 == 0)
            Draw(album);
    }
    gameInfo.setGlobalBool("DevMode", true);
    for (int key : {43, 45, 110, 78, -33, -34, 0, 114})
        for (int k = 0; k < 3; ++k) {
            album.AcceptMessage(Message("KeyPress", std::to_string(key)));
            album.Update(0.1f);
        }
    Draw(album);
    gameInfo.setGlobalBool("DevMode", false);
    if (album.Current() < 0 || (!album.Photos().empty() && album.Current() >= int(album.Photos().size())))
        std::abort();
    const AlbumProgress& bar = album.Progress();
    if (!(bar.fraction >= 0.0f && bar.fraction <= 1.0f) || bar.total < 1)
        std::abort();
}

void DrivePanel(const std::string& text, Scene& scene)
{
    static const char* const players[] = {"..", "a/b", "\\"};
    static const char* const ids[] = {"7", "x", "../a"};
    for (int n = 0; n <= 12; n += 3) {
        // Each player and each odd id takes its turn as the active one.
        const std::string player = players[(n / 3) % 3];
        gameInfo.setLocalString("ActivePlayer", player);
        gameInfo.GetActivePlayer().ranches.clear();
        for (int i = 0; i < n; ++i)
            gameInfo.AddRanch(i % 4 == 3 ? ids[i % 3] : std::to_string(i));
        gameInfo.SetActiveRanch(n == 0 ? "" : ids[(n / 3) % 3]);
        gameInfo.setLocalBool("EndOfGameShowed", n % 2 == 0);

        MyManorsPanel panel("MyManors", nullptr);
        std::vector<char> bytes(text.begin(), text.end());
        panel.InitPanelText(bytes, "fuzz settings");
        for (int i = 0; i < 24; ++i) {
            const IPoint at(40 + (i * 97) % 980, 100 + (i * 61) % 600);
            panel.MouseMove(at);
            panel.MouseDown(at);
            panel.Update(0.05f);
            panel.MouseUp(at);
        }
        Message start("StartRanch", "7");
        start.getVariables().setInt("Width", 64 * (n % 5) - 1);
        start.getVariables().setInt("Height", 48);
        panel.AcceptMessage(start);
        panel.SetScreenshotSize(32 + n, 24);
        panel.SaveScreenshot(scene);
        gameInfo.setGlobalBool("DevMode", true);
        for (const char* key : {"114", "101", "119", "x"})
            panel.AcceptMessage(Message("KeyPress", key));
        gameInfo.setGlobalBool("DevMode", false);
        panel.AcceptMessage(Message("InitPanel"));
        Draw(panel);
    }
}

// Every file below the user folder lies in its screenshot folder.
void CheckFiles(const fs::path& user)
{
    std::error_code error;
    if (!fs::exists(user, error))
        return;
    const fs::path shots = user / "ScreenShots";
    for (fs::recursive_directory_iterator it(user, error), end; it != end; it.increment(error)) {
        if (error)
            break;
        const fs::path p = it->path();
        const std::string text = p.string();
        if (text.compare(0, shots.string().size(), shots.string()) != 0 || text.find("/../") != std::string::npos)
            std::abort();
    }
    fs::remove_all(user, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    static Scene scene;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    DriveAlbum(input.substr(0, zero));
    DrivePanel(zero == std::string::npos ? std::string() : input.substr(zero + 1), scene);
    Core::messageManager.ClearAll();
    CheckFiles(world.root / "user");
    // Nothing may land beside the user folder either.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(world.root, error))
        if (entry.path().filename() != "user")
            std::abort();
    return 0;
}
