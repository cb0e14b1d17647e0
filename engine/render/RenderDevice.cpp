/*
 * Draws through GL behind an interface of render states, transforms and vertex formats in the
 * Direct3D manner. Create makes the context and must succeed before anything is drawn; a frame
 * then runs from BeginScene through the draw calls to EndScene and Present. The live matrices and
 * states are held by gl_, while this class keeps what it must save or reapply: matrix stacks, the
 * current colour, the alpha reference and the clip plane count. Positions are in logical screen
 * units, which SetViewport maps into the back buffer with bars where the aspects differ.
 * ResetDevice rebuilds the registered textures, targets and shaders through hooks_.
 */
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/UploadQueue.h"
#include "render/VertexBuffer.h"

#include "core/Log.h"
#include "platform/GlWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>


using Platform::RenderState;
using Platform::StageState;

// The global device and the particle batch it sizes. Defined together so
// that the batch is destroyed before the device.
// Constructed before, and destroyed after, the ordinary static objects of the
// program (right after the log), so that the resources they own can still
// release their device objects when they are destroyed.
RenderDeviceImpl renderDevice __attribute__((init_priority(102)));
VertexBufferIndexed particleBatch;

// Lets batch code reach the global device through the VertexBatchDevice interface alone, without
// depending on RenderDeviceImpl.
VertexBatchDevice& batchDevice()
{
    return renderDevice;
}

namespace {

// Largest difference between two width to height ratios that still counts as the same shape.
// 1366x768 (1.7786) matches 1920x1080 (1.7778), while 1280x800 (1.6) does not.
const float kAspectTolerance = 0.005f;

// Starting point for the projection and texture matrices below, which set just their non-zero
// elements. A new Matrix4 will not do for that, since this file uses it as the identity.
Matrix4 ZeroMatrix()
{
    Matrix4 m;
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    return m;
}

// Copies as many floats as a Matrix4 holds, so f must point to a full matrix of 16.
Matrix4 FromFloats(const float* f)
{
    Matrix4 m;
    std::memcpy(m.m, f, sizeof m.m);
    return m;
}

// Rotation about an arbitrary axis, for row vectors.
Matrix4 RotationAxis(const Vector3& axis, float angle)
{
    // The formula needs a unit axis, so the axis is normalised first. An axis of length zero has
    // no direction and would divide by zero; it is replaced by the z axis.
    float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    Vector3 a = len > 0.0f ? Vector3(axis.x / len, axis.y / len, axis.z / len) : Vector3(0, 0, 1);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix4 m;
    // With row vectors each row is the image of one axis. For 90 degrees about z, c = 0, s = 1 and
    // t = 1, so row 0 becomes (0, 1, 0): the x axis turns onto the y axis. The elements not set
    // here keep their identity values.
    m.m[0] = t * a.x * a.x + c;        m.m[1] = t * a.x * a.y + s * a.z;  m.m[2] = t * a.x * a.z - s * a.y;
    m.m[4] = t * a.x * a.y - s * a.z;  m.m[5] = t * a.y * a.y + c;        m.m[6] = t * a.y * a.z + s * a.x;
    m.m[8] = t * a.x * a.z + s * a.y;  m.m[9] = t * a.y * a.z - s * a.x;  m.m[10] = t * a.z * a.z + c;
    return m;
}

// One bit for each of the first count clip planes: 4 gives 0xF, 0 gives 0. Shifting a 32-bit value
// by 32 is undefined in C++, so a count of 32 or more is answered separately.
uint32_t PlaneMask(int count)
{
    return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
}

// How the logical aspect compares with the back buffer's full-screen: below
// zero when the logical one is narrower (the screen is wider), above zero
// when it is wider, zero when they match, windowed or without a back buffer.
int CompareAspects(bool windowed, int logicalWidth, int logicalHeight, int backWidth, int backHeight)
{
    // Checking the height here also keeps the division below from dividing by zero before the back
    // buffer has a size.
    if (windowed || backHeight <= 0)
        return 0;
    const float logical = float(logicalWidth) / float(logicalHeight);
    const float back = float(backWidth) / float(backHeight);
    if (std::fabs(logical - back) < kAspectTolerance)
        return 0;
    // A logical 800x600 (1.333) on a 1920x1080 back buffer (1.778) gives -1, so the bars go to the
    // left and right.
    return logical < back ? -1 : (logical > back ? 1 : 0);
}

} // namespace

// Selects the world stack at once, so PushMatrix and PopMatrix have a valid stack even before the
// first SetMatrixMode. The pointer refers to a member of this same object.
RenderDeviceImpl::RenderDeviceImpl()
{
    worldStack_.reserve(32);
    projectionStack_.reserve(32);
    textureStack_.reserve(32);
    selectedStack_ = &worldStack_;
    matrixMode_ = ModeWorld;
    currentColor_ = 0xFFFFFFFF;
    // The display modes are read on first use: the video system is not
    // started during static initialisation.
}

RenderDeviceImpl::~RenderDeviceImpl() = default;

// A zero or negative size is ignored and the old one stays, because the aspect and viewport
// calculations divide by both values. The viewport is not recomputed here; a new size reaches it
// with the next SetViewport or ResetViewport.
void RenderDeviceImpl::SetLogicalSize(int width, int height)
{
    if (width > 0 && height > 0) {
        logicalWidth_ = width;
        logicalHeight_ = height;
    }
}

