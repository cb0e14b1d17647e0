/*
 * Loads, switches and draws the looks of the mouse cursor. The Show methods point currentLook at
 * one of the cursor's own textures and Draw paints that one, or nothing while no look has been
 * set. A separate global pointer names the current cursor without owning it.
 */
#include "app/Cursor.h"

#include "render/TextureUpload.h"

namespace Core {

IPoint cursorOffset(0, 0);

namespace {
Cursor* g_current = nullptr;
}

Cursor* GetCurrentCursor()
{
    return g_current;
}

void SetCurrentCursor(Cursor* cursor)
{
    g_current = cursor;
}

Cursor::Cursor() = default;

Cursor::~Cursor()
{
    // Clears the pointer only if it still names this cursor, so a newer one stays installed.
    if (g_current == this)
        g_current = nullptr;
}

void Cursor::LoadCursors()
{
    normalLook.LoadImage("textures/cur_normal.png");
    normalLook.Upload(true);
    activeLook.LoadImage("textures/cur_active.png");
    activeLook.Upload(true);
    pressedLook.LoadImage("textures/cur_press.png");
    pressedLook.Upload(true);
    currentLook = &normalLook;
}

void Cursor::ShowNormal()
{
    active = false;
    pressed = false;
    currentLook = &normalLook;
}

void Cursor::ShowActive()
{
    active = true;
    pressed = false;
    currentLook = &activeLook;
}

void Cursor::ShowPressed()
{
    // The active flag keeps its value, so IsActive can stay true during a press.
    pressed = true;
    currentLook = &pressedLook;
}

void Cursor::Draw(const IPoint& position)
{
    if (!currentLook)
        return;
    currentLook->Bind(0, 0);
    // y grows upwards: the image hangs below its top edge at the hot spot.
    currentLook->Draw(IPoint(position.x + cursorOffset.x,
                             position.y + cursorOffset.y - currentLook->imageHeight));
}

bool Cursor::IsActive()
{
    return active;
}

bool Cursor::IsActiveOrPressed()
{
    return currentLook == &activeLook || currentLook == &pressedLook;
}

void Cursor::Update(float)
{
}

} // namespace Core
