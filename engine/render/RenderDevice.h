// The render device: the one object through which the engine draws. It picks
// the display mode, creates the drawing context for the game window, keeps
// the frame bracket, the 2D projection of the logical screen, the matrix
// stacks, render states, the current drawing colour and clip rectangles, and
// rebuilds device objects after a reset.
//
// Matrices use row vectors (p' = p × M), stored row by row.
#pragma once

#include "core/Math.h"
#include "core/Types.h"
#include "platform/GlDevice.h"
#include "platform/GlWindow.h"
#include "render/VertexBatchDevice.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Render {
class Texture;
class Target;
class VolumeTexture;
class ShaderProgram;
class ShaderProgramDX8;
}
namespace SceneGraph {
struct VertexBufferD3D8;
struct IndexBufferD3D8;
}
struct Vertex;
class VertexBuffer;

class RenderDeviceImpl : public VertexBatchDevice
{
public:
    // Matrix modes.
    enum { ModeWorld = 1, ModeProjection = 2, ModeTexture0 = 3, ModeTexture7 = 10 };

    RenderDeviceImpl();
    ~RenderDeviceImpl();
    RenderDeviceImpl(const RenderDeviceImpl&) = delete;
    RenderDeviceImpl& operator=(const RenderDeviceImpl&) = delete;

    // ---- device and display ---------------------------------------------------
    // The logical screen (the game's coordinate space), 800×600 until the
    // application gives its own size.
    void SetLogicalSize(int width, int height);
    // The application's setting: search the mode list even when the desktop
    // has another aspect.
    void SetForceNativeResolution(bool on) { forceNativeResolution_ = on; }

    // Writes the adapter lines to the log.
    void LogAdapterInfo();
    // The full-screen mode for a logical screen of the given size.
    Platform::DisplayMode ChooseDisplayMode(int width, int height);
    // Creates the drawing context for the window with a back buffer of the
    // given size. A failure ends the program with a message in the log and
    // on stderr.
    void Create(int width, int height, Platform::GlWindow* window);
    // Rebuilds for a lost device or a window-mode switch. False when the
    // display refused the mode: the window and the back buffer stay as
    // they were (the window's LastError() says why).
    bool ResetDevice(bool windowed, int width, int height);
    // Once per frame: true when the frame must be skipped.
    bool CheckDeviceLost();
    bool IsCreated() const { return created_; }
    bool IsWindowed() const { return windowed_ != 0; }
    int GetBackBufferWidth() const { return backBufferWidth_; }
    int GetBackBufferHeight() const { return backBufferHeight_; }
    int GetUsedVideoMemoryMB() const;
    void SetCompressTextures(bool on) { compressTextures_ = on ? 1 : 0; }
    bool GetCompressTextures() const { return compressTextures_ != 0; }
    // True when textures must have power-of-two sizes.
    bool IsPow2Only() const { return pow2Only_ != 0; }

    // The filtered and sorted display-mode list and the desktop mode.
    const std::vector<Platform::DisplayMode>& GetDisplayModes();
    const Platform::DisplayMode& GetDesktopMode();
    // Replaces both (mode lists differ from machine to machine).
    void SetDisplayModesForTest(const std::vector<Platform::DisplayMode>& rawModes,
                                const Platform::DisplayMode& desktop);

    // The drawing device under this object, for code that sets render and
    // texture-stage states of its own.
    Platform::GlDevice& GetDevice() override { return gl_; }

    // ---- objects rebuilt by a reset ---------------------------------------------
    // Dynamic textures (rewritten often); a reset releases them and uploads
    // them again.
    void AddTexture(Render::Texture* texture);
    void RemoveTexture(Render::Texture* texture);
    const std::set<Render::Texture*>& GetDynamicTextures() const { return dynamicTextures_; }
    // Render targets made by the device.
    std::vector<Render::Target*>& GetTargets() { return targets_; }
    // Shader programs.
    void AddShaderProgram(Render::ShaderProgramDX8* program);
    void RemoveShaderProgram(Render::ShaderProgramDX8* program);
    const std::set<Render::ShaderProgramDX8*>& GetShaderPrograms() const { return shaderPrograms_; }