// Does not return, so callers carry on after it without a return of their own. The text goes to
// stderr as well as the log and is flushed by hand, since _Exit need not flush open streams.
void RenderDeviceImpl::Fatal(const std::string& what)
{
    const std::string text = "The render device cannot continue: " + what;
    appLog.WriteError("Render device", text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // No cleanup: the GL state is unusable and destructors would touch it.
    std::_Exit(1);
}

// ---- adapter and display modes ------------------------------------------------------

void RenderDeviceImpl::LogAdapterInfo()
{
    Platform::AdapterInfo info = Platform::GetAdapterInfo();
    appLog.WritePlain("D3D Driver: " + info.vendor);
    appLog.WritePlain("Description: " + info.renderer);
    appLog.WritePlain("Version: " + info.version);
}

void RenderDeviceImpl::EnumerateDisplayModes()
{
    // Set before the query, so that an empty answer is remembered too and the getters do not ask
    // the video system again on each call.
    modesRead_ = true;
    Platform::DisplayMode desktop;
    // When the desktop mode cannot be read, desktopMode_ keeps its earlier value, and that value's
    // format then decides which modes are listed.
    if (Platform::GetDesktopMode(desktop))
        desktopMode_ = desktop;
    std::vector<Platform::DisplayMode> raw = Platform::ListDisplayModes();
    SetDisplayModesForTest(raw, desktopMode_);
}

// Builds the sorted list ChooseDisplayMode relies on: modes in the desktop's format, one per size.
// EnumerateDisplayModes ends here too, so real and test modes go through the same filter. As
// modesRead_ is set, a list given here is not replaced by a later getter call.
void RenderDeviceImpl::SetDisplayModesForTest(const std::vector<Platform::DisplayMode>& raw,
                                              const Platform::DisplayMode& desktop)
{
    modesRead_ = true;
    desktopMode_ = desktop;
    displayModes_.clear();
    displayModes_.reserve(50);
    for (const Platform::DisplayMode& m : raw) {
        if (m.format != desktop.format)
            continue;
        auto same = std::find_if(displayModes_.begin(), displayModes_.end(), [&](const Platform::DisplayMode& e) {
            return e.width == m.width && e.height == m.height;
        });
        if (same != displayModes_.end()) {
            // Of several modes of one size the fastest stays: 1920x1080 at 60 and then at 144
            // leaves a single entry at 144.
            if (m.refreshRate > same->refreshRate)
                *same = m;
        } else {
            displayModes_.push_back(m);
        }
    }
    // Ascending by width, then height. ChooseDisplayMode needs this order: its first match among
    // larger modes is the narrowest one that fits, and the last entry is the widest.
    std::stable_sort(displayModes_.begin(), displayModes_.end(),
                     [](const Platform::DisplayMode& a, const Platform::DisplayMode& b) {
                         return a.width != b.width ? a.width < b.width : a.height < b.height;
                     });
}

const std::vector<Platform::DisplayMode>& RenderDeviceImpl::GetDisplayModes()
{
    if (!modesRead_)
        EnumerateDisplayModes();
    return displayModes_;
}

const Platform::DisplayMode& RenderDeviceImpl::GetDesktopMode()
{
    if (!modesRead_)
        EnumerateDisplayModes();
    return desktopMode_;
}

// Picks a mode in falling order of preference: the desktop mode if the shapes differ, the exact
// size, the next wider mode of the same shape, the widest listed mode, the desktop. The height
// must not be zero, as the aspect is computed from it. GetDisplayModes comes first because it also
// fills desktopMode_.
Platform::DisplayMode RenderDeviceImpl::ChooseDisplayMode(int width, int height)
{
    const std::vector<Platform::DisplayMode>& modes = GetDisplayModes();
    const float aspect = float(width) / float(height);
    if (!forceNativeResolution_ && desktopMode_.height > 0) {
        const float desktopAspect = float(desktopMode_.width) / float(desktopMode_.height);
        // Asking for 800x600 (1.333) on a 1920x1080 desktop (1.778) returns the desktop mode, and
        // the logical screen area then leaves bars at the sides. With forceNativeResolution_ set
        // this step is skipped and the list is searched instead.
        if (std::fabs(aspect - desktopAspect) > kAspectTolerance)
            return desktopMode_;
    }
    for (const Platform::DisplayMode& m : modes)
        if (m.width == width && m.height == height)
            return m;
    // If 1280x720 is not listed but 1600x900 and 1920x1080 are, this returns 1600x900, the first
    // one that is wider and of the same shape.
    for (const Platform::DisplayMode& m : modes)
        if (m.height > 0 && std::fabs(float(m.width) / float(m.height) - aspect) < kAspectTolerance &&
            m.width > width)
            return m;
    if (!modes.empty())
        return modes.back();
    // Nothing listed (a display-less driver): the desktop is all there is.
    return desktopMode_.width > 0 ? desktopMode_ : Platform::DisplayMode{width, height, 0, 0};
}

// ---- creation and reset -------------------------------------------------------------------

void RenderDeviceImpl::Create(int width, int height, Platform::GlWindow* window)
{
    if (!window)
        Fatal("no window to draw into");
    // Stored before the viewport is set at the end, because GetLogicalScreenArea computes from the
    // back buffer size and the windowed flag.
    backBufferWidth_ = width;
    backBufferHeight_ = height;
    window_ = window;
    windowed_ = window->IsWindowed() ? 1 : 0;
    if (!window->CreateContext())
        Fatal(window->LastError());
    std::string error;
    if (!gl_.Init(window, width, height, error))
        Fatal(error);
    // From here on ResetDevice does its full work; before this it stops after the target and
    // shader release hooks.
    created_ = true;
    initialTextureMemory_ = 0;   // GL does not report free texture memory
    SetDefaultStates();
    particleBatch.Resize(1200, 0);
    SetViewport(0, 0, logicalWidth_, logicalHeight_);
}

// Brings the device to its starting states, both after creation and after every full reset. The
// alpha test is reapplied from alphaReference_ rather than cleared, so a reference set earlier
// survives a reset.
void RenderDeviceImpl::SetDefaultStates()
{
    const Platform::DeviceCaps& caps = gl_.Caps();
    appLog.WriteBlack(std::string("Textures pow2: ") + (caps.pow2Only ? "true" : "false") +
                      " conditional non-pow2: " + (caps.nonPow2Conditional ? "true" : "false"));
    // Power of two sizes are required only if the device offers no conditional support for other
    // sizes: pow2Only with nonPow2Conditional gives false.
    pow2Only_ = caps.pow2Only && !caps.nonPow2Conditional;

    gl_.SetRenderState(RenderState::CullMode, Platform::CullNone);
    gl_.SetRenderState(RenderState::Lighting, 0);
    gl_.SetRenderState(RenderState::ZEnable, 1);
    gl_.SetRenderState(RenderState::ZWriteEnable, 0);
    ApplyAlphaTest();
    gl_.SetRenderState(RenderState::FogEnable, 0);
    gl_.SetRenderStateFloat(RenderState::FogStart, 0.0f);
    gl_.SetRenderStateFloat(RenderState::FogEnd, 1.0f);
    gl_.SetRenderState(RenderState::FogTableMode, Platform::FogLinear);
    gl_.SetRenderState(RenderState::FogColor, 0xFF012F8D);
    if (caps.rasterCaps != 0)
        gl_.SetRenderState(RenderState::EdgeAntialias, 1);
    SetBlendMode(0);
}

// Releases device objects, changes the window mode, then rebuilds in the order textures, targets,
// shaders. The texture loops walk a copy of the set, so a hook may register or remove textures
// without upsetting the iteration. Returns whether the window took the mode; a refusal still
// rebuilds everything at the old size. Before the device exists it returns true.
bool RenderDeviceImpl::ResetDevice(bool windowed, int width, int height)
{
    // Vertices still waiting in the batch must be drawn while the textures and targets they use
    // exist.
    gl_.FlushBatch();
    // 1-2: objects in device memory that do not survive a reset.
    if (hooks_.releaseTargetSurfaces)
        for (Render::Target* t : targets_)
            hooks_.releaseTargetSurfaces(t);
    if (hooks_.releaseShaders)
        for (Render::ShaderProgramDX8* p : shaderPrograms_)
            hooks_.releaseShaders(p);
    // 3: nothing more before the device exists.
    if (!window_ || !created_)
        return true;
    // 4: dynamic textures.
    if (hooks_.releaseTexture)
        for (Render::Texture* t : std::vector<Render::Texture*>(dynamicTextures_.begin(), dynamicTextures_.end()))
            hooks_.releaseTexture(t);
    // 5-6: the new window mode and back buffer; a mode the display refuses
    // leaves the window, and so the back buffer, as they were.
    const bool switched = window_->SetMode(windowed, width, height);
    // The stored size changes only when the window did, so the resize below and the viewport
    // calculation keep matching the real window.
    if (switched) {
        backBufferWidth_ = width;
        backBufferHeight_ = height;
        windowed_ = windowed ? 1 : 0;
    }
    std::string error;
    if (!gl_.ResizeBackBuffer(backBufferWidth_, backBufferHeight_, error))
        Fatal(error);
    // 7-9
    SetDefaultStates();
    // The live world, projection and first texture matrices restart as identity. Matrices saved by
    // PushMatrix stay on their stacks and can still be popped.
    const Matrix4 identity;
    gl_.SetTransform(Platform::TransformWorld, identity.m);
    gl_.SetTransform(Platform::TransformProjection, identity.m);
    gl_.SetTransform(Platform::TransformTexture0, identity.m);
    SetViewport(0, 0, logicalWidth_, logicalHeight_);
    // 10-12: rebuild.
    if (hooks_.reuploadTexture)
        for (Render::Texture* t : std::vector<Render::Texture*>(dynamicTextures_.begin(), dynamicTextures_.end()))
            hooks_.reuploadTexture(t);
    if (hooks_.recreateTargetSurfaces)
        for (Render::Target* t : targets_)
            hooks_.recreateTargetSurfaces(t);
    if (hooks_.recreateShaders)
        for (Render::ShaderProgramDX8* p : shaderPrograms_)
            hooks_.recreateShaders(p);
    return switched;
}

// Steps through the test states: 0 is normal, 1 reports the device as lost, and 2 performs one
// reset and goes back to 0. The reset thus runs inside the caller's next check and not in
// RestoreDeviceForTest.
bool RenderDeviceImpl::CheckDeviceLost()
{
    // GL keeps its objects; only the test hook makes the device lost.
    if (testLevel_ == 1)
        return true;
    if (testLevel_ == 2) {
        testLevel_ = 0;
        ResetDevice(windowed_ != 0, backBufferWidth_, backBufferHeight_);
    }
    return false;
}

void RenderDeviceImpl::LoseDeviceForTest()
{
    testLevel_ = 1;
}

// Has an effect only after LoseDeviceForTest; in any other state no reset is requested.
void RenderDeviceImpl::RestoreDeviceForTest()
{
    if (testLevel_ == 1)
        testLevel_ = 2;
}

int RenderDeviceImpl::GetUsedVideoMemoryMB() const
{
    // GL reports no free texture memory; the figure stays 0.
    return int(initialTextureMemory_ >> 20);
}

// Registers a texture for the release and upload hooks of ResetDevice. Just the pointer is stored,
// so the texture must be taken out with RemoveTexture before it is destroyed, or the next reset
// would hand a dead pointer to the hooks.
void RenderDeviceImpl::AddTexture(Render::Texture* texture)
{
    if (texture)
        dynamicTextures_.insert(texture);
}

void RenderDeviceImpl::RemoveTexture(Render::Texture* texture)
{
    dynamicTextures_.erase(texture);
}

// Follows the same rule as AddTexture: the pointer is not owned and must be removed before the
// program is destroyed.
void RenderDeviceImpl::AddShaderProgram(Render::ShaderProgramDX8* program)
{
    if (program)
        shaderPrograms_.insert(program);
}

void RenderDeviceImpl::RemoveShaderProgram(Render::ShaderProgramDX8* program)
{
    shaderPrograms_.erase(program);
}

// ---- frame -------------------------------------------------------------------------------

void RenderDeviceImpl::BeginScene()
{
    // Each frame starts by giving GL every state once, so that nothing done
    // to GL outside the device between frames can outlive the frame.
    gl_.ResyncState();
    // Clears to opaque black and to depth 1, the far end of the range, so the first thing drawn
    // passes a less-or-equal depth test.
    gl_.Clear(Platform::ClearTarget | Platform::ClearZBuffer, 0xFF000000, 1.0f);
}

// Sends the quads still collected by the batch to GL, so that they belong to this frame.
void RenderDeviceImpl::EndScene()
{
    gl_.FlushBatch();
}

void RenderDeviceImpl::Present()
{
    gl_.Present();
}

// ---- 2D mode and the logical screen ------------------------------------------------------------

void RenderDeviceImpl::Begin2D()
{
    // Saves projection and world on their own stacks for End2D, ending in world mode so that later
    // Translate or Scale calls move the drawing. The matrices must be pushed before they are
    // replaced, as PushMatrix reads the live ones. The view matrix becomes identity without being
    // saved, and End2D does not bring it back.
    SetMatrixMode(ModeProjection);
    PushMatrix();
    SetMatrixMode(ModeWorld);
    PushMatrix();
    SetOrthoProjection(float(logicalWidth_), float(logicalHeight_), -1000.0f, 1000.0f);
    const Matrix4 identity;
    gl_.SetTransform(Platform::TransformWorld, identity.m);
    gl_.SetTransform(Platform::TransformView, identity.m);
}

// Like Begin2D, but confined to a rectangle of the logical screen. Viewport and projection get the
// same width and height, so one drawing unit keeps its size and coordinates start at the
// rectangle's corner. End2D restores the matrices but not the viewport; that takes ResetViewport.
void RenderDeviceImpl::Begin2DInRect(int x, int y, int width, int height)
{
    SetViewport(x, y, width, height);
    SetMatrixMode(ModeProjection);
    PushMatrix();
    SetMatrixMode(ModeWorld);
    PushMatrix();
    SetOrthoProjection(float(width), float(height), -1000.0f, 1000.0f);
    const Matrix4 identity;
    gl_.SetTransform(Platform::TransformWorld, identity.m);
    gl_.SetTransform(Platform::TransformView, identity.m);
}

// Undoes one Begin2D or Begin2DInRect and leaves world mode selected. Each mode must be selected
// before its pop, because PopMatrix writes to the transform of the current mode.
void RenderDeviceImpl::End2D()
{
    SetMatrixMode(ModeWorld);
    PopMatrix();
    SetMatrixMode(ModeProjection);
    PopMatrix();
    SetMatrixMode(ModeWorld);
}

void RenderDeviceImpl::SetOrthoProjection(float w, float h, float zn, float zf)
{
    Matrix4 m = ZeroMatrix();
    m.m[0] = 2.0f / w;
    m.m[5] = 2.0f / h;
    m.m[10] = 1.0f / (zf - zn);
    // The halves shift the picture by half a logical unit: x = 0 lands at -1 - 1/w and y = 0 at -1
    // + 1/h. Without them the ends would fall exactly on -1 and 1.
    m.m[12] = -2.0f * (w / 2.0f + 0.5f) / w;
    m.m[13] = -2.0f * (h / 2.0f - 0.5f) / h;
    // Maps zn to depth 0 and zf to 1. With the -1000 and 1000 of Begin2D a z of 0 lands at 0.5,
    // leaving equal room in front and behind.
    m.m[14] = zn / (zn - zf);
    m.m[15] = 1.0f;
    gl_.SetTransform(Platform::TransformProjection, m.m);
}

// Perspective projection for a camera looking along negative z: m[11] makes w equal to -z. A point
// at z = -zn gets depth 0 and one at z = -zf gets depth 1. The bounds l, r, b and t are measured
// on the near plane and may be off centre; opposite bounds must differ, and so must zn and zf.
void RenderDeviceImpl::SetProjectionOffCenter(float l, float r, float b, float t, float zn, float zf)
{
    Matrix4 m = ZeroMatrix();
    m.m[0] = 2.0f * zn / (r - l);
    m.m[5] = 2.0f * zn / (t - b);
    m.m[8] = (l + r) / (r - l);
    m.m[9] = (t + b) / (t - b);
    m.m[10] = zf / (zn - zf);
    m.m[11] = -1.0f;
    m.m[14] = zn * zf / (zn - zf);
    gl_.SetTransform(Platform::TransformProjection, m.m);
}

bool RenderDeviceImpl::IsWideScreen() const
{
    return CompareAspects(windowed_, logicalWidth_, logicalHeight_, backBufferWidth_, backBufferHeight_) < 0;
}

bool RenderDeviceImpl::IsNarrowScreen() const
{
    return CompareAspects(windowed_, logicalWidth_, logicalHeight_, backBufferWidth_, backBufferHeight_) > 0;
}

// Returns, in back buffer pixels, the centred area that shows the logical screen. For a logical
// 800x600 on a full-screen 1920x1080 the width is 1080 * 1.333 = 1440, so x runs from 240 to 1680
// and y from 0 to 1080. Windowed, it is the whole back buffer.
void RenderDeviceImpl::GetLogicalScreenArea(float& x0, float& x1, float& y0, float& y1) const
{
    const float logical = float(logicalWidth_) / float(logicalHeight_);
    const float bw = float(backBufferWidth_), bh = float(backBufferHeight_);
    if (IsWideScreen()) {
        const float w = bh * logical;
        x0 = (bw - w) * 0.5f;
        x1 = x0 + w;
        y0 = 0.0f;
        y1 = bh;
    } else if (IsNarrowScreen()) {
        const float h = bw / logical;
        x0 = 0.0f;
        x1 = bw;
        y0 = (bh - h) * 0.5f;
        y1 = y0 + h;
    } else {
        x0 = 0.0f;
        x1 = bw;
        y0 = 0.0f;
        y1 = bh;
    }
}

// The counterpart of GetLogicalScreenArea in logical units: where the logical screen lies within a
// screen extended to the back buffer's shape. For 800x600 on 1920x1080 the extended width is 600 *
// 1.778 = 1066.7, so x runs from 133.3 to 933.3.
void RenderDeviceImpl::GetScreenRect(float& x0, float& x1, float& y0, float& y1) const
{
    const float lw = float(logicalWidth_), lh = float(logicalHeight_);
    // The 1.0 only avoids a division by zero. Without a back buffer height the aspects count as
    // equal, and the last branch does not use it.
    const float back = backBufferHeight_ > 0 ? float(backBufferWidth_) / float(backBufferHeight_) : 1.0f;
    if (IsWideScreen()) {
        const float w = lh * back;
        x0 = (w - lw) * 0.5f;
        x1 = x0 + lw;
        y0 = 0.0f;
        y1 = lh;
    } else if (IsNarrowScreen()) {
        const float h = lw / back;
        x0 = 0.0f;
        x1 = lw;
        y0 = (h - lh) * 0.5f;
        y1 = y0 + lh;
    } else {
        x0 = 0.0f;
        x1 = lw;
        y0 = 0.0f;
        y1 = lh;
    }
}

// Takes logical units and scales them into the area from GetLogicalScreenArea. With 800x600 on
// 1920x1080, x = 400 and width = 400 become 240 + 1440 * 0.5 = 960 and 720 pixels. Fractions are
// cut off, not rounded.
void RenderDeviceImpl::SetViewport(int x, int y, int width, int height)
{
    float x0, x1, y0, y1;
    GetLogicalScreenArea(x0, x1, y0, y1);
    const float lw = float(logicalWidth_), lh = float(logicalHeight_);
    Platform::Viewport vp;
    vp.x = int(x0 + (x1 - x0) * float(x) / lw);
    vp.y = int(y0 + (y1 - y0) * float(y) / lh);
    vp.width = int((x1 - x0) * float(width) / lw);
    vp.height = int((y1 - y0) * float(height) / lh);
    vp.minZ = 0.0f;
    vp.maxZ = 1.0f;
    gl_.SetViewport(vp);
}

void RenderDeviceImpl::ResetViewport()
{
    SetViewport(0, 0, logicalWidth_, logicalHeight_);
}

// Covers the entire back buffer in pixels, including the bars that SetViewport leaves out.
void RenderDeviceImpl::SetFullViewport()
{
    gl_.SetViewport(Platform::Viewport{0, 0, backBufferWidth_, backBufferHeight_, 0.0f, 1.0f});
}

// ---- matrices --------------------------------------------------------------------------------

int RenderDeviceImpl::TransformOfMode() const
{
    // Zero stands for a mode without a transform. The matrix methods test for it and then leave
    // the device's matrices alone.
    if (matrixMode_ == ModeWorld)
        return Platform::TransformWorld;
    if (matrixMode_ == ModeProjection)
        return Platform::TransformProjection;
    if (matrixMode_ >= ModeTexture0 && matrixMode_ <= ModeTexture7)
        return Platform::TransformTexture0 + (matrixMode_ - ModeTexture0);
    return 0;
}

// Chooses both the transform that the matrix methods change and the stack for pushes and pops.
// Modes other than the three tested here leave the stack selection as it was, so a push made in
// them goes to the stack selected before.
void RenderDeviceImpl::SetMatrixMode(int mode)
{
    matrixMode_ = mode;
    if (mode == ModeWorld)
        selectedStack_ = &worldStack_;
    else if (mode == ModeProjection)
        selectedStack_ = &projectionStack_;
    else if (mode == ModeTexture0)
        selectedStack_ = &textureStack_;
}

Matrix4 RenderDeviceImpl::GetCurrentMatrix() const
{
    const int which = TransformOfMode();
    if (!which)
        return ZeroMatrix();
    // Reads the matrix back from gl_, which holds the live one; the stacks contain saved copies
    // only.
    float f[16];
    gl_.GetTransform(which, f);
    return FromFloats(f);
}

void RenderDeviceImpl::PushMatrix()
{
    // In a mode without a transform this saves a zero matrix, so pushes and pops still pair up,
    // and PopMatrix then drops it without applying it.
    selectedStack_->push_back(GetCurrentMatrix());
}

// Restores the last saved matrix into the transform of the current mode, so the mode must be the
// one in which it was pushed. An empty stack is logged and changes nothing.
void RenderDeviceImpl::PopMatrix()
{
    if (selectedStack_->empty()) {
        appLog.LogError("PopMatrix: the matrix stack is empty");
        return;
    }
    const int which = TransformOfMode();
    if (which)
        gl_.SetTransform(which, selectedStack_->back().m);
    selectedStack_->pop_back();
}

void RenderDeviceImpl::LoadIdentity()
{
    const Matrix4 identity;
    LoadMatrix(identity);
}

void RenderDeviceImpl::LoadMatrix(const Matrix4& m)
{
    if (const int which = TransformOfMode())
        gl_.SetTransform(which, m.m);
}

void RenderDeviceImpl::MultMatrix(const Matrix4& m)
{
    if (const int which = TransformOfMode())
        gl_.MultiplyTransform(which, m.m);
}

// In the world and projection modes the shift is combined with the current matrix. In the texture
// modes it replaces the whole matrix, so an earlier texture scale is lost: call Translate first
// and ScaleUniform after it.
void RenderDeviceImpl::Translate(const Vector3& v)
{
    const int which = TransformOfMode();
    if (!which)
        return;
    if (matrixMode_ >= ModeTexture0) {
        // Coordinate pairs are transformed as (u, v, 1): the shift is row 2.
        Matrix4 m;
        m.m[8] = v.x;
        m.m[9] = v.y;
        gl_.SetTransform(which, m.m);
    } else {
        gl_.MultiplyTransform(which, Matrix4::Translation(v.x, v.y, v.z).m);
    }
}

void RenderDeviceImpl::Rotate(const Vector3& axis, float degrees)
{
    // Converts degrees to radians: 90 / 360 * 6.2831855 is about 1.5708.
    if (const int which = TransformOfMode())
        gl_.MultiplyTransform(which, RotationAxis(axis, degrees / 360.0f * 6.2831855f).m);
}

void RenderDeviceImpl::ScaleUniform(float s)
{
    const int which = TransformOfMode();
    if (!which)
        return;
    // A texture matrix gets the new scale in place of the old one and keeps its shift from row 2.
    // Scaling by 2 twice therefore leaves 2 here, whereas the multiplication in the other modes
    // gives 4.
    if (matrixMode_ >= ModeTexture0) {
        float current[16];
        gl_.GetTransform(which, current);
        Matrix4 m = ZeroMatrix();
        m.m[0] = m.m[5] = m.m[10] = m.m[15] = s;
        m.m[8] = current[8];
        m.m[9] = current[9];
        gl_.SetTransform(which, m.m);
    } else {
        gl_.MultiplyTransform(which, Matrix4::Scaling(s, s, s).m);
    }
}

void RenderDeviceImpl::Scale(float x, float y, float z)
{
    if (const int which = TransformOfMode())
        gl_.MultiplyTransform(which, Matrix4::Scaling(x, y, z).m);
}

// Loads matrix i into world transform i, replacing what was there. A shorter list than the last
// one leaves the remaining transforms unchanged.
void RenderDeviceImpl::SetWorldMatrices(const std::vector<Matrix4>& matrices)
{
    for (size_t i = 0; i < matrices.size(); ++i)
        gl_.SetTransform(Platform::TransformWorldN(int(i)), matrices[i].m);
}

// ---- render states ------------------------------------------------------------------------

void RenderDeviceImpl::SetBlendMode(int mode)
{
    using namespace Platform;
    // Sets the two factors in source * src + destination * dst; it does not switch blending on,
    // which is up to SetAlphaBlending. For a source of 0.8 with alpha 0.5 over 0.3, mode 0 gives
    // 0.4 + 0.15 = 0.55 and mode 2 gives 0.4 + 0.3 = 0.7. Mode 1 multiplies both colours, mode 3
    // replaces, and mode 4 darkens by the source colour. An unknown mode keeps the current
    // factors.
    uint32_t src, dst;
    switch (mode) {
    case 0: src = BlendSrcAlpha; dst = BlendInvSrcAlpha; break;
    case 1: src = BlendDestColor; dst = BlendZero; break;
    case 2: src = BlendSrcAlpha; dst = BlendOne; break;
    case 3: src = BlendOne; dst = BlendZero; break;
    case 4: src = BlendZero; dst = BlendInvSrcColor; break;
    default: return;
    }
    gl_.SetRenderState(RenderState::SrcBlend, src);
    gl_.SetRenderState(RenderState::DestBlend, dst);
}

void RenderDeviceImpl::SetAlphaBlending(bool on)
{
    gl_.SetRenderState(RenderState::AlphaBlendEnable, on ? 1 : 0);
}

void RenderDeviceImpl::SetAlphaTest(int reference)
{
    alphaReference_ = reference;
    ApplyAlphaTest();
}

// A reference of 0 would let every pixel through a greater-or-equal test, so the test is switched
// off instead. Kept apart from SetAlphaTest so that SetDefaultStates can reapply the stored
// reference.
void RenderDeviceImpl::ApplyAlphaTest()
{
    if (alphaReference_ == 0) {
        gl_.SetRenderState(RenderState::AlphaTestEnable, 0);
    } else {
        gl_.SetRenderState(RenderState::AlphaTestEnable, 1);
        gl_.SetRenderState(RenderState::AlphaRef, uint32_t(alphaReference_));
        gl_.SetRenderState(RenderState::AlphaFunc, Platform::CmpGreaterEqual);
    }
}

void RenderDeviceImpl::SetLighting(bool on)
{
    gl_.SetRenderState(RenderState::Lighting, on ? 1 : 0);
}

// Switches depth testing and depth writing together. The default states differ from both settings:
// they test but do not write.
void RenderDeviceImpl::SetDepthTest(bool on)
{
    gl_.SetRenderState(RenderState::ZEnable, on ? 1 : 0);
    gl_.SetRenderState(RenderState::ZWriteEnable, on ? 1 : 0);
}

void RenderDeviceImpl::SetCullMode(bool on)
{
    gl_.SetRenderState(RenderState::CullMode, on ? Platform::CullCW : Platform::CullNone);
}

// Stores the colour without touching the device. Draw calls without colours of their own copy it
// into their vertices, so a change does not affect what was drawn or batched before.
void RenderDeviceImpl::SetColor(const Color& color)
{
    currentColor_ = color.ToARGB();
}

Color RenderDeviceImpl::GetColor() const
{
    return Color(currentColor_);
}

// Makes stage 0 take its first argument from the texture factor, set here from the current colour.
// The factor is a copy: after another SetColor this must be called again.
void RenderDeviceImpl::SetTextureFactorMode()
{
    using namespace Platform;
    gl_.SetRenderState(RenderState::TextureFactor, currentColor_);
    // With neither a texture nor a target bound, the stage's operations and second arguments are
    // set here as well. Otherwise they are left as they are, and just the first arguments change.
    if (!boundTexture && !boundTarget) {
        gl_.SetTextureStageState(0, StageState::ColorOp, OpModulate);
        gl_.SetTextureStageState(0, StageState::ColorArg2, ArgCurrent);
        gl_.SetTextureStageState(0, StageState::AlphaOp, OpModulate);
        gl_.SetTextureStageState(0, StageState::AlphaArg2, ArgCurrent);
    }
    gl_.SetTextureStageState(0, StageState::ColorArg1, ArgTFactor);
    gl_.SetTextureStageState(0, StageState::AlphaArg1, ArgTFactor);
}

void RenderDeviceImpl::SetMaterial(const Platform::MaterialColors& material)
{
    gl_.SetMaterial(material);
}

// ---- clip rectangles ---------------------------------------------------------------------------

void RenderDeviceImpl::PushClipRect(float x, float y, float w, float h, uint32_t edges)
{
    // The corners are taken through the world matrix first, so the rectangle is clipped where the
    // current transform puts it, even when rotated. Later changes to the world matrix do not move
    // the planes.
    float world[16];
    gl_.GetTransform(Platform::TransformWorld, world);
    // The corners run round the rectangle, so edge 0 lies at x, edge 1 at y + h, edge 2 at x + w
    // and edge 3 at y. The bytes of edges follow this numbering.
    const float cx[4] = {x, x, x + w, x + w};
    const float cy[4] = {y, y + h, y + h, y};
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = cx[i] * world[0] + cy[i] * world[4] + world[12];
        py[i] = cx[i] * world[1] + cy[i] * world[5] + world[13];
    }
    float planes[4][4];
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const int k = (i + 2) % 4;   // the corner after the edge
        // The line through corners i and j, as a * x + b * y + d = 0. For a rectangle at (10, 20)
        // of size 100 by 50 under an identity matrix, edge 0 gives a = 50, b = 0, d = -500, which
        // is zero at x = 10 and positive to its right.
        float a = py[j] - py[i];
        float b = px[i] - px[j];
        float d = py[i] * px[j] - py[j] * px[i];
        // The side where the expression is positive is kept, so the opposite corner must lie
        // there. A mirroring world matrix reverses the corner order and makes it negative;
        // changing all three signs turns the plane round.
        if (a * px[k] + b * py[k] + d < 0.0f) {
            a = -a;
            b = -b;
            d = -d;
        }
        planes[i][0] = a;
        planes[i][1] = b;
        planes[i][2] = 0.0f;
        planes[i][3] = d;
    }
    // The count before this rectangle is what PopClipRect returns to. New planes are added after
    // the existing ones, so a nested rectangle is clipped by the outer ones too.
    savedClipPlaneCounts_.push_back(clipPlaneCount_);
    for (int i = 0; i < 4; ++i) {
        // Each byte of edges switches one edge, and any non-zero value counts. 0x00FF00FF clips at
        // x and x + w only, using two planes instead of four.
        if ((edges >> (8 * i)) & 0xFF) {
            gl_.SetClipPlane(clipPlaneCount_, planes[i]);
            ++clipPlaneCount_;
        }
    }
    gl_.SetRenderState(RenderState::ClipPlaneEnable, PlaneMask(clipPlaneCount_));
}

