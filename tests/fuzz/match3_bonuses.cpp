// Bonus-effect settings from outside: any bytes are read as
// "Binuses_GUI.xml" on a fixed board, and the board then sends a splash's
// bees, sets off bombs of the three levels, hits boxes and aces, kills
// chips on golden and silver cells, and reads the file again with the
// developer key 'b' while the effects built from the first reading run.
#include "match3/Chip.h"
#include "base/GameInfo.h"
#include "match3/Match3Field.h"

#include "app/Input.h"

#include "../support/FuzzSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const char* const kSettings =
    "<Settings><match3 cell_width='45' cell_height='45' glow_time_period='5' glow_time_period_var='1'"
    " glow_time='1' hide_time='0.5' no_match_time='6' start_level_chips_appearence='0.1'>"
    "<explosion1 radius='1.5' time='0.3'/><explosion2 radius='2.5' time='0.5'/><explosion3 radius='3.5' time='0.7'/>"
    "<combo time_between_expl='0.5'/></match3>"
    "<chip move_cell_time='0.2' appereance_time='0.1' dead_time='0.1' reborn_time='0.1' speed='4' "
    "acceleration='6'/><cell appearance_time='0.1' disappearance_time='0.1' change_type_time='0.1'/></Settings>";

// Golden, silver, boxed, aced and covered golden cells under the chips.
const char* const kLevels = "<Levels><Level id='bonus' time='60'>"
                            "<Line>AAAAAAAA</Line><Line>aagsaaaa</Line><Line>atyfhaua</Line><Line>agjaiopa</Line>"
                            "<Line>aaaaaaaa</Line><Line>aaagaaaa</Line><Line>asaaaaga</Line><Line>aaaaaaaa</Line>"
                            "</Level></Levels>";

void Put(Match3Field& field, int column, int row, int type)
{
    Chip* chip = field.GetCell(column, row)->chip;
    if (chip && chip != field.emptyChip) {
        chip->setColor(type);
        chip->state = Chip::StateIdle;
    }
}

void Steps(Match3Field& field, int frames)
{
    for (int i = 0; i < frames; ++i)
        field.Update(0.05f);
}

void UseBonuses(const uint8_t* data, size_t size)
{
    Match3Field::SetCellSize(0, 0);
    Chip::Settings() = ChipSettings();
    Cell::Settings() = CellSettings();
    Match3Field field;
    if (!field.LoadNewLevel(0, false))
        return;
    Steps(field, 40);

    // The splash's bees, on a board of one colour and on another.
    Put(field, 3, 3, Chip::TypeSplash);
    field.StartBees(IPoint(3, 3), field.GetCell(4, 4)->GetMatchColour());
    field.StartBees(IPoint(3, 3), 0);
    for (int row = 0; row < 8; ++row)
        field.KillChipsByBees(IPoint(row, row), IPoint(3, 3), row % 2 == 0);
    Steps(field, 10);

    // Bombs of the three levels, one of them beside a box and an ace.
    for (int level = 0; level < 3; ++level) {
        Put(field, 2 + level, 4, Chip::TypeBomb1 + level);
        field.KillChip(IPoint(2 + level, 4), false, 0.0f);
        Steps(field, 5);
    }
    for (int column = 0; column < 8; ++column)
        field.KillChip(IPoint(column, 5), column % 2 == 0, 0.1f);
    field.normalMode = 0;
    field.KillChipsByBomb(IPoint(1, 1), 0.2f);
    field.KillChip(IPoint(6, 6), true, 0.0f);
    field.normalMode = 1;

    // The file read again under running effects; then a different file.
    if (!gameInfoInstance)
        return;
    gameInfoInstance->setGlobalBool("DevMode", true);
    Core::InputState::mousePos = IPoint(0, 0);
    field.AcceptMessage(Message("KeyPress", "98"));
    field.effects.Update(0.05f);
    fuzzsupport::WriteFile("Binuses_GUI.xml", data, size / 2);
    field.AcceptMessage(Message("KeyPress", "98"));
    Steps(field, 40);
    gameInfoInstance->setGlobalBool("DevMode", false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("match3_bonuses");
    static fuzzsupport::SilentSounds silence;
    fuzzsupport::InFolder in(folder);
    if (fuzzsupport::WriteFile("match3setting.xml", kSettings) && fuzzsupport::WriteFile("match3Levels.xml", kLevels) &&
        fuzzsupport::WriteFile("Binuses_GUI.xml", data, size))
        UseBonuses(data, size);
    return 0;
}