    // What a reset does with each kind of object; set by the classes that own
    // them. Unset hooks are skipped.
    struct ResetHooks
    {
        std::function<void(Render::Target*)> releaseTargetSurfaces;   // before the reset
        std::function<void(Render::ShaderProgramDX8*)> releaseShaders;
        std::function<void(Render::Texture*)> releaseTexture;
        std::function<void(Render::Texture*)> reuploadTexture;        // after the reset
        std::function<void(Render::Target*)> recreateTargetSurfaces;
        std::function<void(Render::ShaderProgramDX8*)> recreateShaders;
    };
    ResetHooks& GetResetHooks() { return hooks_; }

    // Lets tests go through the lost-device path, which GL never takes by
    // itself: the device reports "lost" until RestoreDeviceForTest, then
    // "ready to reset" once.
    void LoseDeviceForTest();
    void RestoreDeviceForTest();

    // ---- texture binding state on stage 0 (kept here, used by texture code) ----
    Render::Texture* boundTexture = nullptr;
    Render::Target* boundTarget = nullptr;
    Render::VolumeTexture* boundVolumeTexture = nullptr;
    unsigned stage0Texture = 0;
    int stagesInUse = 0;
    // The shader program whose vertex shader was bound last (kept by the
    // programs themselves), or null.
    Render::ShaderProgram* currentShaderProgram = nullptr;

    // ---- frame -------------------------------------------------------------------
    void BeginScene();
    void EndScene();
    void Present();

    // Consecutive 2D quads (the rectangle and quad functions, glyph quads,
    // DrawModulated) drawn under the same states go to GL as one draw. On
    // by default; off, every quad is drawn on its own as it comes.
    void SetBatching(bool on) { gl_.SetBatching(on); }
    bool IsBatching() const { return gl_.IsBatching(); }

    // ---- 2D mode and the logical screen --------------------------------------------
    void Begin2D();
    void Begin2DInRect(int x, int y, int width, int height);
    void End2D();
    void SetOrthoProjection(float width, float height, float zNear, float zFar);
    void SetProjectionOffCenter(float left, float right, float bottom, float top, float zNear, float zFar);
    bool IsWideScreen() const;
    bool IsNarrowScreen() const;
    // Where the logical screen lies in the back buffer, in pixels.
    void GetLogicalScreenArea(float& x0, float& x1, float& y0, float& y1) const;
    // Where the logical screen lies on the whole display, in logical units.
    void GetScreenRect(float& x0, float& x1, float& y0, float& y1) const;
    void SetViewport(int x, int y, int width, int height);
    void ResetViewport();
    void SetFullViewport();
    int GetScreenWidth() const { return logicalWidth_; }
    int GetScreenHeight() const { return logicalHeight_; }

    // ---- matrices -----------------------------------------------------------------
    void SetMatrixMode(int mode);
    int GetMatrixMode() const { return matrixMode_; }
    void PushMatrix();
    void PopMatrix();
    void LoadIdentity();
    void LoadMatrix(const Matrix4& m);
    void MultMatrix(const Matrix4& m);
    void Translate(const Vector3& v);
    void Rotate(const Vector3& axis, float degrees);
    void ScaleUniform(float s);
    void Scale(float x, float y, float z);
    void SetWorldMatrices(const std::vector<Matrix4>& matrices);
    Matrix4 GetCurrentMatrix() const;
    size_t GetStackDepth() const { return selectedStack_->size(); }

    // ---- render states -----------------------------------------------------------------
    void SetBlendMode(int mode);
    void SetAlphaBlending(bool on);
    void SetAlphaTest(int reference);
    int GetAlphaTest() const { return alphaReference_; }
    void SetLighting(bool on);
    void SetDepthTest(bool on);
    void SetCullMode(bool on);
    void SetColor(const Color& color);
    Color GetColor() const;
    uint32_t GetColorARGB() const override { return currentColor_; }
    void SetColorARGB(uint32_t argb) { currentColor_ = argb; }
    void SetTextureFactorMode();
    void SetMaterial(const Platform::MaterialColors& material);