// Goes back to the plane count from before the matching PushClipRect. Dropping the planes from the
// enable mask is enough; their equations stay in place until a later push overwrites them.
void RenderDeviceImpl::PopClipRect()
{
    if (savedClipPlaneCounts_.empty()) {
        appLog.LogError("PopClipRect: no clip rectangle to remove");
        return;
    }
    clipPlaneCount_ = savedClipPlaneCounts_.back();
    savedClipPlaneCounts_.pop_back();
    gl_.SetRenderState(RenderState::ClipPlaneEnable, PlaneMask(clipPlaneCount_));
}

// ---- immediate primitives --------------------------------------------------------------------------

void RenderDeviceImpl::DrawTriangleUV(float x0, float y0, float x1, float y1, float x2, float y2,
                                      float u0, float v0, float u1, float v1, float u2, float v2)
{
    // The top byte is alpha. Nothing is drawn at alpha 0, whatever the blend mode; DrawTriangle,
    // which gets a colour per corner, has no such test.
    if ((currentColor_ >> 24) == 0)
        return;
    const Vertex v[3] = {Vertex(x0, y0, 0, currentColor_, u0, v0), Vertex(x1, y1, 0, currentColor_, u1, v1),
                         Vertex(x2, y2, 0, currentColor_, u2, v2)};
    gl_.SetVertexFormat(Platform::FvfEngineVertex);
    gl_.DrawUP(Platform::Primitive::TriangleList, 1, v, sizeof(Vertex));
}

