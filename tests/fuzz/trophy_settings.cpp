// The trophy room's settings from outside: the input is written as
// TrophyRoom_Settings.xml and read by a room; every trophy of it then goes
// through every state (not won, appearing, flying to its place, on the
// shelf, flying to the panel, on the panel and back) with mixed time steps,
// mouse moves and clicks, and is drawn in each on an offscreen display.
// Pictures "a" and "b" stand for any named picture. Then whole rooms read
// the file and go through visits with progress texts of no, one and 40
// characters while the script's "GetNameTrophyById" answers nothing, a
// number, names the file may not have, or the file's names; every message
// of the room, its bubble and its farmer and every developer key follow.
#include "trophies/TrophyLayer.h"
#include "trophies/TrophyRoom.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "base/GameInfo.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "render/RenderDevice.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("b", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        folder = fuzzsupport::OwnFolder("trophy_settings");
        userFolder = folder.string() + "/";
        gameInfo.AddNewPlayer("Fuzz");
        Core::OpenLuaState();
        // A small farmer whose head takes the bubble's pictures.
        fuzzsupport::WriteFile(folder / "TrophyRoomSkeletalFermer.xml",
                               "<F><Skeleton><Bone name='body'><position x='0' y='0'/>"
                               "<attributes globalAngle='0' x='0' y='0' textureFirst='b'/><TextureChanger>"
                               "<texture name='b' textureId='a'/></TextureChanger><Childs><Bone name='head'>"
                               "<position x='0' y='20'/><attributes globalAngle='0' x='0' y='0' "
                               "textureFirst='open_eye_normal'/><TextureChanger><texture name='open_eye_normal' "
                               "textureId='a'/><texture name='open_eye_talk' textureId='b'/></TextureChanger>"
                               "</Bone></Childs></Bone></Skeleton><DrawOrder><Bone nameBone='body'/>"
                               "<Bone nameBone='head'/></DrawOrder><SkeletalAnimations>"
                               "<SkeletalAnimation name='idle' time='1'><OneBoneAnimation nameBone='head'>"
                               "<angle><step time='0' angle='0'/><step time='1' angle='9'/></angle>"
                               "</OneBoneAnimation></SkeletalAnimation><SkeletalAnimation name='23' time='0.5'/>"
                               "</SkeletalAnimations></F>");
    }
    fuzzsupport::OffscreenScreen display{"trophy settings fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    std::filesystem::path folder;
};

void Frame(TrophyRoom& room, TrophyLayer& trophy, float dt, int step)
{
    room.Update(dt);
    trophy.Update(dt);
    const IPoint at(trophy.PlaceCentre().x + step % 9 - 4, trophy.PlaceCentre().y + step % 7 - 3);
    trophy.Hover(at, step % 2 == 0, true);
    if (step % 50 == 49)
        trophy.Click(at);
    if (!std::isfinite(trophy.flightTime) || !std::isfinite(trophy.phase) || !std::isfinite(trophy.currentScale))
        std::abort();
    if (step % 20 == 0) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        room.Draw();
        trophy.Draw();
        renderDevice.EndScene();
    }
}

const char* const kRoomMessages[] = {"Start Trophy Room", "HideAllTooltip", "OnHideTrophyBubble", "CheckFirstVisit",
                                     "OnExitTrophy", "ActivatePanel", "FlyDown", "PUSH", "POP", "HIDE", "SHOW",
                                     "FirstStartLayer", "Unknown"};
const char* const kBubbleMessages[] = {"NewTrophy", "FirstVisit", "ShowTutorialBack", "HideAllBubble", "StartShow",
                                       "HideBubble"};
const char* const kFarmerMessages[] = {"StartActiveAnimation", "TalkAbout", "SetNewState", "SetAppearAnimation",
                                       "TrophyAppear", "Start Programmable Animation", "End Programmable Animation",
                                       "Program Change Bone's Texture"};