    // ---- clip rectangles ------------------------------------------------------------------
    // `edges`: four bytes, low byte first: left, top, right, bottom edge.
    void PushClipRect(float x, float y, float width, float height, uint32_t edges);
    void PopClipRect();
    int GetClipPlaneCount() const { return clipPlaneCount_; }

    // ---- immediate primitives (vertices straight from memory) ---------------------------
    void DrawTriangleUV(float x0, float y0, float x1, float y1, float x2, float y2,
                        float u0, float v0, float u1, float v1, float u2, float v2);
    void DrawTriangle(float x0, float y0, float x1, float y1, float x2, float y2,
                      float u0, float v0, float u1, float v1, float u2, float v2,
                      uint32_t c0, uint32_t c1, uint32_t c2);
    void DrawQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                  uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                  float uA, float uB, float vA, float vB);
    void DrawQuadVertices(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                          uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                          float u0, float v0, float u1, float v1,
                          float u2, float v2, float u3, float v3);
    void DrawQuadStripVertices(const Vertex* vertices);
    void DrawLine(const Vector3& p0, const Vector3& p1);
    void DrawDepthStrip(VertexBuffer& buffer);

    // ---- device buffers for meshes ----------------------------------------------------
    std::shared_ptr<SceneGraph::VertexBufferD3D8> CreateVertexBuffer(int count, int stride, uint32_t format);
    std::shared_ptr<SceneGraph::IndexBufferD3D8> CreateIndexBuffer(int count);
    void DrawIndexedMesh(const SceneGraph::VertexBufferD3D8& vertices, const SceneGraph::IndexBufferD3D8& indices);

    // Size adjustment of the texture bound on stage 0 (an image padded to a
    // larger texture shows only its image). False when nothing changed.
    bool AdjustBoundTextureUV(FRect& rect, FRect& uv) const override;
    bool AdjustBoundTextureRect(FRect& uv) const;

private:
    void EnumerateDisplayModes();
    void SetDefaultStates();
    void ApplyAlphaTest();
    int TransformOfMode() const;   // the device transform of the matrix mode, 0 when none
    [[noreturn]] void Fatal(const std::string& what);

    Platform::GlDevice gl_;
    bool created_ = false;
    // Display modes and the desktop mode (read on first use).
    bool modesRead_ = false;
    std::vector<Platform::DisplayMode> displayModes_;
    Platform::DisplayMode desktopMode_;
    int windowed_ = 1;
    Platform::GlWindow* window_ = nullptr;
    int backBufferWidth_ = 0;
    int backBufferHeight_ = 0;
    uint8_t compressTextures_ = 0;
    long initialTextureMemory_ = 0;
    uint8_t pow2Only_ = 0;
    std::set<Render::Texture*> dynamicTextures_;
    std::vector<Render::Target*> targets_;
    std::set<Render::ShaderProgramDX8*> shaderPrograms_;
    int alphaReference_ = 1;
    ResetHooks hooks_;
    int testLevel_ = 0;   // 0 ready, 1 lost, 2 ready to reset

    int logicalWidth_ = 800;
    int logicalHeight_ = 600;
    bool forceNativeResolution_ = false;

    std::vector<Matrix4> worldStack_;
    std::vector<Matrix4> projectionStack_;
    std::vector<Matrix4> textureStack_;
    std::vector<Matrix4>* selectedStack_ = &worldStack_;
    int matrixMode_ = ModeWorld;
    uint32_t currentColor_ = 0xFFFFFFFF;
    int clipPlaneCount_ = 0;
    std::deque<int> savedClipPlaneCounts_;
};

// The one device of the program.
extern RenderDeviceImpl renderDevice;