void RenderDeviceImpl::DrawTriangle(float x0, float y0, float x1, float y1, float x2, float y2,
                                    float u0, float v0, float u1, float v1, float u2, float v2,
                                    uint32_t c0, uint32_t c1, uint32_t c2)
{
    const Vertex v[3] = {Vertex(x0, y0, 0, c0, u0, v0), Vertex(x1, y1, 0, c1, u1, v1), Vertex(x2, y2, 0, c2, u2, v2)};
    gl_.SetVertexFormat(Platform::FvfEngineVertex);
    gl_.DrawUP(Platform::Primitive::TriangleList, 1, v, sizeof(Vertex));
}

namespace {

// A quad as the two triangles a strip of its corners 0, 1, 2, 3 makes:
// (0, 1, 2) and (2, 1, 3), so that it covers the same pixels either way.
// False when the device takes no batched vertices now.
bool BatchQuad(Platform::GlDevice& gl, const Vertex& v0, const Vertex& v1, const Vertex& v2, const Vertex& v3)
{
    gl.SetVertexFormat(Platform::FvfEngineVertex);
    Vertex* v = static_cast<Vertex*>(gl.BatchVertices(6));
    if (!v)
        return false;
    // A triangle list takes six vertices per quad where a strip takes four, but quads can follow
    // one another in a list without being joined.
    v[0] = v0;
    v[1] = v1;
    v[2] = v2;
    v[3] = v2;
    v[4] = v1;
    v[5] = v3;
    return true;
}

} // namespace

