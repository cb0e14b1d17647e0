/*
 * Keeps an editable table of trophy states and draws it as a column of boxes. Show copies the
 * stored progress into rows, HoverRows marks the row under the mouse, CycleHovered changes its
 * state and WriteProgress turns the rows back into a string. Changes live only in the rows until
 * WriteProgress runs, and the next Build drops them.
 */
#include "trophies/TrophyList.h"

#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

TrophyList::TrophyList() { Build(); }

void TrophyList::Build()
{
    rows.clear();
    const std::string progress = gameInfo.GetTrophyProgress();
    for (std::size_t i = 0; i < progress.size(); ++i) {
        Row row;
        // A name that does not come keeps its row, so that the progress
        // written back keeps every index.
        row.name = CallLuaStringFunctionWithInt("GetNameTrophyById", static_cast<int>(i));
        row.state = progress[i] - '0';
        rows.push_back(row);
    }
}

void TrophyList::Show()
{
    Build();
    shown = true;
}

void TrophyList::HoverRows(const IPoint& mouse)
{
    if (!shown)
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Matches the box that Draw places at x 300 + 10 and y 100 + 31 * i, so both must change
        // together. Row 2 has low = 162 and takes y from 163 to 191.
        const int low = 100 + 31 * static_cast<int>(i);
        rows[i].hovered = mouse.x > 310 && mouse.x < 340 && mouse.y > low && mouse.y < low + 30;
    }
}

void TrophyList::CycleHovered(bool up)
{
    for (Row& row : rows) {
        if (!row.hovered)
            continue;
        row.state += up ? 1 : -1;
        // A single step from a state of 0 to 2 can overshoot only to 3 or -1, so these two tests
        // keep one digit per row for WriteProgress.
        if (row.state == 3)
            row.state = 0;
        else if (row.state == -1)
            row.state = 2;
    }
}

void TrophyList::WriteProgress()
{
    std::string progress;
    for (const Row& row : rows)
        progress += static_cast<char>('0' + row.state);
    gameInfo.setLocalString("TrophyProgress", progress);
}

void TrophyList::Draw()
{
    if (!shown)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(300.0f, 100.0f, 0.0f));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = 31 * static_cast<int>(i);
        Render::TextureUploader::SetTexturing(false);
        PushColor(rows[i].hovered ? Color(0, 100, 0) : Color(0, 255, 0));
        DrawIRect(IRect(10, y, 30, 30));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        SetCurrentFont("arial");
        PrintText(25, y, std::string(1, static_cast<char>('0' + rows[i].state)), 1.0f, 2, false);
        SetCurrentFont("arial_green");
        PrintText(60, y, rows[i].name, 1.0f, 0, false);
    }
    renderDevice.PopMatrix();
}
