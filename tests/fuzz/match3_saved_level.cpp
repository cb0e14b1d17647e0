// Saved levels from outside: any bytes are read as the profile's
// "SavedLevel" element and laid out on a board of the two levels below. A
// board that takes it is saved, the save is laid out on a fresh board and
// saved again: without coins ('+') or random colours ('c') both saves are
// the same. Then the board is reshuffled twice while the first flights are
// still in the air, run for a few frames and torn down in mid-flight.
#include "match3/Chip.h"
#include "match3/Match3Field.h"

#include "../support/FuzzSupport.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char* const kSettings =
    "<Settings><match3 cell_width='45' cell_height='45' glow_time_period='5' glow_time_period_var='1'"
    " glow_time='1' hide_time='0.5' no_match_time='6' start_level_chips_appearence='0.5'>"
    "<scope><bigQuad x='24' y='24' width='80' height='80'/><smallQuad x='150' y='49' width='30' height='30'/>"
    "<time appearance='0.4' disappearance='0.4'/></scope>"
    "<grassScope><bigQuad x='24' y='24' width='80' height='80'/><smallQuad x='150' y='49' width='30' height='30'/>"
    "</grassScope></match3><cell appearance_time='0.5' disappearance_time='0.5' change_type_time='0.3'/></Settings>";

// A 6 × 6 level with every cell kind and born marks, and a 4 × 3 one.
const char* const kLevels = "<Levels>"
                            "<Level id='first' time='75'>"
                            "<Line>AAaaGa</Line><Line>aagaaa</Line><Line>asaata</Line>"
                            "<Line>ayhuja</Line><Line>aiopfa</Line><Line>gsytf0</Line></Level>"
                            "<Level id='second' time='30.5'><Line>0aa0</Line><Line>aGga</Line><Line>aaaa</Line>"
                            "</Level></Levels>";

const char* const kFlyPieces = "<Root><GoldCell><Settings time='1'/><GoldenPieceSpline><key t='0' value='0'/>"
                                "<key t='1' value='1'/></GoldenPieceSpline></GoldCell></Root>";
const char* const kStartShow = "<Root><Show EffectTime='1' pause='0.2'><postition x='500' y='400'/></Show></Root>";

const char* const kBonuses = "<BonusesSettings><Bonuses><ReshuffleEffect/><BoomEffect/>"
                             "<GoldenPiece timeScale='2'/></Bonuses></BonusesSettings>";

std::string Save(Match3Field& field)
{
    TiXmlElement saved("SavedLevel");
    field.SaveLevel(&saved);
    TiXmlPrinter printer;
    saved.Accept(&printer);
    return printer.CStr();
}

// True when a "Chip" text of the save holds a coin or a random colour.
bool ChangesOnReload(const std::string& save)
{
    std::size_t at = 0;
    while ((at = save.find("<Chip>", at)) != std::string::npos) {
        const std::size_t end = save.find("</Chip>", at);
        const std::string chips = save.substr(at, end - at);
        if (chips.find('+') != std::string::npos || chips.find('c') != std::string::npos)
            return true;
        at = end;
    }
    return false;
}

void UseSavedLevel(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    TiXmlElement* saved = document.RootElement();
    if (!saved)
        return;
    Match3Field field;
    if (!field.LoadSavedLevel(saved))
        return;
    const std::string first = Save(field);
    {
        TiXmlDocument parsed;
        parsed.Parse(first.c_str());
        Match3Field again;
        if (!parsed.RootElement() || !again.LoadSavedLevel(parsed.RootElement()))
            std::abort();  // a board's own save must load
        if (!ChangesOnReload(first) && Save(again) != first)
            std::abort();
    }
    field.Update(0.1f);
    field.Reshuffle();
    field.Update(0.1f);
    field.Reshuffle();
    for (int frame = 0; frame < 4; ++frame)
        field.Update(0.25f);
    field.Reshuffle();
    field.Update(0.05f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("match3_saved_level");
    static fuzzsupport::SilentSounds silence;
    fuzzsupport::InFolder in(folder);
    using fuzzsupport::WriteFile;
    static const bool files = WriteFile("match3setting.xml", kSettings) && WriteFile("match3Levels.xml", kLevels) &&
                              WriteFile("Binuses_GUI.xml", kBonuses) && WriteFile("FlyPieceEffect.xml", kFlyPieces) &&
                              WriteFile("StartLevelEffect.xml", kStartShow);
    if (files)
        UseSavedLevel(data, size);
    return 0;
}