// The corners go in strip order, row by row and not round the edge: p0 and p1 share vA, p2 and p3
// share vB. Passing them round the edge would make the two triangles cross. The quad joins the
// batch if one is open and has room to give, and is otherwise drawn at once.
void RenderDeviceImpl::DrawQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                                float uA, float uB, float vA, float vB)
{
    if (gl_.IsBatching() &&
        BatchQuad(gl_, Vertex(p0.x, p0.y, p0.z, c0, uA, vA), Vertex(p1.x, p1.y, p1.z, c1, uB, vA),
                  Vertex(p2.x, p2.y, p2.z, c2, uA, vB), Vertex(p3.x, p3.y, p3.z, c3, uB, vB)))
        return;
    const Vertex v[4] = {Vertex(p0.x, p0.y, p0.z, c0, uA, vA), Vertex(p1.x, p1.y, p1.z, c1, uB, vA),
                         Vertex(p2.x, p2.y, p2.z, c2, uA, vB), Vertex(p3.x, p3.y, p3.z, c3, uB, vB)};
    gl_.SetVertexFormat(Platform::FvfEngineVertex);
    gl_.DrawUP(Platform::Primitive::TriangleStrip, 2, v, sizeof(Vertex));
}

void RenderDeviceImpl::DrawQuadVertices(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                        uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                                        float u0, float v0, float u1, float v1,
                                        float u2, float v2, float u3, float v3)
{
    // The array is shared by all calls, so this method must not run on two threads at once.
    static Vertex v[4];
    v[0] = Vertex(p0.x, p0.y, p0.z, c0, u0, v0);
    v[1] = Vertex(p1.x, p1.y, p1.z, c1, u1, v1);
    v[2] = Vertex(p2.x, p2.y, p2.z, c2, u2, v2);
    v[3] = Vertex(p3.x, p3.y, p3.z, c3, u3, v3);
    if (gl_.IsBatching() && BatchQuad(gl_, v[0], v[1], v[2], v[3]))
        return;
    gl_.SetVertexFormat(Platform::FvfEngineVertex);
    gl_.DrawUP(Platform::Primitive::TriangleStrip, 2, v, sizeof(Vertex));
}

