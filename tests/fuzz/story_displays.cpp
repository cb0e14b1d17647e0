// The hub's story displays on files from outside. The input is the text of
// "LetterSettings.xml", a zero byte, the text of "Letter_Animation.xml", a
// zero byte, and the text of "Newspaper_Settings.xml". Every letter and
// newspaper the files name, and one they do not, is started, the next one
// started three times, and each is driven through all its states with the
// mouse, developer keys and drawing, offscreen. Nothing may crash, hang or
// turn a value into NaN.
#include "hub/Letter.h"
#include "hub/Newspaper.h"

#include "../support/ShopFuzzWorld.h"

#include "base/GameInfo.h"
#include "core/Message.h"
#include "core/XmlDepth.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A ring that goes on until it is faded.
struct Ringing : fuzzsupport::SilentSounds {
    Ringing() : SilentSounds(4) {}
    bool IsSamplePlaying(int) override { return true; }
};

struct World {
    World()
    {
        for (const char* n : {"SmallLetter", "Paper", "PaperBorder", "Foto", "Close", "Newspaper", "Foto_Ramka",
                              "Env", "Foto_MegaTree"})
            shelf.Add(n, controlstest::Solid(32, 24, Color(200, 180, 120)));
        folder = fuzzsupport::OwnFolder("story");
    }
    // Runs at process exit, as World is static; the error_code form keeps a failed removal from
    // throwing out of the destructor.
    ~World()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    fuzzsupport::OffscreenScreen display{"story fuzz"};
    controlstest::PictureShelf shelf;
    controlstest::CursorScope cursor;
    Ringing sounds;
    std::filesystem::path folder;
};

// Unlike assert, this aborts in every build, so a failed check stops the fuzzer on the current
// input.
void Check(bool sound)
{
    if (!sound)
        std::abort();
}

