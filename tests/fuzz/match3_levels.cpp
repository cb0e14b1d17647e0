// Level files from outside: any bytes are read as "match3Levels.xml", and
// every level of the list (and -1 and one past the end) is laid out as a new
// level, rebuilt as a saved level and given a few frames.
#include "match3/Chip.h"
#include "match3/Match3Field.h"

#include "../support/FuzzSupport.h"

#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// Cells of 45 pixels and both frame sets, so that frames and borders are
// built for every level.
const char* const kSettings =
    "<Settings><match3 cell_width='45' cell_height='45' glow_time_period='5' glow_time_period_var='1'"
    " glow_time='1' hide_time='0.5' no_match_time='6' start_level_chips_appearence='0.5'>"
    "<scope><bigQuad x='24' y='24' width='80' height='80'/><smallQuad x='150' y='49' width='30' height='30'/>"
    "<time appearance='0.4' disappearance='0.4'/></scope>"
    "<grassScope><bigQuad x='24' y='24' width='80' height='80'/><smallQuad x='150' y='49' width='30' height='30'/>"
    "</grassScope></match3><cell appearance_time='0.5' disappearance_time='0.5' change_type_time='0.3'/></Settings>";

void UseLevels()
{
    Match3Field field;
    const int count = static_cast<int>(field.levelList.size());
    for (int number = -1; number <= count; ++number) {
        if (field.LoadNewLevel(number, number % 2 != 0)) {
            for (int frame = 0; frame < 3; ++frame)
                field.Update(0.5f);
            field.CountShineCells();
            field.GetLevelTime(-1);
        }
        if (number < 0 || number >= count)
            continue;
        // The same level as the profile would keep it, chips and all.
        TiXmlElement saved("SavedLevel");
        saved.SetAttribute("levelType", number % 2 ? "COLLECTORMODE" : "NORMAL");
        saved.SetAttribute("chipSet", "1,2,3,4,5,6,7,8,9");
        TiXmlElement level(*field.levelList[static_cast<size_t>(number)]);
        level.SetAttribute("id", std::to_string(number));
        saved.InsertEndChild(level);
        if (field.LoadSavedLevel(&saved))
            field.Update(100.0f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("match3_levels");
    static fuzzsupport::SilentSounds silence;
    fuzzsupport::InFolder in(folder);
    static const bool settings = fuzzsupport::WriteFile("match3setting.xml", kSettings);
    if (settings && fuzzsupport::WriteFile("match3Levels.xml", data, size))
        UseLevels();
    return 0;
}