const int kDevKeys[] = {103, 104, -112, -27, 89, 121, 97, 107, 113, 114, 116, -145, -19, 0};
// What the script answers for a place of the progress.
const char* const kNameScripts[] = {
    "function GetNameTrophyById(i) return nil end",
    "function GetNameTrophyById(i) return 7 end",
    "function GetNameTrophyById(i) return 'Unknown' .. i end",
    "names = {}\nfunction GetNameTrophyById(i) return names[i % 8] end",
};

void RoomFrames(TrophyRoom& room, int frames, int& step)
{
    for (int i = 0; i < frames; ++i, ++step) {
        room.Update(step % 13 == 0 ? 0.5f : 0.05f);
        const IPoint at(300 + (step * 37) % 500, 150 + (step * 53) % 500);
        room.MouseMove(at);
        if (step % 17 == 0)
            room.MouseDown(at);
        if (step % 17 == 1)
            room.MouseUp(at);
        if (step % 29 == 0)
            room.MouseWheel(step % 2 ? 1 : -1);
        if (step % 25 == 0) {
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            room.Draw();
            renderDevice.EndScene();
        }
    }
}

// A visit of a whole room with each script answer and progress.
void Visits(const std::string& text)
{
    const std::string progresses[] = {"", "3", "1212012100210000000211010000000000000212"};
    for (const char* script : kNameScripts) {
        RunLuaString(script);
        // The file's own names, by place.
        std::size_t at = 0;
        for (int i = 0; i < 8; ++i) {
            at = text.find("name=\"", at);
            if (at == std::string::npos)
                break;
            at += 6;
            const std::size_t end = text.find('"', at);
            if (end == std::string::npos || end - at > 40)
                break;
            std::string name;
            for (char c : text.substr(at, end - at))
                if (std::isalnum(static_cast<unsigned char>(c)))
                    name += c;
            RunLuaString("if names then names[" + std::to_string(i) + "] = '" + name + "' end");
        }
        for (const std::string& progress : progresses) {
            gameInfo.setLocalString("TrophyProgress", progress);
            TrophyRoom room("TrophyRoom");
            room.AcceptMessage(Message("FirstStartLayer"));
            room.AcceptMessage(Message("Start Trophy Room"));
            int step = 0;
            RoomFrames(room, 60, step);
            for (const char* name : kRoomMessages)
                room.AcceptMessage(Message(name));
            for (const char* name : kBubbleMessages) {
                room.bubble.AcceptMessage(Message(name));
                RoomFrames(room, 3, step);
            }
            for (const char* name : kFarmerMessages)
                room.farmer.AcceptMessage(Message(name, "head"));
            gameInfo.setGlobalBool("DevMode", true);
            for (int key : kDevKeys) {
                room.AcceptMessage(Message("KeyPress", std::to_string(key)));
                RoomFrames(room, 2, step);
            }
            gameInfo.setLocalBool("TrophyDevMode", false);
            gameInfo.setGlobalBool("DevMode", false);
            RoomFrames(room, 20, step);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::filesystem::current_path(world.folder);
    std::ofstream(world.folder / kTrophyRoomSettingsFile, std::ios::binary | std::ios::trunc) << text;

    TrophyRoom room("TrophyRoom");
    room.LoadSettings();
    for (const std::string& name : room.Order()) {
        TrophyLayer* trophy = room.Find(name);
        if (!trophy)
            continue;
        int step = 0;
        for (int i = 0; i < 10; ++i)
            Frame(room, *trophy, 0.05f, step++);
        trophy->StartAppear();
        for (int i = 0; i < 300; ++i)
            Frame(room, *trophy, i % 11 == 0 ? 0.5f : 0.03f, step++);
        trophy->SetPlaced();
        trophy->Click(trophy->PlaceCentre());
        for (int i = 0; i < 200; ++i)
            Frame(room, *trophy, 0.04f, step++);
        trophy->Click(IPoint(0, 0));
        for (int i = 0; i < 200; ++i)
            Frame(room, *trophy, 0.04f, step++);
        trophy->ResetToNotWon();
        Frame(room, *trophy, 0.04f, step++);
        room.MouseMove(IPoint(512, 384));
        room.MouseDown(IPoint(512, 384));
    }
    Visits(text);
    return 0;
}