bool Finite(const FPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The "name" attributes of the elements `child` under root / `list`; at
// most eight.
std::vector<std::string> Names(const std::string& text, const char* list, const char* child)
{
    std::vector<std::string> names;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    TiXmlElement* l = doc.RootElement() ? doc.RootElement()->FirstChildElement(list) : nullptr;
    // Elements without a name are passed over and do not count towards the eight; a missing root
    // or list means the loop is not entered.
    for (TiXmlElement* e = l ? l->FirstChildElement(child) : nullptr; e && names.size() < 8;
         e = e->NextSiblingElement(child))
        if (const char* n = e->Attribute("name"))
            names.push_back(n);
    // Added after the limit is applied, so the result holds one to nine names and the unknown one
    // is started last.
    names.push_back("NoSuchName");
    return names;
}

// The 140 updates of 0.05 s make 7 s. The mouse moves at steps 10 and 60, the icon's resting point
// is pressed at step 30, and closing is tried at step 90.
void Drive(Letter& letter)
{
    for (int step = 0; step < 140; ++step) {
        letter.Update(0.05f);
        if (step == 10 || step == 60)
            letter.MouseMove(letter.icon.RestRect().Contains(IPoint(930, 670)) ? IPoint(930, 670)
                                                                                 : IPoint(int(letter.icon.rest.x),
                                                                                          int(letter.icon.rest.y)));
        if (step == 30)
            letter.StartFromPoint(IPoint(int(letter.icon.rest.x), int(letter.icon.rest.y)));
        if (step == 90) {
            letter.AcceptMessage(Message("KeyPress", "73"));
            letter.Draw(FPoint(0.0f, 0.0f));
            // The button may not exist. If it does, the centre of its hit rectangle is clicked: x
            // 100 and width 40 give 120.
            if (HandButton* close = letter.buttons.Find("LetterClose")) {
                const IRect r = close->GetHitRect();
                const IPoint at(r.x + r.width / 2, r.y + r.height / 2);
                letter.MouseMove(at);
                letter.StartFromPoint(at);
                letter.MouseUp(at);
            }
            // If the letter is still being read after the click, or there was no button to click,
            // it is closed directly, so the remaining steps do not depend on the button.
            if (letter.state == Letter::Reading)
                letter.Close();
        }
        if (step % 7 == 0)
            letter.Draw(FPoint(0.0f, -10.0f));
        // Checked after each step, so a bad number is caught in the step that produced it.
        Check(std::isfinite(letter.timer) && std::isfinite(letter.closeProgress) && Finite(letter.icon.current) &&
              std::isfinite(letter.icon.angle) && std::isfinite(letter.icon.scale));
    }
}

// The 80 updates of 0.1 s make 8 s, with presses at steps 30 and 60 and the keys between them at
// step 40.
void Drive(Newspaper& paper)
{
    for (int step = 0; step < 80; ++step) {
        paper.Update(0.1f);
        if (step == 30 || step == 60)
            paper.MouseDown(IPoint(512, 384));
        if (step == 40)
            for (const char* key : {"80", "-40", "-39", "-38", "-37", "-37", "112"})
                paper.AcceptMessage(Message("KeyPress", key));
        if (step % 5 == 0)
            paper.Draw();
        Check(std::isfinite(paper.timer) && std::isfinite(paper.angle) && std::isfinite(paper.scale) &&
              Finite(paper.offset) && std::isfinite(paper.alpha));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size > 128 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Measured on the whole input before it is split. The XML parser recurses into nested
    // elements, so very deep nesting could exhaust the stack.
    if (XmlNestingDepth(input) > 64)
        return 0;
    const size_t first = input.find('\0');
    // For "AB", zero, "C", zero, "D", first is 2 and second is 4, which gives "AB", "C" and "D".
    // With a single zero byte second is npos, the length computed for mesh is huge, and substr
    // takes everything that is left; newspapers is then empty. With none, the whole input is
    // letters.
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    const std::string letters = input.substr(0, first);
    const std::string mesh = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string newspapers = second == std::string::npos ? "" : input.substr(second + 1);
    // Must come before the writes, whose file names are relative.
    fuzzsupport::InFolder in(world.folder);
    fuzzsupport::WriteFile("LetterSettings.xml", letters);
    fuzzsupport::WriteFile("Letter_Animation.xml", mesh);
    fuzzsupport::WriteFile("Newspaper_Settings.xml", newspapers);
    gameInfo.setGlobalBool("DevMode", true);

    renderDevice.BeginScene();
    renderDevice.Begin2D();
    {
        // Declared first so that it outlives letter and paper, which are destroyed before it at
        // the end of this block, while the scene is still open.
        hubtest::RecordingGarden garden;
        Letter letter;
        letter.LoadSettings();
        // One Letter object serves all the names, so each Start meets whatever state the previous
        // drive left.
        for (const std::string& name : Names(letters, "Contents", "Content")) {
            letter.Start(name, 0.0f);
            Drive(letter);
        }
        for (int i = 0; i < 3; ++i) {
            letter.StartNext(0.1f);
            Drive(letter);
        }
        letter.SetState(0);

        Newspaper paper;
        for (const std::string& name : Names(newspapers, "Newspapers", "Newspaper")) {
            paper.Start(name, 0.2f);
            Drive(paper);
        }
        for (int i = 0; i < 3; ++i) {
            paper.StartNext(0.0f);
            Drive(paper);
        }
        // Started directly, not through a newspaper's settings, so the photo is driven on every
        // input that gets this far: 4 s of updates, with a mouse release at step 20.
        paper.questPhoto.Start("Foto_MegaTree", IPoint(100, 100), 0.1f);
        for (int step = 0; step < 40; ++step) {
            paper.Update(0.1f);
            if (step == 20)
                paper.MouseUp(IPoint(0, 0));
            paper.Draw();
            Check(Finite(paper.questPhoto.Position()) && std::isfinite(paper.questPhoto.Scale()) &&
                  std::isfinite(paper.questPhoto.Angle()) && std::isfinite(paper.questPhoto.Alpha()));
        }
        paper.Stop();
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    // gameInfo outlives the run, so the flag is put back.
    gameInfo.setGlobalBool("DevMode", false);
    return 0;
}