// Reads exactly four vertices in strip order; a null pointer draws nothing.
void RenderDeviceImpl::DrawQuadStripVertices(const Vertex* vertices)
{
    if (!vertices)
        return;
    if (gl_.IsBatching() && BatchQuad(gl_, vertices[0], vertices[1], vertices[2], vertices[3]))
        return;
    gl_.SetVertexFormat(Platform::FvfEngineVertex);
    gl_.DrawUP(Platform::Primitive::TriangleStrip, 2, vertices, sizeof(Vertex));
}

void RenderDeviceImpl::DrawLine(const Vector3& p0, const Vector3& p1)
{
    const Vertex v[2] = {Vertex(p0.x, p0.y, p0.z, currentColor_, 0, 0), Vertex(p1.x, p1.y, p1.z, currentColor_, 1, 1)};
    gl_.SetVertexFormat(Platform::FvfEngineVertex);
    gl_.DrawUP(Platform::Primitive::LineStrip, 1, v, sizeof(Vertex));
}

void RenderDeviceImpl::DrawDepthStrip(VertexBuffer& buffer)
{
    // Depth testing is needed for this strip alone: it is switched on here and left off at the
    // end, whatever it was before. The less-or-equal function stays set.
    gl_.SetRenderState(RenderState::ZEnable, 1);
    gl_.SetRenderState(RenderState::ZFunc, Platform::CmpLessEqual);
    std::vector<Vertex>& vertices = buffer.GetVertices();
    FRect uv;
    for (Vertex& v : vertices) {
        uv = FRect(v.u, 0.0f, v.v, 0.0f);
        // The bound texture does not change during the loop, so if it needs no adjustment the
        // first vertex shows it and the rest can be skipped.
        if (!AdjustBoundTextureRect(uv))
            break;
        v.u = uv.xStart;
        v.v = uv.yStart;
    }
    if (!vertices.empty() && buffer.stripPrimitiveCount > 0) {
        gl_.SetVertexFormat(Platform::FvfEngineVertex);
        // A strip of n vertices holds n - 2 triangles. The limit keeps the draw inside the array:
        // 10 vertices with a count of 12 draw 8 triangles.
        const int most = int(vertices.size()) - 2;
        gl_.DrawUP(Platform::Primitive::TriangleStrip, std::min(buffer.stripPrimitiveCount, most),
                   vertices.data(), sizeof(Vertex));
    }
    gl_.SetRenderState(RenderState::ZEnable, 0);
}

