// Drawing beyond the 4:3 logical screen. On a full-screen display wider
// than the logical screen the renderer keeps the logical screen in the
// middle and leaves a strip on each side; between BeginWideScreenDraw and
// EndWideScreenDraw logical x below 0 and beyond the logical width reach
// those strips. The pair must not be nested.
#pragma once

// A full-screen display wider than the logical screen.
bool IsWideScreen();
// On a wide screen: the projection and viewport cover the whole display,
// with logical x = 0 still at the left edge of the logical screen.
// Elsewhere nothing changes.
void BeginWideScreenDraw();
// Restores the logical screen's projection and viewport.
void EndWideScreenDraw();
