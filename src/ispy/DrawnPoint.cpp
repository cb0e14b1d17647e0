/*
 * Finds where a picture shows by comparing three drawings of the screen pixel by pixel, then
 * measures how far each of those pixels lies from the edge of the area and answers with the
 * deepest. Buffers, depths and mask share one index, y * width + x with row 0 at the bottom, so no
 * step has to flip y. The remaining functions keep a single "take" test action together with its
 * current owner, and write the log lines of a take.
 */
#include "ispy/DrawnPoint.h"

#include "core/Log.h"
#include "gui/ScreenImpl.h"
#include "platform/InputFeed.h"
#include "render/RenderDevice.h"
#include "render/RenderTarget.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A pixel belongs to the picture when leaving it out changes the colour by
// more than this (the three channels' differences added up), and the two
// whole drawings differ there by no more than the noise allowed.
const int kShowsDifference = 48;
const int kNoise = 6;

// Alpha, the fourth byte, does not count. From (10, 10, 10) to (30, 30, 30) the result is 60,
// which passes kShowsDifference; to (20, 20, 20) it is 30, which does not.
int Difference(const uint8_t* a, const uint8_t* b)
{
    return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
}

// The screen (or `draw`) drawn into the target; its pixels, bottom row
// first. False when nothing could be read.
bool DrawInto(Render::Target* target, const std::function<void()>& draw, std::vector<uint8_t>& rgba)
{
    Render::BeginRenderToTarget(target, Color(0, 0, 0, 255));
    if (draw)
        draw();
    else
        Core::screen().Draw();
    Render::EndRenderToTarget();
    return renderDevice.GetDevice().ReadSurface(target->surface, 0, 0, target->width, target->height, rgba);
}

// Returns a reference to the one stored owner, so that OfferTakeAction and WithdrawTakeAction read
// and write the same pointer. Null means nobody has an action on offer.
const void*& TakeOwner()
{
    static const void* owner = nullptr;
    return owner;
}

} // namespace

// leaveOut must hold a callable, since it is called without a test; an empty draw is allowed.
DrawnArea FindDrawnArea(const std::function<void(bool)>& leaveOut, const std::function<void()>& draw, bool keepMask)
{
    DrawnArea area;
    const int width = renderDevice.GetScreenWidth(), height = renderDevice.GetScreenHeight();
    if (width <= 0 || height <= 0)
        return area;
    Render::Target* target = Render::CreateTarget(width, height);
    if (!target || !target->IsValid()) {
        Render::DeleteTarget(target);
        return area;
    }
    std::vector<uint8_t> whole, without, again;
    bool read = DrawInto(target, draw, whole);
    leaveOut(true);
    // DrawInto stands left of && so that it runs even after a failed read, and nothing returns
    // before leaveOut(false) has put the picture back. The second whole drawing comes last, so
    // something that moves meanwhile makes the two whole ones differ and is not taken for the
    // picture.
    read = DrawInto(target, draw, without) && read;
    leaveOut(false);
    read = DrawInto(target, draw, again) && read;
    Render::DeleteTarget(target);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // Here drawn is still false, which tells a failed reading from a screen that was read but
    // shows nothing of the picture (drawn true, pixels 0).
    if (!read || whole.size() < count * 4 || without.size() < count * 4 || again.size() < count * 4)
        return area;
    area.drawn = true;
    area.width = width;
    area.height = height;

    // The distance of each pixel of the area from its edge (city blocks;
    // outside the screen counts as edge), in two passes.
    std::vector<int> depth(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* a = &whole[i * 4];
        if (Difference(a, &again[i * 4]) <= kNoise && Difference(a, &without[i * 4]) > kShowsDifference) {
            depth[i] = 1;
            ++area.pixels;
        }
    }
    // Filled before the early return below, so a caller who asked for a mask gets a full-sized one
    // of zeros when nothing shows.
    if (keepMask) {
        area.mask.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            area.mask[i] = depth[i] > 0 ? 1 : 0;
    }
    if (area.pixels == 0)
        return area;
    const int big = width + height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int& d = depth[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (d == 0)
                continue;
            const int left = x > 0 ? depth[std::size_t(y) * std::size_t(width) + std::size_t(x - 1)] : 0;
            const int below = y > 0 ? depth[std::size_t(y - 1) * std::size_t(width) + std::size_t(x)] : 0;
            // The left and lower neighbours already hold their values of this pass. In a 5 by 5
            // block the centre gets 3 and the top right corner 5, because the near edges above and
            // to the right are not known yet.
            d = std::min(big, std::min(left, below) + 1);
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x) {
            int& d = depth[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (d == 0)
                continue;
            const int right = x + 1 < width ? depth[std::size_t(y) * std::size_t(width) + std::size_t(x + 1)] : 0;
            const int above = y + 1 < height ? depth[std::size_t(y + 1) * std::size_t(width) + std::size_t(x)] : 0;
            // Running backwards brings in those other two edges: the corner of the 5 by 5 block
            // drops from 5 to 1, while the centre stays 3. The value is final now, so the deepest
            // can be picked in the same pass. With equal depths the strict comparison keeps the
            // first one met, the topmost and then the rightmost.
            d = std::min(d, std::min(right, above) + 1);
            if (d > area.depth) {
                area.depth = d;
                area.deepest = IPoint(x, y);
            }
        }
    return area;
}

void OfferTakeAction(const void* owner, std::function<void()> action)
{
    TakeOwner() = owner;
    Platform::RegisterFeedTestAction("take", std::move(action));
}

void WithdrawTakeAction(const void* owner)
{
    // If screen A offers, then B offers and A closes afterwards, A is no longer the owner and B's
    // action stays registered.
    if (TakeOwner() != owner)
        return;
    TakeOwner() = nullptr;
    Platform::UnregisterFeedTestAction("take");
}

void LogTake(const std::string& item, const IPoint& point)
{
    appLog.WriteBlack("Input feed: take " + item + " at (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                      ")");
}

void LogTakeNote(const std::string& text)
{
    appLog.WriteBlack("Input feed: " + text);
}

void LogTakeError(const std::string& text)
{
    appLog.LogError("Input feed: " + text);
}