// ---- mesh buffers ----------------------------------------------------------------------------------

std::shared_ptr<SceneGraph::VertexBufferD3D8> RenderDeviceImpl::CreateVertexBuffer(int count, int stride,
                                                                                   uint32_t format)
{
    if (count <= 0 || stride <= 0)
        return nullptr;
    // Meshes are loaded on the loading thread too; GL runs on the main thread.
    unsigned id = 0;
    // The lambda writes id by reference and id is read on the next line, so this depends on Run
    // returning only after the lambda has finished.
    Render::UploadQueue::Instance().Run([&] { id = gl_.CreateBuffer(false, size_t(count) * size_t(stride), false); });
    // An id of 0 means that no buffer was made. Callers get a null pointer for this as well as for
    // a bad count or stride, and must test for it.
    if (!id)
        return nullptr;
    auto b = std::make_shared<SceneGraph::VertexBufferD3D8>();
    b->vertexCount = count;
    b->stride = stride;
    b->buffer = id;
    b->format = format;
    return b;
}

// Indices take 2 bytes each, so 300 of them need 600 bytes and a mesh can address at most 65536
// vertices. Creation goes through the upload queue as in CreateVertexBuffer.
std::shared_ptr<SceneGraph::IndexBufferD3D8> RenderDeviceImpl::CreateIndexBuffer(int count)
{
    if (count <= 0)
        return nullptr;
    unsigned id = 0;
    Render::UploadQueue::Instance().Run([&] { id = gl_.CreateBuffer(true, size_t(count) * 2, false); });
    if (!id)
        return nullptr;
    auto b = std::make_shared<SceneGraph::IndexBufferD3D8>();
    b->indexCount = count;
    b->buffer = id;
    return b;
}

