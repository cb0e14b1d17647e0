// The ranch's hidden-object search from outside: the input is
// RanchISpy_Settings.xml. The hub's panel reads it; each of its levels, the
// level after the current one (""), and an unknown one are loaded, updated
// with fixed steps, clicked over a grid (also in edit mode, with Control
// held), sent every developer key and wheel steps, written back (F9) into
// the target's own folder, drawn offscreen, saved, and loaded again with a
// bogus saved game in the profile. Picture "Box" and effect "Shlef21" exist.
#include "base/GameInfo.h"
#include "hub/RanchISpyPanel.h"
#include "ranch/RanchISpy.h"
#include "ranch/RanchISpyItem.h"

#include "../support/RanchFuzzWorld.h"

#include "app/Input.h"
#include "gui/EffectObserver.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct World : ranchtest::RanchFuzzWorld {
    World() : RanchFuzzWorld("ranch ispy fuzz", "ranch_ispy_settings", {"Shlef21"})
    {
        gameInfo.setGlobalBool("DevMode", true);
    }
};

// The level names of the file, at most a few.
std::vector<std::string> LevelNames(const std::string& input)
{
    std::vector<std::string> names;
    std::vector<char> text(input.begin(), input.end());
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return names;
    }
    const rapidxml::xml_node<char>* root = document.first_node();
    for (const rapidxml::xml_node<char>* level = root ? root->first_node("level") : nullptr;
         level && names.size() < 4; level = level->next_sibling("level"))
        if (const rapidxml::xml_attribute<char>* name = level->first_attribute("name"))
            names.emplace_back(name->value(), name->value_size());
    return names;
}

void Check(const RanchISpyGame& game)
{
    for (RanchISpyItem* item : game.items) {
        const FPoint c = item->GetCenter();
        if (std::isnan(c.x) || std::isnan(c.y) || std::isnan(item->alpha) || std::isnan(item->curveScale))
            std::abort();
    }
}

void Drive(RanchISpyGame& game, RanchISpyPanel& panel)
{
    const char* keys[] = {"-116", "-34", "-33", "-46", "-112", "-113", "-114", "-27",
                          "115",  "43",  "-120", "-116", "121"};
    for (int step = 0; step < 240; ++step) {
        game.Update(step % 10 == 9 ? 0.1f : 0.05f);
        panel.Update(0.05f);
        Check(game);
        if (step % 40 == 5) {
            RanchISpyEditMode = step % 80 == 5;
            Core::InputState::SetKeyDown(17, step % 120 == 5);
            for (int x = 0; x < 1024; x += 128)
                for (int y = 0; y < 768; y += 128) {
                    game.MouseMove(IPoint(x + step, y));
                    game.MouseDown(IPoint(x + step, y));
                    game.MouseMove(IPoint(x + step + 3, y + 2));
                    game.MouseUp(IPoint(x + step, y));
                }
            Core::InputState::SetKeyDown(17, false);
            game.MouseWheel(step % 3 - 1);
            game.MouseWheel(72);
            game.QueryState(Message("GetHintPosition"));
        }
        if (step % 60 == 30) {
            for (const char* key : keys)
                game.AcceptMessage(Message("KeyPress", key));
            game.AcceptMessage(Message("SaveProgress"));
        }
        if (step % 80 == 50) {
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            std::vector<GardenObject*> list;
            game.CollectItems(list);
            for (GardenObject* item : list)
                item->Draw();
            game.DrawEditMarks();
            panel.Draw();
            renderDevice.EndScene();
        }
    }
    RanchISpyEditMode = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzzsupport::InFolder in(world.folder);
    fuzzsupport::WriteFile(RanchISpyGame::kSettingsFile, input);
    gameInfo.SetSavedRanchISpy(nullptr);

    RanchISpyPanel panel;
    panel.LoadSettings();
    std::vector<std::string> names = LevelNames(input);
    names.push_back("");
    names.push_back("NoSuchLevel");
    {
        RanchISpyGame game;
        for (const std::string& name : names) {
            game.LoadLevel(name, nullptr);
            Drive(game, panel);
        }
        // A saved game with bogus and real ids, then the level it names.
        TiXmlElement saved("SavedRanchISpy");
        saved.SetAttribute("nameISpy", game.levelName.c_str());
        for (const char* id : {"0", "-1", "x", "2", "99999999999"}) {
            TiXmlElement item("item");
            item.SetAttribute("id", id);
            saved.InsertEndChild(item);
        }
        gameInfo.SetSavedRanchISpy(&saved);
        game.LoadLevel(game.levelName, nullptr);
        Drive(game, panel);
    }
    gameInfo.SetSavedRanchISpy(nullptr);
    Core::effectObserver().Update(0.0f);
    return 0;
}
