// Board settings from outside: any bytes are read as "match3setting.xml"
// (and as "Binuses_GUI.xml"), a board is built on them and used: points are
// turned into cells, chips fall and land, cells are hit and flip, and every
// frame piece is built and faded.
#include "match3/Chip.h"
#include "match3/Match3Clock.h"
#include "match3/Match3Field.h"

#include "../support/FuzzSupport.h"

#include <cstdint>
#include <filesystem>

namespace {

void UseBoard();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("match3");
    static fuzzsupport::SilentSounds silence;
    // The board reads its files from the current folder.
    fuzzsupport::InFolder in(folder);
    if (fuzzsupport::WriteFile("match3setting.xml", data, size) && fuzzsupport::WriteFile("Binuses_GUI.xml", data, size))
        UseBoard();
    return 0;
}

namespace {

void UseBoard()
{
    // Each board starts from the settings before any file was read.
    Match3Field::SetCellSize(0, 0);
    Chip::Settings() = ChipSettings();
    Cell::Settings() = CellSettings();
    Match3Field field;

    for (int x = -100; x <= 1124; x += 37)
        for (int y = -100; y <= 868; y += 41)
            field.ScreenToCell(IPoint(x, y));

    // Falls of every length down one column, straight and diagonal, each
    // landing with its bounce.
    field.chipColours = {1, 2, 3};
    for (int row = 0; row < Match3Field::kRows; ++row) {
        field.GetCell(0, row)->SetKindFromLetter(row == Match3Field::kRows - 1 ? 'A' : "aftp"[row % 4]);
        field.CreateChip(IPoint(0, row), 0, false);
    }
    for (int fall = 1; fall < Match3Field::kRows; ++fall) {
        Chip chip(1 + fall % 3);
        chip.SetCell(IPoint(1, fall));
        for (int step = 0; step < fall; ++step) {
            if (step % 3 == 2)
                chip.moveDiagonal(step % 2 == 0, step);
            else
                chip.moveDown(step == 0, step);
            for (int frame = 0; frame < 200 && !chip.HasLanded(); ++frame)
                chip.Update(0.05f, true);
        }
        chip.ChangeState(5);
        for (int frame = 0; frame < 20; ++frame)
            chip.Update(0.05f, true);
        chip.ChangeState(10);
        chip.Update(1.0f, true);
    }
    for (int row = 0; row < Match3Field::kRows; ++row) {
        field.CanRefill(0, row);
        Cell* cell = field.GetCell(0, row);
        cell->AcceptMessage("begin level");
        cell->Update(0.1f);
        cell->AcceptMessage("die");
        cell->Update(10.0f);
        cell->AcceptMessage("end level");
        cell->Update(10.0f);
    }
    field.HasLineOfThree();
    field.CountShineCells();

    for (int frameSet : {FadeRect::Scope, FadeRect::GrassScope})
        for (int code = 0; code < 16; ++code) {
            FadeRect piece(frameSet);
            piece.Build(IPoint(45 * code, 45), code & 8, code & 4, code & 2, code & 1);
            piece.SetPause(0.1f);
            for (int frame = 0; frame < 4; ++frame)
                piece.Update(0.2f);
            piece.SetState(FadeRect::Disappearing);
            piece.Update(0.2f);
            piece.GetRect();
        }
    field.Hide(false);
    field.StartLevelEndEffect(false);
}

} // namespace
