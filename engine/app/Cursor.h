// The textured mouse cursor: a normal look, an active look (over something
// clickable) and a pressed look. The application draws it last in the frame
// or shows the system cursor instead; the game derives its own cursor.
#pragma once

#include "core/Types.h"
#include "render/Texture.h"

namespace Core {

// Offset of the drawn image from the mouse position.
extern IPoint cursorOffset;

class Cursor
{
public:
    Cursor();
    virtual ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    virtual void LoadCursors();
    virtual void ShowNormal();
    virtual void ShowActive();
    virtual void ShowPressed();
    virtual void Draw(const IPoint& position);
    virtual bool IsActive();
    virtual bool IsActiveOrPressed();
    virtual void Update(float dt);

    Render::Texture normalLook;
    Render::Texture activeLook;
    Render::Texture pressedLook;
    Render::Texture* currentLook = nullptr;
    bool active = false;
    bool pressed = false;
};

// The cursor through which widgets choose their look (the application's).
Cursor* GetCurrentCursor();
void SetCurrentCursor(Cursor* cursor);

} // namespace Core