// Draws whole triangles: the division drops a remainder, so 301 indices give 100 triangles. The
// vertex format is the one stored when the buffer was created.
void RenderDeviceImpl::DrawIndexedMesh(const SceneGraph::VertexBufferD3D8& vertices,
                                       const SceneGraph::IndexBufferD3D8& indices)
{
    gl_.SetVertexFormat(vertices.format);
    gl_.DrawIndexedBuffer(Platform::Primitive::TriangleList, vertices.buffer, vertices.stride, indices.buffer,
                          indices.indexCount / 3);
}

// ---- size-adjusted textures ------------------------------------------------------------------------------

bool RenderDeviceImpl::AdjustBoundTextureUV(FRect& rect, FRect& uv) const
{
    // A texture that stands for a trimmed frame needs both the screen rectangle and the
    // coordinates changed, so both are updated in place. On false they are untouched and the
    // caller can use them as they are.
    if (boundTexture && boundTexture->IsSizeAdjusted()) {
        boundTexture->AdjustRect(rect, uv);
        return true;
    }
    return false;
}

bool RenderDeviceImpl::AdjustBoundTextureRect(FRect& uv) const
{
    if (boundTexture && boundTexture->IsSizeAdjusted()) {
        // Converts the start and end corners as two separate points, for callers whose positions
        // must stay as they are. AdjustBoundTextureUV is the form that may also move the
        // rectangle.
        boundTexture->AdjustUV(uv.xStart, uv.yStart);
        boundTexture->AdjustUV(uv.xEnd, uv.yEnd);
        return true;
    }
    return false;
}
