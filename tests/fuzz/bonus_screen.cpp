// The bonus-levels screen from outside: the input is a settings file, then
// a zero byte, then the element of a guide window (slider and clipped quest
// area). The screen reads the settings and is driven through every message
// with level numbers from -1 to 40 and "x", level times from -5 to 1e6,
// star questions with odd times, updates, mouse moves, presses, releases
// and drawing on an offscreen display; the guide window is scrolled by its
// slider, its buttons and the wheel. Pictures "a" and "b" stand for any
// named picture.
#include "frontend/BonusItems.h"
#include "frontend/BonusWidget.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "base/GameInfo.h"
#include "core/Message.h"
#include "render/RenderDevice.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct World {
    World()
    {
        for (const char* name : {"a", "BonusTableOpen", "BonusTableClose", "TrophyBackButtonNormal"})
            shelf.Add(name, controlstest::Solid(40, 30, Color(200, 100, 0)));
        for (const char* name : {"b", "BonusStar", "cloud"})
            shelf.Add(name, controlstest::MakePicture(16, 16, [](int x, int) {
                          return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                      }));
        gameInfo.AddNewPlayer("Fuzz");
        gameInfo.setActivePlayer("Fuzz");
    }
    fuzzsupport::OffscreenScreen display{"bonus screen fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
};

void Draw(GUI::Widget& screen, BonusItem* guide)
{
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    screen.Draw();
    if (guide)
        guide->Draw();
    renderDevice.EndScene();
}

void Frames(BonusWidget& screen, BonusItem* guide, int count, float dt)
{
    for (int i = 0; i < count; ++i) {
        const IPoint at(100 + (i * 37) % 800, 100 + (i * 53) % 600);
        screen.MouseMove(at);
        if (guide)
            guide->MouseMove(at);
        if (i % 7 == 3) {
            screen.MouseDown(at);
            if (guide)
                guide->MouseDown(at);
        }
        if (i % 7 == 5) {
            screen.MouseUp(at);
            if (guide)
                guide->MouseUp(at);
        }
        if (guide && i % 5 == 0)
            guide->MouseWheel(i % 10 == 0 ? 1 : -1);
        screen.Update(dt);
        if (guide)
            guide->Update(dt);
        if (i % 10 == 0)
            Draw(screen, guide);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string settings = input.substr(0, zero);
    const std::string guideText = zero == std::string::npos ? std::string() : input.substr(zero + 1);

    gameInfo.GetBonusLevels().clear();
    gameInfo.setLocalString("QuestName", "");
    BonusWidget screen("BonusWidget", nullptr);
    std::vector<char> text(settings.begin(), settings.end());
    screen.LoadSettingsText(text, "fuzz settings");

    std::vector<char> guideBytes(guideText.begin(), guideText.end());
    guideBytes.push_back('\0');
    rapidxml::xml_document<char> document;
    std::unique_ptr<GuideWindow> guide;
    try {
        document.parse<0>(guideBytes.data());
        if (const BonusXmlNode* root = document.first_node()) {
            BonusXmlGaps gaps;
            guide.reset(new GuideWindow(root, &screen, &gaps));
        }
    } catch (const rapidxml::parse_error&) {
    }

    for (const char* name : {"Reset", "Appear", "StartNormal", "AppearStars"}) {
        screen.AcceptMessage(Message(name));
        Frames(screen, guide.get(), 30, 0.05f);
    }
    const float times[] = {-5.0f, 0.0f, 59.5f, 80.0f, 120.0f, 1e6f};
    for (int level = -1; level <= 40; ++level) {
        screen.AcceptMessage(Message("StartBonusLevel", std::to_string(level)));
        for (const char* time : {"nan", "1e40", "", "-5", "100"})
            if (screen.QueryState(Message("CountStars", time)).getIntegerParam() < 0)
                std::abort();
        Message finish("FinishBonusLevel");
        finish.getVariables().setInt("time", int(times[std::size_t(level + 1) % 6]));
        screen.AcceptMessage(finish);
        screen.AcceptMessage(Message("KeyPress", std::to_string(level)));
        Frames(screen, guide.get(), 2, level % 3 == 0 ? 0.5f : 0.02f);
    }
    screen.AcceptMessage(Message("StartBonusLevel", "x"));
    screen.AcceptMessage(Message("FinishBonusLevel"));
    // Every progress entry of the grid has its icon.
    for (const auto& entry : gameInfo.GetBonusLevels())
        if (!screen.Icons().empty() && (entry.first < 1 || entry.first > int(screen.Icons().size())))
            std::abort();
    screen.AcceptMessage(Message("AppearStars"));
    Frames(screen, guide.get(), 60, 0.1f);
    gameInfo.GetBonusLevels().clear();
    return 0;
}
