// Render targets: textures the engine draws into instead of the back buffer,
// so that a composed picture can be drawn later as one textured rectangle,
// bound as a texture or saved as a JPEG file.
//
// A target's texture has power-of-two sizes; its content fills the rectangle
// (0, 0, width, height). Drawing into a target turns y over, so the texture
// holds its rows bottom first like every other texture of the engine.
//
// The device keeps every target in its target list; a device reset releases
// their surfaces and makes new ones (content lost, marked for a redraw).
#pragma once

#include "core/Types.h"
#include "platform/GlDevice.h"

#include <cstdint>
#include <string>

namespace Render {

class Target {
public:
    // Computes the texture sizes; the device objects are made by CreateTarget.
    Target(int width, int height);
    virtual ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool IsPadded() const { return width != textureWidth || height != textureHeight; }
    // Turns a point relative to the content (0 to 1) into texture coordinates.
    void ScaleToTexture(FPoint& point) const;
    // Binds the target's texture on a stage (see BindTarget) unless bound.
    void Bind(int stage, int mode);
    bool IsValid() const { return valid != 0; }
    bool NeedsRedraw() const { return !valid || needsRedraw; }
    // Draws the content as a rectangle at `position` in the current colour.
    void Draw(const IPoint& position);
    // Copies the content into the shared image buffer (engine layout: four
    // bytes B, G, R, A a pixel, bottom row first). False on any failure.
    bool ReadPixels();
    // ReadPixels, then a JPEG file of width × height (top row first).
    bool SaveJpeg(const std::string& path, int quality);

    // Colour texture, depth buffer and framebuffer; all 0 while not valid.
    Platform::SurfaceIds surface;
    uint8_t valid = 1;
    uint8_t needsRedraw = 1;
    uint8_t bound = 0;
    int width = 0, height = 0;
    int textureWidth = 1, textureHeight = 1;
};

// ---- the device side ------------------------------------------------------------
// Makes a target with its surfaces and adds it to the device's target list.
Target* CreateTarget(int width, int height);
// Removes the target from the list, deletes it and nulls the pointer.
void DeleteTarget(Target*& target);
// Draws into the target from now on: cleared to `colour` (depth to 1), a
// projection of the texture's size and the y flip pushed on the current
// matrix; the target no longer needs a redraw.
void BeginRenderToTarget(Target* target, const Color& colour);
// The same, cleared to transparent black.
void BeginRenderToTargetTransparent(Target* target);
// Back to the back buffer, with the projection and viewport from before.
void EndRenderToTarget();
// True between BeginRenderToTarget and EndRenderToTarget.
bool IsRenderingToTarget();
// Binds the target's texture on a stage; mode 0 modulates it with the
// current colour, other modes take the texture combine table.
void BindTarget(int stage, Target* target, int mode);

} // namespace Render

// Owns one target of a fixed size, makes it anew when it is missing or needs
// a redraw, and draws it. Usage: if NeedsRedraw(): BeginRender(colour), draw,
// EndRender(); then Draw(position).
class RenderTargetHolder {
public:
    RenderTargetHolder(int width, int height) : width(width), height(height) {}

    void Release();
    void BeginRender(const Color& colour);
    void EndRender();
    bool NeedsRedraw() const { return target && target->NeedsRedraw(); }
    bool IsValid() const { return target && target->IsValid(); }
    // Draws the target at `position` with alpha blending as the blend flag
    // says (nothing without a valid target).
    void Draw(const IPoint& position);
    void Bind();

    Render::Target* target = nullptr;
    int width = 0, height = 0;
    uint8_t blend = 0;
};
