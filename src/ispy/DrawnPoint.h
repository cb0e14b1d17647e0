#pragma once
// Where a picture can be seen on the screen, as a player sees it. The screen
// is drawn into a picture of the logical screen's size three times: as it
// is, with the picture left out, and as it is again. The pixels that the
// picture changes, and on which the two whole drawings agree, are where it
// shows: what is drawn over it, the panels and the lists included, hides it
// there. Of those pixels the one deepest inside them is the point to click.
//
// The hidden-object level and the ranch's search use it for the input
// feed's test action "take", which clicks the next thing the list asks for
// where it is drawn, so that the game's own hit test decides whether the
// click takes it. Main thread only, with a render device.

#include "core/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DrawnArea {
    // The screen could be drawn and read back.
    bool drawn = false;
    // The pixels the picture shows on.
    int pixels = 0;
    // Of them, the one farthest from the area's edge (logical, y up), and
    // that distance in pixels (1: on the edge).
    IPoint deepest;
    int depth = 0;
    // When asked for: one byte a pixel, 1 where the picture shows, rows from
    // the bottom of the logical screen up.
    std::vector<uint8_t> mask;
    int width = 0, height = 0;

    bool Shows(const IPoint& point) const
    {
        return point.x >= 0 && point.y >= 0 && point.x < width && point.y < height &&
               !mask.empty() && mask[std::size_t(point.y) * std::size_t(width) + std::size_t(point.x)] != 0;
    }
};

// `draw` draws what the player sees (the whole screen when empty);
// `leaveOut(true)` leaves the picture out of it and `leaveOut(false)` puts
// it back. `keepMask` keeps the pixels in the answer.
DrawnArea FindDrawnArea(const std::function<void(bool)>& leaveOut, const std::function<void()>& draw = nullptr,
                        bool keepMask = false);

// The test action "take" belongs to the screen that offered it last; a
// screen that goes takes it away only while it is still its own.
void OfferTakeAction(const void* owner, std::function<void()> action);
void WithdrawTakeAction(const void* owner);

// The log lines of a take: "Input feed: take ITEM at (X, Y)" and the error
// "Input feed: ITEM has no visible point".
void LogTake(const std::string& item, const IPoint& point);
void LogTakeNote(const std::string& text);
void LogTakeError(const std::string& text);
