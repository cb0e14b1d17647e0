// Cursor looks and the frame's choice between the textured and the system
// cursor (no window: the windowed rules see the mouse outside).
#include "app/Application.h"
#include "app/Cursor.h"
#include "app/Input.h"

#include <gtest/gtest.h>

namespace {

class AppCursorFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Core::InputState::Clear();
        app.reset(new Core::Application(nullptr, 0, false, nullptr));
        app->saveImageInfo = false;
    }
    void TearDown() override
    {
        app.reset();
        Core::InputState::Clear();
    }
    std::unique_ptr<Core::Application> app;
};

TEST_F(AppCursorFrame, HoldingTheButtonOverSomethingClickableShowsThePressedLook)
{
    app->cursor->ShowActive();
    Core::InputState::leftDown = true;
    app->DrawCursor();
    EXPECT_EQ(app->cursor->currentLook, &app->cursor->pressedLook);

    // Released and moved on: the next message selects the normal look and
    // the widget under the mouse the active one again.
    Core::InputState::leftDown = false;
    app->cursor->ShowNormal();
    app->cursor->ShowActive();
    app->DrawCursor();
    EXPECT_EQ(app->cursor->currentLook, &app->cursor->activeLook);

    // Held over nothing clickable: stays normal.
    app->cursor->ShowNormal();
    Core::InputState::leftDown = true;
    app->DrawCursor();
    EXPECT_EQ(app->cursor->currentLook, &app->cursor->normalLook);
}

TEST_F(AppCursorFrame, OwnCursorIsDrawnInFullScreenOnlyWhenWanted)
{
    app->fullScreen = true;
    app->useCustomCursor = true;
    app->UpdateSystemCursor();
    EXPECT_TRUE(app->drawOwnCursor);
    app->useCustomCursor = false;
    app->UpdateSystemCursor();
    EXPECT_FALSE(app->drawOwnCursor);

    // Windowed with the mouse not inside a client area: the system cursor.
    app->fullScreen = false;
    app->useCustomCursor = true;
    app->drawOwnCursor = true;
    app->UpdateSystemCursor();
    EXPECT_FALSE(app->drawOwnCursor);
}

} // namespace
