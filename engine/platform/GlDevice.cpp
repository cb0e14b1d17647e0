#include "platform/GlDevice.h"
#include "platform/GlWindow.h"

#include "core/Log.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// Memory the C library keeps at the top of its heap before handing it back.
// A software GL driver takes and frees many megabytes within each frame (more
// with every change of texture between draws): given back at once, every
// frame takes it again page by page, and the page faults cost more than the
// drawing (a board of 500 pictures alternating two textures: ten times the
// time of one texture). Freed memory stays for the next frame instead.
constexpr int kKeptHeapBytes = 256 << 20;

void KeepFreedHeap()
{
    static const bool once = mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes) != 0;
    (void)once;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a × b for row-major 4×4 matrices.
void MatMul(const float* a, const float* b, float* out)
{
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

void ArgbToFloats(uint32_t argb, float* out)
{
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

GLenum GlCompare(uint32_t c)
{
    switch (c) {
    case CmpNever: return GL_NEVER;
    case CmpLess: return GL_LESS;
    case CmpEqual: return GL_EQUAL;
    case CmpLessEqual: return GL_LEQUAL;
    case CmpGreater: return GL_GREATER;
    case CmpNotEqual: return GL_NOTEQUAL;
    case CmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum GlBlend(uint32_t b)
{
    switch (b) {
    case BlendZero: return GL_ZERO;
    case BlendOne: return GL_ONE;
    case BlendSrcColor: return GL_SRC_COLOR;
    case BlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha: return GL_SRC_ALPHA;
    case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha: return GL_DST_ALPHA;
    case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor: return GL_DST_COLOR;
    case BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum GlPrimitive(Primitive p)
{
    switch (p) {
    case Primitive::PointList: return GL_POINTS;
    case Primitive::LineList: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::TriangleList: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
    }
}

int VertexCount(Primitive p, int primitives)
{
    if (primitives <= 0)
        return 0;
    switch (p) {
    case Primitive::PointList: return primitives;
    case Primitive::LineList: return primitives * 2;
    case Primitive::LineStrip: return primitives + 1;
    case Primitive::TriangleList: return primitives * 3;
    default: return primitives + 2;
    }
}

// Source and operand of one combine argument.
void CombineArg(uint32_t arg, int stage, bool alpha, int& source, int& operand)
{
    switch (arg & 0x0F) {
    case ArgDiffuse: source = GL_PRIMARY_COLOR; break;
    case ArgTexture: source = GL_TEXTURE; break;
    case ArgTFactor: source = GL_CONSTANT; break;
    default: source = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS; break;
    }
    bool complement = (arg & ArgComplement) != 0;
    if (alpha || (arg & ArgAlphaReplicate))
        operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Texture-environment values of a stage, as the device remembers them: the
// mode, then the combine of colour and alpha, then sources and operands.
enum EnvSlot { EnvMode = 0, EnvCombineRgb = 1, EnvCombineAlpha = 2, EnvSrcRgb = 3, EnvOpdRgb = 6, EnvSrcAlpha = 9,
               EnvOpdAlpha = 12, EnvSlots = 15 };

const GLenum kEnvNames[EnvSlots] = {
    GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB, GL_COMBINE_ALPHA,
    GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB, GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB,
    GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA, GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};

// The values one half (colour or alpha) of a stage's combine needs; slots
// the combine does not read stay -1 and keep whatever GL holds.
void CombineValues(int stage, bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2, int* env)
{
    int& combine = env[alpha ? EnvCombineAlpha : EnvCombineRgb];
    int* src = env + (alpha ? EnvSrcAlpha : EnvSrcRgb);
    int* opd = env + (alpha ? EnvOpdAlpha : EnvOpdRgb);
    auto set = [&](int slot, uint32_t arg) { CombineArg(arg, stage, alpha, src[slot], opd[slot]); };
    switch (op) {
    case OpSelectArg1:
        combine = GL_REPLACE;
        set(0, arg1);
        break;
    case OpSelectArg2:
        combine = GL_REPLACE;
        set(0, arg2);
        break;
    case OpModulate:
    case OpAdd:
    case OpSubtract:
        combine = op == OpModulate ? GL_MODULATE : op == OpAdd ? GL_ADD : GL_SUBTRACT;
        set(0, arg1);
        set(1, arg2);
        break;
    case OpBlendDiffuseAlpha:
    case OpBlendTextureAlpha:
        // arg1 × a + arg2 × (1 − a)
        combine = GL_INTERPOLATE;
        set(0, arg1);
        set(1, arg2);
        src[2] = op == OpBlendDiffuseAlpha ? GL_PRIMARY_COLOR : GL_TEXTURE;
        opd[2] = GL_SRC_ALPHA;
        break;
    default:
        // A disabled half passes on what came in.
        combine = GL_REPLACE;
        set(0, ArgCurrent);
        break;
    }
}

} // namespace

GlDevice::~GlDevice()
{
    Shutdown();
}

bool GlDevice::Init(GlWindow* window, int width, int height, std::string& error)
{
    CheckThread("Init");
    window_ = window;
    KeepFreedHeap();
    if (!SDL_GL_GetCurrentContext()) {
        error = "no current GL context";
        return false;
    }
    owner_ = std::this_thread::get_id();
    AdapterInfo info = GetAdapterInfo();
    if (info.major * 10 + info.minor < 33) {
        error = "OpenGL 3.3 or later is needed, the driver offers " + info.version;
        return false;
    }
    // From here on GL may be given work; a failure below takes it back.
    ready_ = true;
    GLint v = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &v);
    caps_.maxClipPlanes = std::min(v, 32);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    caps_.maxTextureStages = std::min(v, kStages);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    caps_.maxTextureSize = v;

    while (glGetError() != GL_NO_ERROR) {
    }

    glGenSamplers(kStages, samplers_);
    const uint32_t white = 0xFFFFFFFF;
    whiteTexture_ = CreateTextureBGRA(1, 1, &white, true);
    SetTextureOpaque(whiteTexture_, true);
    bbWidth_ = width;
    bbHeight_ = height;
    if (!ChooseBackBuffer()) {
        error = "the back buffer of " + std::to_string(width) + "x" + std::to_string(height) +
                " could not be created";
        ready_ = false;
        return false;
    }
    batchCount_ = 0;
    requests_.clear();
    placedRequests_ = groupCount_ = 0;
    textureDeferred_ = false;
    ApplyDefaults();
    BindDrawTarget(true);
    CloseAtExit(this, true);
    return true;
}

bool GlDevice::ChooseBackBuffer()
{
    if (backBuffer_.framebuffer && backBuffer_.width == bbWidth_ && backBuffer_.height == bbHeight_)
        return true;
    SurfaceIds fresh;
    if (!CreateSurface(bbWidth_, bbHeight_, fresh))
        return false;
    ReleaseSurface(backBuffer_);
    backBuffer_ = fresh;
    // Another depth buffer: not known.
    if (surface_.framebuffer)
        backDepthAllOne_ = false;
    else
        SetDepthAllOne(false);
    return true;
}

bool GlDevice::ResizeBackBuffer(int width, int height, std::string& error)
{
    CheckThread("ResizeBackBuffer");
    if (!ready_) {
        error = "device not initialised";
        return false;
    }
    Touch();
    const int oldWidth = bbWidth_, oldHeight = bbHeight_;
    bbWidth_ = width;
    bbHeight_ = height;
    if (!ChooseBackBuffer()) {
        bbWidth_ = oldWidth;
        bbHeight_ = oldHeight;
        error = "the back buffer of " + std::to_string(width) + "x" + std::to_string(height) +
                " could not be created";
        return false;
    }
    if (!surface_.framebuffer)
        BindDrawTarget(true);
    dirtyViewport_ = dirtyProjection_ = true;
    return true;
}

void GlDevice::Shutdown()
{
    CheckThread("Shutdown");
    CloseAtExit(this, false);
    if (!ready_) {
        owner_ = std::thread::id();
        return;
    }
    // What waits in the batch is not drawn any more.
    batchCount_ = 0;
    requests_.clear();
    placedRequests_ = groupCount_ = 0;
    textureDeferred_ = false;
    if (!SDL_GL_GetCurrentContext()) {
        ready_ = false;
        owner_ = std::thread::id();
        return;
    }
    ReleaseSurface(backBuffer_);
    DeleteTexture(whiteTexture_);
    whiteTexture_ = 0;
    if (fragmentSupport_ > 0)
        glDeleteQueries(4, fragmentQueries_);
    fragmentSupport_ = -1;
    fragmentCounting_ = false;
    glDeleteSamplers(kStages, samplers_);
    std::fill(std::begin(samplers_), std::end(samplers_), 0u);
    DeleteFences();
    programSupport_ = -1;
    if (copySource_) {
        glDeleteFramebuffers(1, &copySource_);
        copySource_ = 0;
    }
    for (unsigned& id : reversedRows_)
        if (id) {
            GLuint name = id;
            glDeleteTextures(1, &name);
            id = 0;
        }
    if (streamBuffer_) {
        GLuint id = streamBuffer_;
        glDeleteBuffers(1, &id);
        streamBuffer_ = 0;
    }
    ready_ = false;
    owner_ = std::thread::id();
}

namespace {

// The devices open now. Never destroyed: a device may be shut when the
// program's static objects are, after this file's.
std::mutex& OpenDevicesLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<GlDevice*>& OpenDevices()
{
    static std::vector<GlDevice*>* open = new std::vector<GlDevice*>;
    return *open;
}

void ShutDownOpenDevices()
{
    std::vector<GlDevice*> open;
    {
        std::lock_guard<std::mutex> guard(OpenDevicesLock());
        open = OpenDevices();
    }
    for (GlDevice* device : open)
        device->Shutdown();
}

} // namespace

// The driver's own exit handlers (its code generator's static objects among
// them) were registered when the first context loaded it, before any device
// opened: a handler registered now runs before them at exit, whichever way
// the program ends (a return from main, or exit() from inside the loop while
// the device is open), and shuts every open device while GL still works.
// From then on a shut device gives GL nothing (the objects the program's
// static objects still own as they are destroyed go with the context).
void GlDevice::CloseAtExit(GlDevice* device, bool open)
{
    static bool registered = false;
    std::lock_guard<std::mutex> guard(OpenDevicesLock());
    std::vector<GlDevice*>& devices = OpenDevices();
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
    if (!open)
        return;
    devices.push_back(device);
    if (!registered)
        registered = std::atexit(&ShutDownOpenDevices) == 0;
}

void GlDevice::WrongThread(const char* call)
{
    const std::string line =
        std::string("GL device: ") + call + " was called on a thread that does not own the GL context";
    const char* abortSwitch = std::getenv("HM_GL_THREAD_ABORT");
    if (abortSwitch && std::strcmp(abortSwitch, "1") == 0) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        std::abort();
    }
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    std::fprintf(stderr, "%s\n", line.c_str());
    appLog.WriteError("GL device", std::string(call) + " was called on a thread that does not own the GL context");
}

// The states a freshly created device starts with.
void GlDevice::ApplyDefaults()
{
    auto rs = [this](RenderState s, uint32_t v) { rs_[static_cast<int>(s)] = v; };
    rs(RenderState::CullMode, CullCCW);
    rs(RenderState::Lighting, 1);
    rs(RenderState::ZEnable, 1);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::ZFunc, CmpLessEqual);
    rs(RenderState::AlphaTestEnable, 0);
    rs(RenderState::AlphaRef, 0);
    rs(RenderState::AlphaFunc, CmpAlways);
    rs(RenderState::AlphaBlendEnable, 0);
    rs(RenderState::SrcBlend, BlendOne);
    rs(RenderState::DestBlend, BlendZero);
    rs(RenderState::FogEnable, 0);
    SetRenderStateFloat(RenderState::FogStart, 0.0f);
    SetRenderStateFloat(RenderState::FogEnd, 1.0f);
    rs(RenderState::FogTableMode, FogNone);
    rs(RenderState::FogColor, 0);
    rs(RenderState::EdgeAntialias, 0);
    rs(RenderState::TextureFactor, 0xFFFFFFFF);
    rs(RenderState::ClipPlaneEnable, 0);

    for (int s = 0; s < kStages; ++s) {
        uint32_t* t = ts_[s];
        t[int(StageState::ColorOp)] = s == 0 ? OpModulate : OpDisable;
        t[int(StageState::ColorArg1)] = ArgTexture;
        t[int(StageState::ColorArg2)] = ArgCurrent;
        t[int(StageState::AlphaOp)] = s == 0 ? OpSelectArg1 : OpDisable;
        t[int(StageState::AlphaArg1)] = ArgTexture;
        t[int(StageState::AlphaArg2)] = ArgCurrent;
        t[int(StageState::TexCoordIndex)] = uint32_t(s);
        t[int(StageState::AddressU)] = AddressWrap;
        t[int(StageState::AddressV)] = AddressWrap;
        t[int(StageState::MagFilter)] = FilterPoint;
        t[int(StageState::MinFilter)] = FilterPoint;
        t[int(StageState::MipFilter)] = FilterNone;
        t[int(StageState::TransformFlags)] = TtffDisable;
        textures_[s] = 0;
        volume_[s] = false;
        std::memcpy(texture_[s], kIdentity, sizeof kIdentity);
    }
    std::memcpy(view_, kIdentity, sizeof kIdentity);
    std::memcpy(projection_, kIdentity, sizeof kIdentity);
    worlds_.assign(kIdentity, kIdentity + 16);
    viewport_ = Viewport{0, 0, bbWidth_, bbHeight_, 0.0f, 1.0f};
    material_ = MaterialColors();

    glShadeModel(GL_SMOOTH);
    glDisable(GL_DITHER);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    ++stageSerial_;
    ForgetApplied();
}

void GlDevice::ForgetApplied()
{
    for (AppliedUnit& u : units_) {
        u = AppliedUnit();
        std::fill(std::begin(u.env), std::end(u.env), -1);
        std::fill(std::begin(u.sampler), std::end(u.sampler), -1);
    }
    activeUnit_ = -1;
    appliedRsKnown_ = false;
    appliedFrontFace_ = -1;
    appliedDepthTest_ = -1;
    appliedMaterialKnown_ = false;
    std::fill(std::begin(appliedViewport_), std::end(appliedViewport_), -1);
    appliedDepthRange_[0] = appliedDepthRange_[1] = -1.0f;
    appliedProjectionKnown_ = appliedModelViewKnown_ = appliedClipKnown_ = false;
    appliedPrograms_[0] = appliedPrograms_[1] = ~0u;
    opaqueApplied_ = false;   // blending and alpha test are sent again
    pointApplied_ = false;    // and the samplers' filters
    batchArrays_ = 0;
    // Units beyond those in use are switched off again at the next flush.
    appliedUnits_ = std::max(caps_.maxTextureStages, 1);
    dirtyProjection_ = dirtyModelView_ = dirtyClip_ = dirtyStages_ = dirtyStates_ = dirtyViewport_ = true;
    dirtyPrograms_ = true;
}

void GlDevice::ResyncState()
{
    CheckThread("ResyncState");
    Touch();
    ForgetApplied();
    boundFramebuffer_ = ~0u;
    depthAllOne_ = false;   // what was done behind our back may have written depth
}

void GlDevice::SetDepthAllOne(bool on)
{
    if (depthAllOne_ != on) {
        depthAllOne_ = on;
        dirtyStates_ = true;
    }
}

void GlDevice::SetBatching(bool on)
{
    CheckThread("SetBatching");
    Touch();
    batching_ = on;
}

void GlDevice::SetBackBufferDrawsHidden(bool on)
{
    CheckThread("SetBackBufferDrawsHidden");
    FlushBatch();
    hideBackBuffer_ = on;
}

void GlDevice::SelectUnit(int unit)
{
    if (activeUnit_ != unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        activeUnit_ = unit;
    }
}

// ---- states -----------------------------------------------------------------

void GlDevice::SetRenderState(RenderState state, uint32_t value)
{
    CheckThread("SetRenderState");
    int i = static_cast<int>(state);
    if (i < 0 || i >= static_cast<int>(RenderState::Count) || rs_[i] == value)
        return;
    rs_[i] = value;
    if (state == RenderState::TextureFactor)
        dirtyStages_ = true;
    else if (state == RenderState::ClipPlaneEnable)
        dirtyClip_ = true;
    else
        dirtyStates_ = true;
}

void GlDevice::SetRenderStateFloat(RenderState state, float value)
{
    CheckThread("SetRenderStateFloat");
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    SetRenderState(state, bits);
}

void GlDevice::SetTextureStageState(int stage, StageState state, uint32_t value)
{
    CheckThread("SetTextureStageState");
    int i = static_cast<int>(state);
    if (stage < 0 || stage >= kStages || i < 0 || i >= static_cast<int>(StageState::Count))
        return;
    if (ts_[stage][i] == value)
        return;
    ts_[stage][i] = value;
    dirtyStages_ = true;
    ++stageSerial_;
}

uint32_t GlDevice::GetTextureStageState(int stage, StageState state) const
{
    CheckThread("GetTextureStageState");
    int i = static_cast<int>(state);
    if (stage < 0 || stage >= kStages || i < 0 || i >= static_cast<int>(StageState::Count))
        return 0;
    return ts_[stage][i];
}

void GlDevice::SetTexture(int stage, unsigned texture, bool volume)
{
    CheckThread("SetTexture");
    if (stage < 0 || stage >= kStages)
        return;
    if (textures_[stage] == texture && volume_[stage] == volume)
        return;
    textures_[stage] = texture;
    volume_[stage] = volume;
    dirtyStages_ = true;
    ++stageSerial_;
}

unsigned GlDevice::GetTexture(int stage) const
{
    CheckThread("GetTexture");
    return stage >= 0 && stage < kStages ? textures_[stage] : 0;
}

void GlDevice::SetMaterial(const MaterialColors& material)
{
    CheckThread("SetMaterial");
    material_ = material;
    dirtyStates_ = true;
}

// ---- transforms -------------------------------------------------------------

void GlDevice::SetTransform(int which, const float* m)
{
    CheckThread("SetTransform");
    if (which == TransformView) {
        std::memcpy(view_, m, sizeof view_);
        dirtyModelView_ = dirtyClip_ = true;
    } else if (which == TransformProjection) {
        std::memcpy(projection_, m, sizeof projection_);
        dirtyProjection_ = true;
    } else if (which >= TransformTexture0 && which < TransformTexture0 + kStages) {
        std::memcpy(texture_[which - TransformTexture0], m, sizeof texture_[0]);
        dirtyStages_ = true;
    } else if (which >= TransformWorld && which < TransformWorld + 256) {
        size_t index = size_t(which - TransformWorld);
        if (worlds_.size() < (index + 1) * 16)
            for (size_t k = worlds_.size() / 16; k <= index; ++k)
                worlds_.insert(worlds_.end(), kIdentity, kIdentity + 16);
        std::memcpy(&worlds_[index * 16], m, 16 * sizeof(float));
        if (index == 0)
            dirtyModelView_ = true;
    }
}

void GlDevice::GetTransform(int which, float* out) const
{
    CheckThread("GetTransform");
    const float* src = kIdentity;
    if (which == TransformView)
        src = view_;
    else if (which == TransformProjection)
        src = projection_;
    else if (which >= TransformTexture0 && which < TransformTexture0 + kStages)
        src = texture_[which - TransformTexture0];
    else if (which >= TransformWorld && size_t(which - TransformWorld) * 16 < worlds_.size())
        src = &worlds_[size_t(which - TransformWorld) * 16];
    std::memcpy(out, src, 16 * sizeof(float));
}

void GlDevice::MultiplyTransform(int which, const float* m)
{
    CheckThread("MultiplyTransform");
    float current[16], result[16];
    GetTransform(which, current);
    MatMul(m, current, result);
    SetTransform(which, result);
}

void GlDevice::SetViewport(const Viewport& vp)
{
    CheckThread("SetViewport");
    viewport_ = vp;
    dirtyViewport_ = dirtyProjection_ = true;
}

void GlDevice::SetClipPlane(int index, const float* plane)
{
    CheckThread("SetClipPlane");
    if (index < 0 || index >= 32)
        return;
    std::memcpy(clipPlanes_[index], plane, 4 * sizeof(float));
    dirtyClip_ = true;
}

void GlDevice::GetClipPlane(int index, float* out) const
{
    CheckThread("GetClipPlane");
    if (index < 0 || index >= 32) {
        std::fill(out, out + 4, 0.0f);
        return;
    }
    std::memcpy(out, clipPlanes_[index], 4 * sizeof(float));
}

// ---- bringing GL up to date --------------------------------------------------

void GlDevice::FlushProjection()
{
    dirtyProjection_ = false;
    // Our clip space has z from 0 to w and pixel centres on whole
    // coordinates; GL has z from −w to w and centres on halves. The
    // correction goes after the projection: z' = 2z − w, and a shift of half
    // a pixel right and down. Every framebuffer is drawn with y turned over
    // (row 0 at the top).
    const float vw = float(std::max(viewport_.width, 1));
    const float vh = float(std::max(viewport_.height, 1));
    const float flip = -1.0f;
    // Column-major for GL.
    const float fix[16] = {1, 0, 0, 0,
                           0, flip, 0, 0,
                           0, 0, 2, 0,
                           1.0f / vw, -flip / vh, -1, 1};
    if (appliedProjectionKnown_ && std::memcmp(appliedProjection_, fix, sizeof fix) == 0 &&
        std::memcmp(appliedProjection_ + 16, projection_, sizeof projection_) == 0)
        return;
    Touch();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(fix);
    LoadProgramClipMatrix(fix);
    // A row-major matrix read as column-major is its transpose, which is what
    // column vectors need.
    glMultMatrixf(projection_);
    std::memcpy(appliedProjection_, fix, sizeof fix);
    std::memcpy(appliedProjection_ + 16, projection_, sizeof projection_);
    appliedProjectionKnown_ = true;
}

void GlDevice::FlushModelView()
{
    dirtyModelView_ = false;
    if (appliedModelViewKnown_ && std::memcmp(appliedModelView_, view_, sizeof view_) == 0 &&
        std::memcmp(appliedModelView_ + 16, worlds_.data(), 16 * sizeof(float)) == 0)
        return;
    Touch();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view_);
    glMultMatrixf(worlds_.data());
    std::memcpy(appliedModelView_, view_, sizeof view_);
    std::memcpy(appliedModelView_ + 16, worlds_.data(), 16 * sizeof(float));
    appliedModelViewKnown_ = true;
}

void GlDevice::FlushClipPlanes()
{
    dirtyClip_ = false;
    uint32_t mask = rs_[int(RenderState::ClipPlaneEnable)];
    if (caps_.maxClipPlanes < 32)
        mask &= (1u << caps_.maxClipPlanes) - 1u;
    if (appliedClipKnown_ && mask == appliedClipMask_) {
        bool same = mask == 0 || std::memcmp(appliedClipView_, view_, sizeof view_) == 0;
        for (int i = 0; same && i < caps_.maxClipPlanes; ++i)
            if ((mask & (1u << i)) && std::memcmp(appliedClipPlanes_[i], clipPlanes_[i], sizeof clipPlanes_[i]) != 0)
                same = false;
        if (same)
            return;
    }
    Touch();
    // GL keeps planes in eye space, taking them through the model-view
    // matrix in force when they are given; given under the view matrix
    // alone they stay in world space.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view_);
    for (int i = 0; i < caps_.maxClipPlanes; ++i) {
        if (mask & (1u << i)) {
            const double eq[4] = {clipPlanes_[i][0], clipPlanes_[i][1], clipPlanes_[i][2],
                                  clipPlanes_[i][3]};
            glClipPlane(GLenum(GL_CLIP_PLANE0 + i), eq);
            glEnable(GLenum(GL_CLIP_PLANE0 + i));
            std::memcpy(appliedClipPlanes_[i], clipPlanes_[i], sizeof clipPlanes_[i]);
        } else {
            glDisable(GLenum(GL_CLIP_PLANE0 + i));
        }
    }
    appliedClipMask_ = mask;
    std::memcpy(appliedClipView_, view_, sizeof view_);
    appliedClipKnown_ = true;
    appliedModelViewKnown_ = false;
    dirtyModelView_ = true;
}

namespace {

// Both halves multiply what came in (the vertex colour on stage 0) by the
// texture.
bool IsPlainModulate(const uint32_t* t)
{
    auto modulates = [t](StageState op, StageState arg1, StageState arg2) {
        const uint32_t a = t[int(arg1)], b = t[int(arg2)];
        return t[int(op)] == OpModulate && ((a == ArgCurrent && b == ArgTexture) || (a == ArgTexture && b == ArgCurrent));
    };
    return modulates(StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2) &&
           modulates(StageState::AlphaOp, StageState::AlphaArg1, StageState::AlphaArg2);
}

} // namespace

void GlDevice::FlushStages()
{
    dirtyStages_ = false;
    float factor[4];
    ArgbToFloats(rs_[int(RenderState::TextureFactor)], factor);
    int units = 0;
    for (int s = 0; s < caps_.maxTextureStages; ++s) {
        const uint32_t* t = ts_[s];
        if (t[int(StageState::ColorOp)] == OpDisable)
            break;
        units = s + 1;
        AppliedUnit& a = units_[s];
        // Every value is compared with what GL holds and sent only when it
        // differs (GL drivers revalidate on every value they are given).
        // The batch waiting for GL is drawn before the first one is sent.
        auto change = [&] {
            Touch();
            SelectUnit(s);
        };

        // A stage without a texture samples opaque white.
        const bool volume = volume_[s] && textures_[s];
        const GLenum target = volume ? GL_TEXTURE_3D : GL_TEXTURE_2D;
        if (a.target != int(target)) {
            change();
            glDisable(volume ? GL_TEXTURE_2D : GL_TEXTURE_3D);
            glEnable(target);
            a.target = int(target);
        }
        const unsigned texture = textures_[s] ? textures_[s] : whiteTexture_;
        unsigned& bound = volume ? a.bound3D : a.bound2D;
        if (s == 0 && !volume && batchCount_ > 0 && batching_) {
            // The waiting batch takes requests of another texture as well:
            // it binds each group's texture as it draws.
            if (batchTexture_ != texture) {
                batchTexture_ = texture;
                textureDeferred_ = true;
            }
        } else if (bound != texture) {
            change();
            glBindTexture(target, texture);
            bound = texture;
        }
        if (s == 0 && !volume && batchCount_ == 0)
            batchTexture_ = texture;
        const uint32_t factorArgb = rs_[int(RenderState::TextureFactor)];
        if (a.inputsKnown && a.inputFactor == factorArgb && std::memcmp(a.inputStates, t, sizeof a.inputStates) == 0 &&
            std::memcmp(a.inputMatrix, texture_[s], sizeof a.inputMatrix) == 0)
            continue;   // the rest follows from these alone
        a.inputsKnown = true;
        a.inputFactor = factorArgb;
        std::memcpy(a.inputStates, t, sizeof a.inputStates);
        std::memcpy(a.inputMatrix, texture_[s], sizeof a.inputMatrix);

        int env[EnvSlots];
        std::fill(std::begin(env), std::end(env), -1);
        if (IsPlainModulate(t)) {
            // What came in times the texture, colour and alpha: the plain
            // texture environment does just that, with a simpler program.
            env[EnvMode] = GL_MODULATE;
        } else {
            env[EnvMode] = GL_COMBINE;
            CombineValues(s, false, t[int(StageState::ColorOp)], t[int(StageState::ColorArg1)],
                          t[int(StageState::ColorArg2)], env);
            CombineValues(s, true, t[int(StageState::AlphaOp)], t[int(StageState::AlphaArg1)],
                          t[int(StageState::AlphaArg2)], env);
        }
        for (int k = 0; k < EnvSlots; ++k) {
            if (env[k] != -1 && env[k] != a.env[k]) {
                change();
                glTexEnvi(GL_TEXTURE_ENV, kEnvNames[k], env[k]);
                a.env[k] = env[k];
            }
        }
        if (!a.envColorKnown || std::memcmp(a.envColor, factor, sizeof factor) != 0) {
            change();
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
            std::memcpy(a.envColor, factor, sizeof factor);
            a.envColorKnown = true;
        }

        const GLuint sampler = samplers_[s];
        if (!a.samplerBound) {
            Touch();
            glBindSampler(GLuint(s), sampler);
            a.samplerBound = true;
        }
        auto wrap = [](uint32_t m) { return m == AddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
        const bool magLinear = t[int(StageState::MagFilter)] == FilterLinear;
        const bool minLinear = t[int(StageState::MinFilter)] == FilterLinear;
        const uint32_t mip = t[int(StageState::MipFilter)];
        GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == FilterPoint)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip == FilterLinear)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        const int samplerValues[5] = {wrap(t[int(StageState::AddressU)]), wrap(t[int(StageState::AddressV)]),
                                      wrap(t[int(StageState::AddressU)]), magLinear ? GL_LINEAR : GL_NEAREST,
                                      minFilter};
        static const GLenum samplerNames[5] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R,
                                               GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER};
        // Stage 0's filters held at the nearest texel for a draw of whole
        // texels go back to what `a.sampler` says before they change.
        if (s == 0 && pointApplied_ && (a.sampler[3] != samplerValues[3] || a.sampler[4] != samplerValues[4]))
            EndPointOverride();
        for (int k = 0; k < 5; ++k) {
            if (a.sampler[k] != samplerValues[k]) {
                Touch();
                glSamplerParameteri(sampler, samplerNames[k], samplerValues[k]);
                a.sampler[k] = samplerValues[k];
            }
        }

        // Texture transform. Our matrices take (u, v, 1) for coordinate pairs
        // and (x, y, z, 1) for generated camera-space positions; GL feeds
        // (s, t, 0, 1), so the rows are rearranged into one GL matrix.
        const uint32_t flags = t[int(StageState::TransformFlags)];
        const uint32_t index = t[int(StageState::TexCoordIndex)];
        const bool cameraSpace = (index & TciCameraSpacePosition) != 0;
        float g[16];   // row-major, column vectors
        const int count = int(flags & 0xFF);
        if (count == 0) {
            std::memcpy(g, kIdentity, sizeof g);
        } else {
            const float* m = texture_[s];
            float rows[4][4];
            for (int j = 0; j < 4; ++j) {
                if (cameraSpace) {
                    rows[j][0] = m[0 + j]; rows[j][1] = m[4 + j]; rows[j][2] = m[8 + j]; rows[j][3] = m[12 + j];
                } else {
                    rows[j][0] = m[0 + j]; rows[j][1] = m[4 + j]; rows[j][2] = 0; rows[j][3] = m[8 + j];
                }
            }
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    g[j * 4 + k] = j < count ? rows[j][k] : 0.0f;
            if (count < 4) {
                // q: 1, or the last counted component for projected coordinates
                for (int k = 0; k < 4; ++k)
                    g[12 + k] = (flags & TtffProjected) ? rows[count - 1][k] : (k == 3 ? 1.0f : 0.0f);
            }
        }
        float column[16];
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                column[k * 4 + j] = g[j * 4 + k];
        if (!a.matrixKnown || std::memcmp(a.matrix, column, sizeof column) != 0) {
            change();
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixf(column);
            std::memcpy(a.matrix, column, sizeof column);
            a.matrixKnown = true;
        }

        const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
        const GLenum gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
        if (a.texGen != (cameraSpace ? 1 : 0)) {
            change();
            if (cameraSpace) {
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                for (int c = 0; c < 4; ++c) {
                    float plane[4] = {0, 0, 0, 0};
                    plane[c] = 1.0f;
                    glTexGeni(coords[c], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
                    glTexGenfv(coords[c], GL_EYE_PLANE, plane);
                    glEnable(gens[c]);
                }
                appliedModelViewKnown_ = false;
                dirtyModelView_ = true;
            } else {
                for (int c = 0; c < 4; ++c)
                    glDisable(gens[c]);
            }
            a.texGen = cameraSpace ? 1 : 0;
        }
        const int coordSet = int(index & 0xFFFF);
        if (a.coordSet != coordSet) {
            Touch();
            a.coordSet = coordSet;
            batchArrays_ = 0;
        }
    }
    for (int s = units; s < std::max(appliedUnits_, units); ++s) {
        AppliedUnit& a = units_[s];
        if (a.target == 0 && a.texGen == 0)
            continue;
        Touch();
        SelectUnit(s);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        a.target = 0;
        a.texGen = 0;
        a.inputsKnown = false;
    }
    if (appliedUnits_ != units) {
        Touch();
        appliedUnits_ = units;
        batchArrays_ = 0;
    }
    // Texture uploads bind on the active unit; they find unit 0 there.
    SelectUnit(0);
}

void GlDevice::FlushRenderStates()
{
    dirtyStates_ = false;
    auto rs = [this](RenderState s) { return rs_[static_cast<int>(s)]; };
    if (opaqueApplied_) {
        // GL holds blending and alpha test off for an opaque draw: before
        // either is given another value, it holds what appliedRs_ says.
        bool changes = !appliedRsKnown_;
        for (RenderState s : {RenderState::AlphaBlendEnable, RenderState::SrcBlend, RenderState::DestBlend,
                              RenderState::AlphaTestEnable, RenderState::AlphaFunc, RenderState::AlphaRef})
            changes = changes || appliedRs_[int(s)] != rs_[int(s)];
        if (changes) {
            Touch();
            EndOpaqueOverride();
        }
    }
    // True (and the batch sent) when one of the states differs from what GL holds.
    auto differs = [this](std::initializer_list<RenderState> states) {
        bool any = !appliedRsKnown_;
        for (RenderState s : states)
            any = any || appliedRs_[int(s)] != rs_[int(s)];
        if (any)
            Touch();
        return any;
    };
    auto on = [](GLenum cap, bool enable) { enable ? glEnable(cap) : glDisable(cap); };

    const uint32_t cull = rs(RenderState::CullMode);
    // Winding is judged on screen; framebuffers are drawn mirrored.
    const int frontFace = cull == CullCW ? GL_CW : GL_CCW;
    if (differs({RenderState::CullMode}))
        on(GL_CULL_FACE, cull == CullCW || cull == CullCCW);
    if (appliedFrontFace_ != frontFace) {
        Touch();
        glFrontFace(GLenum(frontFace));
        glCullFace(GL_BACK);
        appliedFrontFace_ = frontFace;
    }
    if (differs({RenderState::Lighting})) {
        on(GL_LIGHTING, rs(RenderState::Lighting) != 0);
        batchArrays_ = 0;   // lit vertices take their colour as material
    }
    // A test that cannot fail is left out (see depthAllOne_); one that
    // writes depth always stays.
    const uint32_t zFunc = rs(RenderState::ZFunc);
    const bool depthTest = rs(RenderState::ZEnable) != 0 &&
                           !(depthAllOne_ && rs(RenderState::ZWriteEnable) == 0 &&
                             (zFunc == CmpLessEqual || zFunc == CmpAlways));
    if (appliedDepthTest_ != int(depthTest)) {
        Touch();
        on(GL_DEPTH_TEST, depthTest);
        appliedDepthTest_ = int(depthTest);
    }
    if (differs({RenderState::ZWriteEnable}))
        glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    if (differs({RenderState::ZFunc}))
        glDepthFunc(GlCompare(rs(RenderState::ZFunc)));

    if (differs({RenderState::AlphaTestEnable}))
        on(GL_ALPHA_TEST, rs(RenderState::AlphaTestEnable) != 0);
    if (differs({RenderState::AlphaFunc, RenderState::AlphaRef}))
        glAlphaFunc(GlCompare(rs(RenderState::AlphaFunc)), float(rs(RenderState::AlphaRef) & 0xFF) / 255.0f);

    if (differs({RenderState::AlphaBlendEnable}))
        on(GL_BLEND, rs(RenderState::AlphaBlendEnable) != 0);
    if (differs({RenderState::SrcBlend, RenderState::DestBlend}))
        glBlendFunc(GlBlend(rs(RenderState::SrcBlend)), GlBlend(rs(RenderState::DestBlend)));

    const uint32_t fogMode = rs(RenderState::FogTableMode);
    if (differs({RenderState::FogEnable, RenderState::FogTableMode})) {
        on(GL_FOG, rs(RenderState::FogEnable) != 0 && fogMode != FogNone);
        glFogi(GL_FOG_MODE, fogMode == FogExp ? GL_EXP : fogMode == FogExp2 ? GL_EXP2 : GL_LINEAR);
    }
    float f;
    uint32_t bits;
    if (differs({RenderState::FogStart})) {
        bits = rs(RenderState::FogStart);
        std::memcpy(&f, &bits, sizeof f);
        glFogf(GL_FOG_START, f);
    }
    if (differs({RenderState::FogEnd})) {
        bits = rs(RenderState::FogEnd);
        std::memcpy(&f, &bits, sizeof f);
        glFogf(GL_FOG_END, f);
    }
    if (differs({RenderState::FogColor})) {
        float fogColor[4];
        ArgbToFloats(rs(RenderState::FogColor), fogColor);
        glFogfv(GL_FOG_COLOR, fogColor);
    }
    std::memcpy(appliedRs_, rs_, sizeof rs_);
    appliedRsKnown_ = true;

    if (!appliedMaterialKnown_ || std::memcmp(&appliedMaterial_, &material_, sizeof material_) != 0) {
        Touch();
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material_.diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material_.ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material_.specular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material_.emissive);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(material_.power, 0.0f), 128.0f));
        appliedMaterial_ = material_;
        appliedMaterialKnown_ = true;
    }
}

void GlDevice::Flush()
{
    // Whatever is drawn now may write depth.
    if (depthAllOne_ && rs_[int(RenderState::ZEnable)] && rs_[int(RenderState::ZWriteEnable)])
        SetDepthAllOne(false);
    if (dirtyViewport_) {
        dirtyViewport_ = false;
        const int vp[4] = {viewport_.x, viewport_.y, std::max(viewport_.width, 0), std::max(viewport_.height, 0)};
        if (std::memcmp(vp, appliedViewport_, sizeof vp) != 0) {
            Touch();
            glViewport(vp[0], vp[1], vp[2], vp[3]);
            std::memcpy(appliedViewport_, vp, sizeof vp);
        }
        if (appliedDepthRange_[0] != viewport_.minZ || appliedDepthRange_[1] != viewport_.maxZ) {
            Touch();
            glDepthRange(viewport_.minZ, viewport_.maxZ);
            appliedDepthRange_[0] = viewport_.minZ;
            appliedDepthRange_[1] = viewport_.maxZ;
        }
    }
    if (dirtyStates_)
        FlushRenderStates();
    if (dirtyProjection_)
        FlushProjection();
    if (dirtyStages_)
        FlushStages();
    if (dirtyClip_)
        FlushClipPlanes();
    if (dirtyModelView_)
        FlushModelView();
    if (dirtyPrograms_)
        FlushPrograms();
}

// ---- opaque draws and the framebuffer drawn into ---------------------------------

bool AllTexelsOpaque(const void* bgra, size_t texels)
{
    const uint8_t* p = static_cast<const uint8_t*>(bgra);
    for (size_t i = 0; i < texels; ++i)
        if (p[i * 4 + 3] != 0xFF)
            return false;
    return true;
}

void GlDevice::SetTextureOpaque(unsigned texture, bool opaque)
{
    CheckThread("SetTextureOpaque");
    if (!texture || texture > (1u << 24))
        return;
    // Every upload and every deletion tells the texture's opacity: its
    // size is asked again when next needed.
    if (texture < textureSizes_.size())
        textureSizes_[texture] = 0;
    if (texture < textureCopies_.size())
        textureCopies_[texture] = 0;
    if (texture < reversedRows_.size() && reversedRows_[texture]) {
        if (ready_) {
            Touch();
            GLuint id = reversedRows_[texture];
            glDeleteTextures(1, &id);
        }
        reversedRows_[texture] = 0;
    }
    if (texture < covers_.size())
        covers_[texture] = TexelCover();
    if (texture >= opaqueTextures_.size()) {
        if (!opaque)
            return;
        opaqueTextures_.resize(size_t(texture) + 1, 0);
    }
    opaqueTextures_[texture] = opaque ? 1 : 0;
}

void GlDevice::SetTextureTexels(unsigned texture, const void* bgra, int width, int height)
{
    CheckThread("SetTextureTexels");
    if (!texture || texture > (1u << 24) || !bgra || width <= 0 || height <= 0)
        return;
    if (texture < opaqueTextures_.size() && opaqueTextures_[texture])
        return;   // nothing clear to leave out
    TexelCover cover;
    cover.width = width;
    cover.height = height;
    cover.columns = (width + 7) / 8;
    cover.rows = (height + 7) / 8;
    cover.blocks.assign(size_t(cover.columns) * size_t(cover.rows), 0);
    const uint8_t* alpha = static_cast<const uint8_t*>(bgra) + 3;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = cover.blocks.data() + size_t(y / 8) * size_t(cover.columns);
        for (int x = 0; x < width; ++x, alpha += 4)
            row[x >> 3] |= *alpha != 0 ? 1 : 0;
    }
    if (texture >= covers_.size())
        covers_.resize(size_t(texture) + 1);
    covers_[texture] = std::move(cover);
}

bool GlDevice::ZeroAlphaLeavesTarget(bool texel) const
{
    const uint32_t* rs = appliedRs_;
    if (!appliedRsKnown_ || appliedUnits_ > 1 || (appliedUnits_ == 1 && !units_[0].inputsKnown))
        return false;
    if (programSupport_ == 1 && (appliedPrograms_[0] != 0 || appliedPrograms_[1] != 0))
        return false;
    if (rs[int(RenderState::Lighting)] != 0 || rs[int(RenderState::FogEnable)] != 0)
        return false;
    if (appliedDepthTest_ != 0 && rs[int(RenderState::ZWriteEnable)] != 0)
        return false;   // a clear fragment would still write depth
    // The fragment's alpha is the texel's (or the vertex's), alone or times
    // the other.
    if (appliedUnits_ == 1) {
        const uint32_t* t = units_[0].inputStates;
        const uint32_t op = t[int(StageState::AlphaOp)], a1 = t[int(StageState::AlphaArg1)],
                       a2 = t[int(StageState::AlphaArg2)];
        auto plain = [](uint32_t arg) { return arg == ArgTexture || arg == ArgCurrent || arg == ArgDiffuse; };
        auto factor = [texel](uint32_t arg) {
            return texel ? arg == ArgTexture : (arg == ArgCurrent || arg == ArgDiffuse);
        };
        if (!((op == OpModulate && plain(a1) && plain(a2) && (factor(a1) || factor(a2))) ||
              (op == OpSelectArg1 && factor(a1)) || (op == OpSelectArg2 && factor(a2))))
            return false;
    } else if (texel) {
        return false;
    }
    if (rs[int(RenderState::AlphaTestEnable)] != 0) {
        const uint32_t func = rs[int(RenderState::AlphaFunc)], ref = rs[int(RenderState::AlphaRef)] & 0xFF;
        if (func == CmpNever || func == CmpGreater || ((func == CmpLess || func == CmpNotEqual) && ref == 0) ||
            ((func == CmpEqual || func == CmpGreaterEqual) && ref > 0))
            return true;   // alpha 0 does not pass
    }
    const uint32_t src = rs[int(RenderState::SrcBlend)], dest = rs[int(RenderState::DestBlend)];
    return rs[int(RenderState::AlphaBlendEnable)] != 0 && src == BlendSrcAlpha &&
           (dest == BlendInvSrcAlpha || dest == BlendOne);
}

bool GlDevice::QuadLayout(const uint8_t* quad)
{
    return std::memcmp(quad + 3 * kBatchStride, quad + 2 * kBatchStride, kBatchStride) == 0 &&
           std::memcmp(quad + 4 * kBatchStride, quad + 1 * kBatchStride, kBatchStride) == 0;
}

bool GlDevice::TrimQuad(const TexelCover& cover, const uint8_t* quad, std::vector<uint8_t>& out)
{
    constexpr size_t kStride = kBatchStride;
    struct Corner {
        float p[3];
        uint32_t colour;
        float uv[2];
    };
    static_assert(sizeof(Corner) == kStride, "the batch's vertex");
    if (!QuadLayout(quad))
        return false;
    Corner c[4];
    std::memcpy(&c[0], quad, kStride);
    std::memcpy(&c[1], quad + kStride, kStride);
    std::memcpy(&c[2], quad + 2 * kStride, kStride);
    std::memcpy(&c[3], quad + 5 * kStride, kStride);
    if (c[1].colour != c[0].colour || c[2].colour != c[0].colour || c[3].colour != c[0].colour)
        return false;
    // Texture coordinates along the sides: u from corner 0 to 1, v from 0 to 2.
    if (c[2].uv[0] != c[0].uv[0] || c[3].uv[0] != c[1].uv[0] || c[1].uv[1] != c[0].uv[1] || c[3].uv[1] != c[2].uv[1])
        return false;
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(double(c[3].p[k]) - (double(c[1].p[k]) + c[2].p[k] - c[0].p[k])) <= 1e-3))
            return false;
    const double sA = double(c[0].uv[0]) * cover.width, sB = double(c[1].uv[0]) * cover.width;
    const double tA = double(c[0].uv[1]) * cover.height, tB = double(c[2].uv[1]) * cover.height;
    if (!(sA != sB && tA != tB))
        return false;
    const double sLow = std::min(sA, sB), sHigh = std::max(sA, sB), tLow = std::min(tA, tB), tHigh = std::max(tA, tB);
    if (!(sLow >= -1e-3 && tLow >= -1e-3 && sHigh <= cover.width + 1e-3 && tHigh <= cover.height + 1e-3))
        return false;   // outside the texture: wrapped texels
    const int x0 = std::max(0, int(std::floor(sLow / 8.0))), x1 = std::min(cover.columns, int(std::ceil(sHigh / 8.0)));
    const int y0 = std::max(0, int(std::floor(tLow / 8.0))), y1 = std::min(cover.rows, int(std::ceil(tHigh / 8.0)));

    // A point of the quad by its place along the sides (0 to 1 each way):
    // the corners themselves at the ends.
    auto at = [&](double a, double b) {
        Corner v;
        for (int k = 0; k < 3; ++k) {
            const double low = (1.0 - a) * c[0].p[k] + a * c[1].p[k], high = (1.0 - a) * c[2].p[k] + a * c[3].p[k];
            v.p[k] = float((1.0 - b) * low + b * high);
        }
        v.colour = c[0].colour;
        v.uv[0] = float((1.0 - a) * c[0].uv[0] + a * c[1].uv[0]);
        v.uv[1] = float((1.0 - b) * c[0].uv[1] + b * c[2].uv[1]);
        return v;
    };
    auto emit = [&](double s0, double s1, double t0, double t1) {
        double a0 = (s0 - sA) / (sB - sA), a1 = (s1 - sA) / (sB - sA);
        double b0 = (t0 - tA) / (tB - tA), b1 = (t1 - tA) / (tB - tA);
        if (a0 > a1)
            std::swap(a0, a1);
        if (b0 > b1)
            std::swap(b0, b1);
        const Corner v[6] = {at(a0, b0), at(a1, b0), at(a0, b1), at(a0, b1), at(a1, b0), at(a1, b1)};
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(v);
        out.insert(out.end(), bytes, bytes + sizeof v);
    };
    // Runs of blocks with texels to show, row by row of blocks (a gap of
    // one block is drawn over: a cut costs more than eight columns); rows
    // with the same runs make one band.
    std::vector<std::pair<int, int>> runs, bandRuns;
    int bandStart = y0;
    auto flush = [&](int bandEnd) {
        const double t0 = std::max(tLow, bandStart * 8.0), t1 = std::min(tHigh, bandEnd * 8.0);
        for (const auto& run : bandRuns)
            emit(std::max(sLow, run.first * 8.0), std::min(sHigh, run.second * 8.0), t0, t1);
    };
    for (int y = y0; y < y1; ++y) {
        runs.clear();
        const uint8_t* row = cover.blocks.data() + size_t(y) * size_t(cover.columns);
        for (int x = x0; x < x1; ++x) {
            if (!row[x])
                continue;
            if (!runs.empty() && runs.back().second >= x - 1)
                runs.back().second = x + 1;
            else
                runs.emplace_back(x, x + 1);
        }
        if (y == y0 || runs != bandRuns) {
            if (y != y0)
                flush(y);
            bandRuns = runs;
            bandStart = y;
        }
    }
    if (y1 > y0)
        flush(y1);
    return true;
}

bool GlDevice::DrawTrimmedGroup(const uint8_t* group, int count, DrawKind kind, const WholeTexelMap* map,
                                bool whole)
{
    constexpr size_t kStride = kBatchStride;
    if (kind == DrawKind::Opaque || count % 6 != 0)
        return false;
    // Quads whose corners are all clear draw nothing where a clear vertex
    // leaves the target as it is.
    const bool clearQuads = ZeroAlphaLeavesTarget(false);
    // Quads on whole pixels leave out their texture's clear blocks.
    const unsigned texture = units_[0].bound2D;
    const TexelCover* cover = nullptr;
    if (kind == DrawKind::Other && map && appliedUnits_ == 1 && texture < covers_.size() &&
        !covers_[texture].blocks.empty() && map->textureWidth == covers_[texture].width &&
        map->textureHeight == covers_[texture].height && ZeroAlphaLeavesTarget(true))
        cover = &covers_[texture];
    if (!clearQuads && !cover)
        return false;
    // Each quad: 0 drawn as it is, 1 on whole pixels (cut), 2 clear (left out).
    quadKinds_.assign(size_t(count / 6), 0);
    bool any = false;
    for (int i = 0; i < count; i += 6) {
        const uint8_t* quad = group + size_t(i) * kStride;
        uint8_t& what = quadKinds_[size_t(i / 6)];
        bool clear = clearQuads;
        for (int k = 0; k < 6 && clear; ++k)
            clear = quad[size_t(k) * kStride + 15] == 0;   // the alpha of B, G, R, A
        if (clear)
            what = 2;
        else if (cover && (whole || WholeTexelTriangles(*map, quad, 6, int(kStride), Primitive::TriangleList)))
            what = 1;
        any = any || what != 0;
    }
    if (!any)
        return false;
    trimmed_.clear();
    trimRuns_.clear();
    bool trims = false;
    for (int i = 0; i < count; i += 6) {
        const uint8_t* quad = group + size_t(i) * kStride;
        const uint8_t what = quadKinds_[size_t(i / 6)];
        if (what == 2) {
            trims = true;
            continue;
        }
        // Without a cover the group keeps its own filtering.
        const bool quadWhole = cover ? what == 1 : whole;
        const size_t before = trimmed_.size();
        if (what == 1 && TrimQuad(*cover, quad, trimmed_))
            trims = true;
        else
            trimmed_.insert(trimmed_.end(), quad, quad + 6 * kStride);
        const int first = int(before / kStride), added = int((trimmed_.size() - before) / kStride);
        if (added == 0)
            continue;
        if (!trimRuns_.empty() && trimRuns_.back().whole == quadWhole)
            trimRuns_.back().count += added;
        else
            trimRuns_.push_back({first, added, quadWhole});
    }
    if (!trims)
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!trimmed_.empty())
        BindVertexArrays(trimmed_.data(), int(kStride), FvfEngineVertex);
    batchArrays_ = 0;
    for (const TrimRun& run : trimRuns_) {
        PrepareDraw(kind, run.whole);
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++glDrawCalls_;
    }
    return true;
}

unsigned GlDevice::ReversedRows(unsigned texture, int width, int height)
{
    if (texture < reversedRows_.size() && reversedRows_[texture])
        return reversedRows_[texture];
    GLuint id = 0;
    glGenTextures(1, &id);
    SelectUnit(0);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, units_[0].bound2D);
    GLuint target = 0;
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copySource_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                          glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFramebuffer_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, boundFramebuffer_);
    glDeleteFramebuffers(1, &target);
    if (!complete) {
        glDeleteTextures(1, &id);
        return 0;
    }
    if (texture >= reversedRows_.size())
        reversedRows_.resize(size_t(texture) + 1, 0);
    reversedRows_[texture] = id;
    return id;
}

bool GlDevice::CopyOpaqueGroup(const uint8_t* group, int count, const WholeTexelMap& map)
{
    constexpr size_t kStride = kBatchStride;
    // Only while the frame (or surface) has had nothing but clears and
    // backgrounds: a copy makes the rasterizer finish what it has gathered
    // for the target first, which costs little there.
    if (count % 6 != 0 || depthSince_ || appliedDepthTest_ != 0 || !appliedRsKnown_)
        return false;
    const unsigned texture = units_[0].bound2D;
    if (texture >= textureCopies_.size() || textureCopies_[texture] != 2)
        return false;
    const uint32_t* rs = appliedRs_;
    if (rs[int(RenderState::CullMode)] != CullNone || rs[int(RenderState::ClipPlaneEnable)] != 0)
        return false;
    // The pixel is the texel: the colour is the texture's alone, or times
    // the vertex colour where that is white (checked below); the alpha
    // comes out opaque (an opaque draw), as the texel's does.
    const uint32_t* t = units_[0].inputStates;
    const uint32_t op = t[int(StageState::ColorOp)], a1 = t[int(StageState::ColorArg1)],
                   a2 = t[int(StageState::ColorArg2)];
    auto vertex = [](uint32_t arg) { return arg == ArgDiffuse || arg == ArgCurrent; };
    bool white = false;
    if (op == OpModulate && ((a1 == ArgTexture && vertex(a2)) || (a2 == ArgTexture && vertex(a1))))
        white = true;
    else if (!((op == OpSelectArg1 && a1 == ArgTexture) || (op == OpSelectArg2 && a2 == ArgTexture)))
        return false;
    const SurfaceIds& target = Target();
    const double* m = map.m;
    const int vx = appliedViewport_[0], vy = appliedViewport_[1];
    // Each quad's pixels and texels: the quad a rectangle on whole pixels,
    // its texels inside the texture, neither turned over.
    copyRects_.clear();
    bool rowsReversed = false;
    double area = 0.0;
    for (int i = 0; i < count; i += 6) {
        const uint8_t* quad = group + size_t(i) * kStride;
        if (!QuadLayout(quad))
            return false;
        double x[4], y[4], u[4], v[4];
        const int corner[4] = {0, 1, 2, 5};
        for (int k = 0; k < 4; ++k) {
            const uint8_t* p = quad + size_t(corner[k]) * kStride;
            float xyz[3], uv[2];
            uint32_t colour = 0;
            std::memcpy(xyz, p, sizeof xyz);
            std::memcpy(&colour, p + 12, 4);
            std::memcpy(uv, p + map.coords, sizeof uv);
            if (white && colour != 0xFFFFFFFFu)
                return false;
            const double z = m[2] * xyz[0] + m[6] * xyz[1] + m[10] * xyz[2] + m[14];
            if (!(std::fabs(z) <= 1.0))
                return false;   // GL would clip it away
            map.Window(xyz, x[k], y[k]);
            x[k] += vx;
            y[k] += vy;
            u[k] = double(uv[0]) * map.textureWidth;
            v[k] = double(uv[1]) * map.textureHeight;
        }
        // Corners 0 and 1 share a row, 0 and 2 a column.
        auto whole = [](double a) { return std::fabs(a - std::nearbyint(a)) <= 1e-3; };
        for (int k = 0; k < 4; ++k)
            if (!whole(x[k]) || !whole(y[k]) || !whole(u[k]) || !whole(v[k]))
                return false;
        CopyRect r;
        r.x0 = int(std::lround(x[0]));
        r.y0 = int(std::lround(y[0]));
        r.x1 = int(std::lround(x[3]));
        r.y1 = int(std::lround(y[3]));
        r.s0 = int(std::lround(u[0]));
        r.t0 = int(std::lround(v[0]));
        int s1 = int(std::lround(u[3])), t1 = int(std::lround(v[3]));
        if (std::lround(x[2]) != r.x0 || std::lround(y[1]) != r.y0 || std::lround(x[1]) != r.x1 ||
            std::lround(y[2]) != r.y1 || std::lround(u[2]) != r.s0 || std::lround(v[1]) != r.t0 ||
            std::lround(u[1]) != s1 || std::lround(v[2]) != t1)
            return false;
        // From the lower corner on: the texels then grow with the pixels
        // unless the picture is turned over, or its rows run the other way
        // in memory than the target's (the texture's copy with its rows
        // reversed is copied then).
        if (r.x1 < r.x0) {
            std::swap(r.x0, r.x1);
            std::swap(r.s0, s1);
        }
        if (r.y1 < r.y0) {
            std::swap(r.y0, r.y1);
            std::swap(r.t0, t1);
        }
        if (r.s0 < 0 || std::min(r.t0, t1) < 0 || s1 > map.textureWidth || std::max(r.t0, t1) > map.textureHeight)
            return false;
        const bool reversed = t1 < r.t0;
        if (reversed) {
            r.t0 = map.textureHeight - r.t0;
            t1 = map.textureHeight - t1;
        }
        if (r.x1 == r.x0 || r.y1 == r.y0 || s1 - r.s0 != r.x1 - r.x0 || t1 - r.t0 != r.y1 - r.y0)
            return false;
        if (i == 0)
            rowsReversed = reversed;
        else if (reversed != rowsReversed)
            return false;
        area += double(r.x1 - r.x0) * double(r.y1 - r.y0);
        // What the viewport and the target leave of it.
        const int cx0 = std::max({r.x0, vx, 0}), cy0 = std::max({r.y0, vy, 0});
        const int cx1 = std::min({r.x1, vx + map.viewportWidth, target.width});
        const int cy1 = std::min({r.y1, vy + map.viewportHeight, target.height});
        if (cx1 <= cx0 || cy1 <= cy0)
            continue;
        copyRects_.push_back({cx0, cy0, cx1, cy1, r.s0 + (cx0 - r.x0), r.t0 + (cy0 - r.y0)});
    }
    if (!copySource_)
        glGenFramebuffers(1, &copySource_);
    unsigned source = texture;
    if (rowsReversed) {
        // Kept for pictures that cover most of their texture (backgrounds),
        // not for one picture of a sheet of many.
        if (area * 2.0 < double(map.textureWidth) * double(map.textureHeight))
            return false;
        source = ReversedRows(texture, map.textureWidth, map.textureHeight);
        if (!source)
            return false;
    }
    BindDrawTarget(false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copySource_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
        for (const CopyRect& r : copyRects_)
            glBlitFramebuffer(r.s0, r.t0, r.s0 + (r.x1 - r.x0), r.t0 + (r.y1 - r.y0), r.x0, r.y0, r.x1, r.y1,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, boundFramebuffer_);
    if (!complete)
        return false;
    glDrawCalls_ += int(copyRects_.size());
    return true;
}

namespace {

// Whether the alpha test lets a fragment of alpha 255 through.
bool PassesOpaque(uint32_t func, uint32_t ref)
{
    ref &= 0xFF;
    switch (func) {
    case CmpAlways:
    case CmpGreaterEqual:
        return true;
    case CmpLessEqual:
    case CmpEqual:
        return ref == 255;
    case CmpGreater:
    case CmpNotEqual:
        return ref != 255;
    default:
        return false;
    }
}

} // namespace

GlDevice::DrawKind GlDevice::ClassifyDraw(unsigned texture, const uint8_t* vertices, int count, int stride,
                                          uint32_t fvf) const
{
    // What GL holds for the draw (the batch is drawn before new states reach GL).
    const uint32_t* rs = appliedRs_;
    if (!appliedRsKnown_ || !vertices || count <= 0)
        return DrawKind::Other;
    // (Programs are bound only where GL has them.)
    const bool programs = programSupport_ == 1 && (appliedPrograms_[0] != 0 || appliedPrograms_[1] != 0);
    if (rs[int(RenderState::Lighting)] != 0 || rs[int(RenderState::FogEnable)] != 0 || programs)
        return DrawKind::Other;
    const bool blend = rs[int(RenderState::AlphaBlendEnable)] != 0;
    const bool alphaTest = rs[int(RenderState::AlphaTestEnable)] != 0;
    const uint32_t src = rs[int(RenderState::SrcBlend)], dest = rs[int(RenderState::DestBlend)];
    const bool colours = (fvf & FvfDiffuse) != 0;
    const size_t colour = (fvf & FvfNormal) ? 24 : 12;   // B, G, R, A
    if (appliedUnits_ == 0) {
        // The vertex colour alone. One colour on every vertex (the fast path
        // shades colours that vary a little otherwise), laid over what is
        // there by its alpha, added, or not blended.
        if (blend && !(src == BlendSrcAlpha && (dest == BlendInvSrcAlpha || dest == BlendOne)))
            return DrawKind::Other;
        uint32_t first = 0xFFFFFFFF;   // without colours GL's current colour, opaque white
        if (colours) {
            std::memcpy(&first, vertices + colour, 4);
            for (int i = 1; i < count; ++i) {
                uint32_t c = 0;
                std::memcpy(&c, vertices + size_t(i) * size_t(stride) + colour, 4);
                if (c != first)
                    return DrawKind::Other;
            }
        }
        // An opaque colour laid over by its alpha covers what is there.
        if (blend && dest == BlendInvSrcAlpha && (first >> 24) == 0xFF &&
            (!alphaTest || PassesOpaque(rs[int(RenderState::AlphaFunc)], rs[int(RenderState::AlphaRef)])))
            return DrawKind::Opaque;
        return DrawKind::Flat;
    }
    if (!blend && !alphaTest)
        return DrawKind::Other;   // nothing to leave out
    if (blend) {
        // Source colour times its alpha (or one) plus the destination times
        // one minus the source alpha: the source alone where alpha is one.
        if (!((src == BlendSrcAlpha || src == BlendOne) && (dest == BlendInvSrcAlpha || dest == BlendZero)))
            return DrawKind::Other;
    }
    if (alphaTest && !PassesOpaque(rs[int(RenderState::AlphaFunc)], rs[int(RenderState::AlphaRef)]))
        return DrawKind::Other;
    // One stage with a 2D texture whose texels are all opaque, modulated by
    // the vertex colour or taken alone.
    const AppliedUnit& unit = units_[0];
    if (appliedUnits_ != 1 || unit.target != int(GL_TEXTURE_2D) || !unit.inputsKnown || unit.bound2D != texture)
        return DrawKind::Other;
    if (texture >= opaqueTextures_.size() || !opaqueTextures_[texture])
        return DrawKind::Other;
    // Linear sampling: the fast path picks other texels where a point
    // sample falls on the edge between two.
    const uint32_t* t = unit.inputStates;
    if (t[int(StageState::MagFilter)] != FilterLinear || t[int(StageState::MinFilter)] != FilterLinear)
        return DrawKind::Other;
    auto plain = [](uint32_t arg) { return arg == ArgTexture || arg == ArgCurrent || arg == ArgDiffuse; };
    // Whether the operation is a plain one; `usesColour` tells whether it takes the vertex colour.
    auto operation = [&](StageState opState, StageState arg1State, StageState arg2State, bool& usesColour) {
        const uint32_t op = t[int(opState)], a1 = t[int(arg1State)], a2 = t[int(arg2State)];
        if (op == OpModulate && plain(a1) && plain(a2))
            usesColour = a1 != ArgTexture || a2 != ArgTexture;
        else if (op == OpSelectArg1 && plain(a1))
            usesColour = a1 != ArgTexture;
        else if (op == OpSelectArg2 && plain(a2))
            usesColour = a2 != ArgTexture;
        else
            return false;
        return true;
    };
    bool colourUsesColour = false, alphaUsesColour = false;
    if (!operation(StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2, colourUsesColour) ||
        !operation(StageState::AlphaOp, StageState::AlphaArg1, StageState::AlphaArg2, alphaUsesColour))
        return DrawKind::Other;
    if (!alphaUsesColour || !colours)
        return DrawKind::Opaque;
    const uint8_t* v = vertices + colour + 3;
    for (int i = 0; i < count; ++i, v += stride)
        if (*v != 0xFF)
            return DrawKind::Other;
    return DrawKind::Opaque;
}

void GlDevice::TextureSize(unsigned texture, int& width, int& height)
{
    width = height = 0;
    if (!texture || texture > (1u << 24))
        return;
    if (texture >= textureSizes_.size())
        textureSizes_.resize(size_t(texture) + 1, 0);
    uint32_t& size = textureSizes_[texture];
    if (size == 0 && units_[0].bound2D == texture) {
        // Asked of unit 0, where the texture is bound for the draw.
        SelectUnit(0);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (w > 0 && h > 0 && w < 0x10000 && h < 0x10000) {
            size = uint32_t(w) << 16 | uint32_t(h);
            // Eight bits of B, G, R and A as the targets hold them: a copy
            // into a target is a copy of the rows.
            GLint format = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            if (texture >= textureCopies_.size())
                textureCopies_.resize(size_t(texture) + 1, 0);
            textureCopies_[texture] = format == GL_RGBA || format == GL_RGBA8 ? 2 : 1;
        }
    }
    width = int(size >> 16);
    height = int(size & 0xFFFF);
}

bool GlDevice::DrawsWholeTexels(unsigned texture, const uint8_t* vertices, int count, int stride, uint32_t fvf,
                                Primitive type)
{
    if (!vertices || count < 3)
        return false;
    WholeTexelMap map;
    return WholeTexelSetup(texture, fvf, map) && WholeTexelTriangles(map, vertices, count, stride, type);
}

bool GlDevice::WholeTexelSetup(unsigned texture, uint32_t fvf, WholeTexelMap& map)
{
    if (!texture || !appliedRsKnown_ || !appliedProjectionKnown_ || !appliedModelViewKnown_)
        return false;
    if (programSupport_ == 1 && (appliedPrograms_[0] != 0 || appliedPrograms_[1] != 0))
        return false;
    // One 2D texture, linearly filtered without mipmaps, on the vertices'
    // own coordinates.
    const AppliedUnit& unit = units_[0];
    if (appliedUnits_ != 1 || unit.target != int(GL_TEXTURE_2D) || unit.bound2D != texture || !unit.samplerBound ||
        unit.texGen != 0 || !unit.matrixKnown)
        return false;
    {
        // The texture transform leaves s and t as they are (r is zero for
        // coordinate pairs, q one).
        const float* t = unit.matrix;   // column-major
        auto at = [t](int row, int column) { return t[column * 4 + row]; };
        for (int row : {0, 1, 3})
            for (int column : {0, 1, 3})
                if (at(row, column) != ((row == column) ? 1.0f : 0.0f))
                    return false;
    }
    if (unit.sampler[3] != GL_LINEAR || unit.sampler[4] != GL_LINEAR)
        return false;
    const int sets = int((fvf >> FvfTexCountShift) & 0xF);
    if (!(fvf & FvfXyz) || unit.coordSet < 0 || unit.coordSet >= sets)
        return false;
    map.coords = 12 + ((fvf & FvfNormal) ? 12 : 0) + ((fvf & FvfDiffuse) ? 4 : 0) + ((fvf & FvfSpecular) ? 4 : 0) +
                 size_t(unit.coordSet) * 8;
    map.viewportWidth = appliedViewport_[2];
    map.viewportHeight = appliedViewport_[3];
    if (map.viewportWidth <= 0 || map.viewportHeight <= 0)
        return false;
    TextureSize(texture, map.textureWidth, map.textureHeight);
    if (map.textureWidth <= 0 || map.textureHeight <= 0)
        return false;

    // GL's whole transform, column-major: correction × projection × view ×
    // world. A column-major array read as row-major is the transpose, so
    // the row-major product takes its factors the other way round.
    float pj[16], mv[16], all[16];
    MatMul(appliedProjection_ + 16, appliedProjection_, pj);
    MatMul(appliedModelView_ + 16, appliedModelView_, mv);
    MatMul(mv, pj, all);
    double* m = map.m;
    std::copy(std::begin(all), std::end(all), m);
    // An affine transform only (w stays one): the map from pixels to texels
    // is then the same across each triangle.
    return m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && std::fabs(m[15] - 1.0) <= 1e-12;
}

bool GlDevice::WholeTexelTriangles(const WholeTexelMap& map, const uint8_t* vertices, int count, int stride,
                                   Primitive type) const
{
    if (!vertices || count < 3)
        return false;
    if (type != Primitive::TriangleList && type != Primitive::TriangleStrip && type != Primitive::TriangleFan)
        return false;
    const double tw = map.textureWidth, th = map.textureHeight;
    struct Point { double x, y, u, v; };
    auto point = [&](int i) {
        const uint8_t* p = vertices + size_t(i) * size_t(stride);
        float xyz[3], uv[2];
        std::memcpy(xyz, p, sizeof xyz);
        std::memcpy(uv, p + map.coords, sizeof uv);
        Point q{0.0, 0.0, double(uv[0]) * tw, double(uv[1]) * th};
        map.Window(xyz, q.x, q.y);
        return q;
    };
    // Each triangle's map from window pixels to texels: a unit step in
    // each direction (perhaps turned over) and whole texels of offset.
    auto whole = [](double value, double tolerance) { return std::fabs(value - std::nearbyint(value)) <= tolerance; };
    auto triangle = [&](const Point& a, const Point& b, const Point& c) {
        const double dx1 = b.x - a.x, dy1 = b.y - a.y, dx2 = c.x - a.x, dy2 = c.y - a.y;
        const double det = dx1 * dy2 - dy1 * dx2;
        if (det == 0.0)
            return true;   // covers no pixel
        if (std::fabs(det) < 1e-6)
            return false;
        const double du1 = b.u - a.u, dv1 = b.v - a.v, du2 = c.u - a.u, dv2 = c.v - a.v;
        const double j00 = (du1 * dy2 - du2 * dy1) / det, j01 = (du2 * dx1 - du1 * dx2) / det;
        const double j10 = (dv1 * dy2 - dv2 * dy1) / det, j11 = (dv2 * dx1 - dv1 * dx2) / det;
        const double e = 1e-6;
        if (std::fabs(std::fabs(j00) - 1.0) > e || std::fabs(std::fabs(j11) - 1.0) > e || std::fabs(j01) > e ||
            std::fabs(j10) > e)
            return false;
        // Pixel centres lie on halves; with a unit step the texel
        // coordinate of a centre is a texel centre where the offset is whole.
        const double ou = a.u - (j00 > 0 ? a.x : -a.x), ov = a.v - (j11 > 0 ? a.y : -a.y);
        return whole(ou, 1e-3) && whole(ov, 1e-3);
    };
    if (type == Primitive::TriangleList) {
        for (int i = 0; i + 2 < count; i += 3)
            if (!triangle(point(i), point(i + 1), point(i + 2)))
                return false;
    } else if (type == Primitive::TriangleStrip) {
        for (int i = 0; i + 2 < count; ++i)
            if (!triangle(point(i), point(i + 1), point(i + 2)))
                return false;
    } else {
        const Point centre = point(0);
        for (int i = 1; i + 1 < count; ++i)
            if (!triangle(centre, point(i), point(i + 1)))
                return false;
    }
    return true;
}

void GlDevice::EndPointOverride()
{
    if (!pointApplied_)
        return;
    pointApplied_ = false;
    Touch();
    glSamplerParameteri(samplers_[0], GL_TEXTURE_MAG_FILTER, units_[0].sampler[3]);
    glSamplerParameteri(samplers_[0], GL_TEXTURE_MIN_FILTER, units_[0].sampler[4]);
}

void GlDevice::EndOpaqueOverride()
{
    if (!opaqueApplied_)
        return;
    opaqueApplied_ = false;
    if (!appliedRsKnown_)
        return;   // the next flush sends both
    appliedRs_[int(RenderState::AlphaBlendEnable)] ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    appliedRs_[int(RenderState::AlphaTestEnable)] ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
}

void GlDevice::PrepareDraw(DrawKind kind, bool wholeTexels)
{
    if (wholeTexels && !pointApplied_) {
        glSamplerParameteri(samplers_[0], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(samplers_[0], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        pointApplied_ = true;
    } else if (!wholeTexels) {
        EndPointOverride();
    }
    const bool opaque = kind == DrawKind::Opaque;
    if (opaque && !opaqueApplied_) {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        opaqueApplied_ = true;
    } else if (!opaque) {
        EndOpaqueOverride();
    }
    // An opaque or flat draw that tests no depth goes where there is no
    // depth buffer: the rasterizer has a fast path for it there that gives
    // the same pixels (but shades no fragments GL could count). Everything
    // else goes where there is one. Each switch between the two makes the
    // rasterizer finish what it has gathered, which costs more than the
    // fast path wins: a frame starts there (its background) and stays
    // where there is depth from the first draw on that needs it.
    const bool fast = kind != DrawKind::Other && appliedDepthTest_ == 0 && !fragmentCounting_ && !depthSince_;
    depthSince_ = !fast;
    BindDrawTarget(!fast);
}

void GlDevice::BindDrawTarget(bool depth)
{
    const SurfaceIds& target = Target();
    const unsigned framebuffer = depth || !target.colourOnly ? target.framebuffer : target.colourOnly;
    if (boundFramebuffer_ == framebuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer_ = framebuffer;
}

// ---- drawing -------------------------------------------------------------------

void GlDevice::Clear(uint32_t flags, uint32_t argb, float z)
{
    CheckThread("Clear");
    if (!ready_)
        return;
    Flush();
    Touch();
    if (flags & ClearZBuffer)
        BindDrawTarget(true);
    else if (boundFramebuffer_ != Target().framebuffer && boundFramebuffer_ != Target().colourOnly)
        BindDrawTarget(true);
    // Clearing covers the viewport only.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport_.x, viewport_.y, std::max(viewport_.width, 0), std::max(viewport_.height, 0));
    GLbitfield mask = 0;
    if (flags & ClearTarget) {
        float c[4];
        ArgbToFloats(argb, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & ClearZBuffer) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(rs_[int(RenderState::ZWriteEnable)] ? GL_TRUE : GL_FALSE);
    if (flags & ClearZBuffer) {
        const int w = surface_.framebuffer ? surface_.width : bbWidth_;
        const int h = surface_.framebuffer ? surface_.height : bbHeight_;
        const bool whole = viewport_.x <= 0 && viewport_.y <= 0 && viewport_.x + viewport_.width >= w &&
                           viewport_.y + viewport_.height >= h;
        if (z != 1.0f)
            SetDepthAllOne(false);
        else if (whole)
            SetDepthAllOne(true);
    }
}

// Points the vertex arrays at `base` (client memory, or an offset into the
// buffer bound to GL_ARRAY_BUFFER) for vertices of the format. Texture
// coordinates go to the stages GL has in use, by the coordinate set each was
// last given.
void GlDevice::BindVertexArrays(const uint8_t* base, int stride, uint32_t fvf)
{
    // Without client memory (base null) GL takes the offset into the bound
    // buffer object in place of the pointer; no arithmetic on a null pointer.
    auto at = [base](size_t offset) -> const void* {
        return base ? static_cast<const void*>(base + offset) : reinterpret_cast<const void*>(offset);
    };
    size_t offset = 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, at(offset));
    offset += 12;
    if (fvf & FvfNormal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, at(offset));
        offset += 12;
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        glNormal3f(0, 0, 1);
    }
    const bool lighting = appliedRs_[int(RenderState::Lighting)] != 0;
    if (fvf & FvfDiffuse) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(offset));
        offset += 4;
        // Lit vertices with a colour take it as their diffuse material.
        if (lighting) {
            glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            glDisable(GL_COLOR_MATERIAL);
        }
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisable(GL_COLOR_MATERIAL);
        glColor4f(1, 1, 1, 1);
    }
    if (fvf & FvfSpecular)
        offset += 4;
    const int sets = int((fvf >> FvfTexCountShift) & 0xF);
    for (int s = 0; s < appliedUnits_; ++s) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + s));
        const int set = units_[s].coordSet;
        if (set >= 0 && set < sets) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, at(offset + size_t(set) * 8));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    for (int s = appliedUnits_; s < caps_.maxTextureStages; ++s) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + s));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
}

void GlDevice::UnbindVertexArrays()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GlDevice::DrawUP(Primitive type, int primitives, const void* vertices, int stride)
{
    CheckThread("DrawUP");
    const int n = VertexCount(type, primitives);
    if (!ready_ || n <= 0 || !vertices)
        return;
    ++drawCalls_;
    if (DrawsDropped())
        return;
    Flush();
    Touch();
    PrepareDraw(ClassifyDraw(units_[0].bound2D, static_cast<const uint8_t*>(vertices), n, stride, fvf_),
                DrawsWholeTexels(units_[0].bound2D, static_cast<const uint8_t*>(vertices), n, stride, fvf_, type));
    UnbindVertexArrays();
    BindVertexArrays(static_cast<const uint8_t*>(vertices), stride, fvf_);
    batchArrays_ = 0;
    glDrawArrays(GlPrimitive(type), 0, n);
    ++glDrawCalls_;
}

void GlDevice::DrawIndexedUP(Primitive type, int vertexCount, int primitives, const uint16_t* indices,
                             const void* vertices, int stride)
{
    CheckThread("DrawIndexedUP");
    const int n = VertexCount(type, primitives);
    if (!ready_ || n <= 0 || vertexCount <= 0 || !indices || !vertices)
        return;
    ++drawCalls_;
    if (DrawsDropped())
        return;
    Flush();
    Touch();
    PrepareDraw(ClassifyDraw(units_[0].bound2D, static_cast<const uint8_t*>(vertices), vertexCount, stride, fvf_));
    UnbindVertexArrays();
    BindVertexArrays(static_cast<const uint8_t*>(vertices), stride, fvf_);
    batchArrays_ = 0;
    glDrawRangeElements(GlPrimitive(type), 0, GLuint(vertexCount - 1), n, GL_UNSIGNED_SHORT, indices);
    ++glDrawCalls_;
}

void GlDevice::DrawBuffer(Primitive type, unsigned vertexBuffer, int stride, int first, int primitives)
{
    CheckThread("DrawBuffer");
    const int n = VertexCount(type, primitives);
    if (!ready_ || n <= 0 || !vertexBuffer)
        return;
    ++drawCalls_;
    if (DrawsDropped())
        return;
    Flush();
    Touch();
    PrepareDraw(DrawKind::Other);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    BindVertexArrays(nullptr, stride, fvf_);
    batchArrays_ = 0;
    glDrawArrays(GlPrimitive(type), first, n);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++glDrawCalls_;
}

void GlDevice::DrawIndexedBuffer(Primitive type, unsigned vertexBuffer, int stride, unsigned indexBuffer,
                                 int primitives)
{
    CheckThread("DrawIndexedBuffer");
    const int n = VertexCount(type, primitives);
    if (!ready_ || n <= 0 || !vertexBuffer || !indexBuffer)
        return;
    ++drawCalls_;
    if (DrawsDropped())
        return;
    Flush();
    Touch();
    PrepareDraw(DrawKind::Other);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    BindVertexArrays(nullptr, stride, fvf_);
    batchArrays_ = 0;
    glDrawElements(GlPrimitive(type), n, GL_UNSIGNED_SHORT, nullptr);
    UnbindVertexArrays();
    ++glDrawCalls_;
}

// ---- batching --------------------------------------------------------------------

void* GlDevice::BatchVertices(int count)
{
    CheckThread("BatchVertices");
    if (!batching_ || !ready_ || count <= 0 || count > kBatchVertices || fvf_ != FvfEngineVertex)
        return nullptr;
    // Anything GL has to be told first sends the batch drawn so far.
    Flush();
    if (batch_.empty())
        batch_.assign(size_t(kBatchVertices) * kBatchStride, 0);
    if (batchCount_ + count > kBatchVertices)
        SubmitBatch();
    if (batchCount_ > 0)
        PlaceLastRequest();
    else
        batchTexture_ = units_[0].target == int(GL_TEXTURE_2D) ? units_[0].bound2D : 0u;
    BatchRequest request;
    request.first = batchCount_;
    request.count = count;
    request.texture = batchTexture_;
    requests_.push_back(request);
    uint8_t* room = batch_.data() + size_t(batchCount_) * kBatchStride;
    batchCount_ += count;
    ++drawCalls_;
    return room;
}

namespace {

bool BoxesOverlap(const float* a, const float* b)
{
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

void GrowBox(float* box, const float* add)
{
    box[0] = std::min(box[0], add[0]);
    box[1] = std::min(box[1], add[1]);
    box[2] = std::max(box[2], add[2]);
    box[3] = std::max(box[3], add[3]);
}

// Requests of earlier groups a new request is compared with at most before
// it starts a group of its own.
constexpr int kMostComparisons = 256;

} // namespace

void GlDevice::PlaceLastRequest()
{
    if (placedRequests_ >= int(requests_.size()))
        return;
    const int index = placedRequests_++;
    BatchRequest& r = requests_[size_t(index)];
    // Its box on the plane z = 0, where the same transform takes every
    // request of the batch: requests whose boxes do not overlap cover no
    // pixel in common. A vertex off that plane (or not a number) gives a box
    // over everything, which nothing passes.
    const float inf = std::numeric_limits<float>::infinity();
    float box[4] = {inf, inf, -inf, -inf};
    const uint8_t* v = batch_.data() + size_t(r.first) * kBatchStride;
    for (int i = 0; i < r.count; ++i, v += kBatchStride) {
        float p[3];
        std::memcpy(p, v, sizeof p);
        if (p[2] != 0.0f || !(std::fabs(p[0]) < 1e30f) || !(std::fabs(p[1]) < 1e30f)) {
            box[0] = box[1] = -inf;
            box[2] = box[3] = inf;
            break;
        }
        box[0] = std::min(box[0], p[0]);
        box[1] = std::min(box[1], p[1]);
        box[2] = std::max(box[2], p[0]);
        box[3] = std::max(box[3], p[1]);
    }
    std::memcpy(r.box, box, sizeof box);

    // The last group of its texture, unless a group after that one covers
    // part of it.
    int target = -1, compared = 0;
    for (int g = groupCount_ - 1; g >= 0; --g) {
        const BatchGroup& group = groups_[size_t(g)];
        if (group.texture == r.texture) {
            target = g;
            break;
        }
        if (!BoxesOverlap(group.box, box))
            continue;
        bool clear = true;
        for (int other : group.requests) {
            if (++compared > kMostComparisons || BoxesOverlap(requests_[size_t(other)].box, box)) {
                clear = false;
                break;
            }
        }
        if (!clear)
            break;
    }
    if (target < 0) {
        if (groupCount_ == int(groups_.size()))
            groups_.emplace_back();
        target = groupCount_++;
        BatchGroup& fresh = groups_[size_t(target)];
        fresh.texture = r.texture;
        fresh.requests.clear();
        std::memcpy(fresh.box, box, sizeof box);
    }
    BatchGroup& group = groups_[size_t(target)];
    group.requests.push_back(index);
    GrowBox(group.box, box);
}

void GlDevice::CreateStream()
{
    GLuint id = 0;
    glGenBuffers(1, &id);
    streamBuffer_ = id;
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kSegments) * kSegmentVertices * kBatchStride, nullptr, GL_STREAM_DRAW);
    segment_ = 0;
    streamUsed_ = 0;
}

// Leaves the stream's segment (GL is told to signal when it is done with
// it) and enters the next, waiting until GL is done with what it drew from
// there the last time round.
void GlDevice::NextSegment()
{
    segmentFences_[segment_] = NewFence();
    segment_ = (segment_ + 1) % kSegments;
    Fence& fence = segmentFences_[segment_];
    if (fence.sync) {
        SpendFence(fence, WaitFence(fence, 0));
        fence = Fence();
    }
    streamUsed_ = 0;
}

GlDevice::Fence GlDevice::NewFence()
{
    Fence fence;
    fence.sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    fence.serial = ++fenceSerial_;
    return fence;
}

bool GlDevice::WaitFence(const Fence& fence, int seconds)
{
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    for (int i = 0; seconds <= 0 || i < seconds; ++i) {
        const GLenum state = glClientWaitSync(static_cast<GLsync>(fence.sync), flags, 1000000000ull);
        if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED)
            return true;
        if (state != GL_TIMEOUT_EXPIRED)
            return false;
        flags = 0;
    }
    return false;
}

void GlDevice::SpendFence(const Fence& fence, bool reached)
{
    if (!fence.sync)
        return;
    if (reached) {
        auto older = std::remove_if(spentFences_.begin(), spentFences_.end(), [&fence](const Fence& spent) {
            if (spent.serial >= fence.serial)
                return false;
            glDeleteSync(static_cast<GLsync>(spent.sync));
            return true;
        });
        spentFences_.erase(older, spentFences_.end());
    }
    spentFences_.push_back(fence);
}

void GlDevice::DeleteFences()
{
    for (Fence& fence : segmentFences_)
        SpendFence(std::exchange(fence, Fence()), false);
    for (Fence& fence : frameFences_)
        SpendFence(std::exchange(fence, Fence()), false);
    if (spentFences_.empty())
        return;
    // Every fence is reached once GL has finished its work.
    glFinish();
    for (const Fence& fence : spentFences_)
        glDeleteSync(static_cast<GLsync>(fence.sync));
    spentFences_.clear();
}

void GlDevice::SubmitBatch()
{
    const int count = batchCount_;
    batchCount_ = 0;
    if (count > 0 && ready_ && !DrawsDropped())
        DrawBatch(count);
    requests_.clear();
    placedRequests_ = groupCount_ = 0;
    if (textureDeferred_ && ready_) {
        // Stage 0 gets the texture the next draw is made with.
        textureDeferred_ = false;
        if (units_[0].bound2D != batchTexture_) {
            SelectUnit(0);
            glBindTexture(GL_TEXTURE_2D, batchTexture_);
            units_[0].bound2D = batchTexture_;
        }
    }
    textureDeferred_ = false;
}

void GlDevice::DrawBatch(int count)
{
    // The groups' vertices one after another, and where each group starts.
    PlaceLastRequest();
    const uint8_t* vertices = batch_.data();
    int starts[2] = {0, count};
    std::vector<int>& groupStarts = groupStarts_;
    groupStarts.clear();
    if (groupCount_ > 1) {
        sorted_.resize(size_t(count) * kBatchStride);
        int at = 0;
        for (int g = 0; g < groupCount_; ++g) {
            groupStarts.push_back(at);
            for (int index : groups_[size_t(g)].requests) {
                const BatchRequest& r = requests_[size_t(index)];
                std::memcpy(sorted_.data() + size_t(at) * kBatchStride, batch_.data() + size_t(r.first) * kBatchStride,
                            size_t(r.count) * kBatchStride);
                at += r.count;
            }
        }
        groupStarts.push_back(at);
        vertices = sorted_.data();
    } else {
        groupStarts.assign(std::begin(starts), std::end(starts));
    }
    // Draws the groups from `first` on in the stream buffer (-1: from
    // `vertices` in memory).
    bool rebind = false;
    auto drawGroups = [&](int first) {
        for (size_t g = 0; g + 1 < groupStarts.size(); ++g) {
            if (groupCount_ > 1 && units_[0].bound2D != groups_[g].texture) {
                SelectUnit(0);
                glBindTexture(GL_TEXTURE_2D, groups_[g].texture);
                units_[0].bound2D = groups_[g].texture;
            }
            const int n = groupStarts[g + 1] - groupStarts[g];
            const uint8_t* group = vertices + size_t(groupStarts[g]) * kBatchStride;
            const DrawKind kind = ClassifyDraw(units_[0].bound2D, group, n, kBatchStride, FvfEngineVertex);
            WholeTexelMap map;
            const bool mapped = WholeTexelSetup(units_[0].bound2D, FvfEngineVertex, map);
            const bool whole = mapped && WholeTexelTriangles(map, group, n, kBatchStride, Primitive::TriangleList);
            if (kind == DrawKind::Opaque && whole && CopyOpaqueGroup(group, n, map))
                continue;
            if (DrawTrimmedGroup(group, n, kind, mapped ? &map : nullptr, whole)) {
                rebind = true;
                continue;
            }
            if (rebind) {
                // The arrays point at the trimmed quads: back to the batch's.
                rebind = false;
                glBindBuffer(GL_ARRAY_BUFFER, first < 0 ? 0 : streamBuffer_);
                BindVertexArrays(first < 0 ? vertices : nullptr, kBatchStride, FvfEngineVertex);
            }
            PrepareDraw(kind, whole);
            glDrawArrays(GL_TRIANGLES, std::max(first, 0) + groupStarts[g], n);
            ++glDrawCalls_;
        }
    };
    if (count < kSmallBatchVertices) {
        // A few quads (a texture changing from one quad to the next) go
        // from memory: GL copies them as it draws, as it would copy them
        // into a buffer of ours.
        if (batchArrays_ != 1 || vertices != batch_.data()) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            BindVertexArrays(vertices, kBatchStride, FvfEngineVertex);
            batchArrays_ = vertices == batch_.data() ? 1 : 0;
        }
        drawGroups(-1);
        return;
    }
    if (!streamBuffer_)
        CreateStream();
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    if (streamUsed_ + count > kSegmentVertices)
        NextSegment();
    // Nothing is drawn from this range while it is written: GL need not wait.
    const int first = segment_ * kSegmentVertices + streamUsed_;
    const size_t bytes = size_t(count) * kBatchStride;
    const GLintptr offset = GLintptr(first) * kBatchStride;
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, offset, GLsizeiptr(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
        std::memcpy(target, vertices, bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, offset, GLsizeiptr(bytes), vertices);
    }
    if (batchArrays_ != 2) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        BindVertexArrays(nullptr, kBatchStride, FvfEngineVertex);
        batchArrays_ = 2;
    }
    drawGroups(first);
    streamUsed_ += count;
}

unsigned GlDevice::CreateBuffer(bool indices, size_t bytes, bool dynamic)
{
    CheckThread("CreateBuffer");
    if (!ready_)
        return 0;
    Touch();
    const GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    GLuint id = 0;
    glGenBuffers(1, &id);
    glBindBuffer(target, id);
    glBufferData(target, GLsizeiptr(bytes), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindBuffer(target, 0);
    if (failed) {
        glDeleteBuffers(1, &id);
        return 0;
    }
    return id;
}

void GlDevice::UploadBuffer(bool indices, unsigned buffer, size_t offset, const void* data, size_t bytes)
{
    CheckThread("UploadBuffer");
    if (!ready_ || !buffer || !data || bytes == 0)
        return;
    Touch();
    const GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, buffer);
    glBufferSubData(target, GLintptr(offset), GLsizeiptr(bytes), data);
    glBindBuffer(target, 0);
}

void GlDevice::DeleteBuffer(unsigned buffer)
{
    CheckThread("DeleteBuffer");
    if (ready_ && buffer) {
        Touch();
        GLuint id = buffer;
        glDeleteBuffers(1, &id);
    }
}

// ---- textures and surfaces ------------------------------------------------

unsigned GlDevice::CreateTextureBGRA(int width, int height, const void* pixels, bool alpha)
{
    CheckThread("CreateTextureBGRA");
    if (!ready_ || width <= 0 || height <= 0)
        return 0;
    Touch();
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    SelectUnit(0);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Unsized formats: the driver keeps the B, G, R, A order of the rows
    // (eight bits each) and copies them as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    units_[0].bound2D = 0;
    dirtyStages_ = true;
    if (failed) {
        glDeleteTextures(1, &id);
        return 0;
    }
    SetTextureOpaque(id, !alpha || (pixels && AllTexelsOpaque(pixels, size_t(width) * size_t(height))));
    if (alpha)
        SetTextureTexels(id, pixels, width, height);
    return id;
}

void GlDevice::DeleteTexture(unsigned texture)
{
    CheckThread("DeleteTexture");
    if (!ready_ || !texture)
        return;
    Touch();
    for (int s = 0; s < kStages; ++s)
        if (textures_[s] == texture)
            SetTexture(s, 0);
    // GL drops a deleted texture from every unit; its name may come back
    // for another texture.
    for (AppliedUnit& u : units_) {
        if (u.bound2D == texture)
            u.bound2D = ~0u;
        if (u.bound3D == texture)
            u.bound3D = ~0u;
    }
    SetTextureOpaque(texture, false);
    GLuint id = texture;
    glDeleteTextures(1, &id);
    dirtyStages_ = true;
}

bool GlDevice::CreateSurface(int width, int height, SurfaceIds& out)
{
    CheckThread("CreateSurface");
    out = SurfaceIds();
    if (!ready_ || width <= 0 || height <= 0)
        return false;
    Touch();
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint tex = 0, depth = 0, fbo = 0, colourOnly = 0;
    glGenTextures(1, &tex);
    SetTextureOpaque(tex, false);
    SelectUnit(0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    units_[0].bound2D = 0;
    dirtyStages_ = true;   // the next draw binds its texture again
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &colourOnly);
    glBindFramebuffer(GL_FRAMEBUFFER, colourOnly);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete || glGetError() != GL_NO_ERROR) {
        glDeleteFramebuffers(1, &colourOnly);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &tex);
        return false;
    }
    out = SurfaceIds{tex, depth, fbo, colourOnly, width, height};
    return true;
}

void GlDevice::ReleaseSurface(SurfaceIds& s)
{
    CheckThread("ReleaseSurface");
    if (!ready_) {
        // Its names went with the context, or were never made.
        s = SurfaceIds();
        return;
    }
    Touch();
    if (s.framebuffer) {
        if (surface_.framebuffer == s.framebuffer)
            SetRenderSurface(nullptr);
        if (boundFramebuffer_ == s.framebuffer || boundFramebuffer_ == s.colourOnly)
            boundFramebuffer_ = ~0u;   // GL falls back to the window's
        GLuint ids[2] = {s.framebuffer, s.colourOnly};
        glDeleteFramebuffers(s.colourOnly ? 2 : 1, ids);
    }
    if (s.depth) {
        GLuint id = s.depth;
        glDeleteRenderbuffers(1, &id);
    }
    if (s.texture)
        DeleteTexture(s.texture);
    s = SurfaceIds();
}

void GlDevice::SetRenderSurface(const SurfaceIds* surface)
{
    CheckThread("SetRenderSurface");
    if (!ready_)
        return;
    Touch();
    if (!surface_.framebuffer)
        backDepthAllOne_ = depthAllOne_;
    if (surface && surface->framebuffer) {
        surface_ = *surface;
        SetDepthAllOne(false);   // not known until it is cleared
    } else {
        surface_ = SurfaceIds();
        SetDepthAllOne(backDepthAllOne_);
    }
    BindDrawTarget(true);
    depthSince_ = false;
    dirtyViewport_ = dirtyProjection_ = dirtyStates_ = true;
}

// ---- frame -------------------------------------------------------------------

void GlDevice::Present()
{
    CheckThread("Present");
    if (!ready_)
        return;
    Touch();
    int w = bbWidth_, h = bbHeight_;
    if (window_)
        window_->GetDrawableSize(w, h);
    // The back buffer's rows lie top row first, as the window's do: turned
    // over on the GL side, the copy is a plain one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_.colourOnly ? backBuffer_.colourOnly : backBuffer_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    boundFramebuffer_ = 0;
    const bool same = w == bbWidth_ && h == bbHeight_;
    glBlitFramebuffer(0, 0, bbWidth_, bbHeight_, 0, h, w, 0, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    if (window_)
        window_->SwapBuffers();
    LimitFramesInFlight();
    ChooseBackBuffer();
    BindDrawTarget(true);
    depthSince_ = false;
}

void GlDevice::LimitFramesInFlight()
{
    if (frameFences_[0].sync) {
        // Ten seconds at most, so a driver that never signals cannot hold
        // the loop for good; after that the frame simply goes on.
        SpendFence(frameFences_[0], WaitFence(frameFences_[0], 10));
    }
    frameFences_[0] = frameFences_[1];
    frameFences_[1] = NewFence();
}

bool GlDevice::ReadBackBuffer(int x, int y, int width, int height, std::vector<uint8_t>& rgba)
{
    CheckThread("ReadBackBuffer");
    // The back buffer holds its top row first: the rows asked for (counted
    // from the bottom) are read and put bottom row first.
    if (!ReadSurface(backBuffer_, x, bbHeight_ - (y + height), width, height, rgba))
        return false;
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> swap(row);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgba.data() + size_t(top) * row;
        uint8_t* b = rgba.data() + size_t(bottom) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

bool GlDevice::ReadSurface(const SurfaceIds& surface, int x, int y, int width, int height,
                           std::vector<uint8_t>& rgba)
{
    CheckThread("ReadSurface");
    rgba.clear();
    if (!ready_ || !surface.framebuffer || width <= 0 || height <= 0)
        return false;
    Touch();
    rgba.resize(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.framebuffer);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, boundFramebuffer_ == ~0u ? Target().framebuffer : boundFramebuffer_);
    return glGetError() == GL_NO_ERROR;
}

// ---- assembly programs and volume textures ------------------------------------
// The program entry points are extension functions: looked up once through
// SDL, the first time a program is asked for.

namespace {

struct ProgramEntryPoints
{
    PFNGLGENPROGRAMSARBPROC gen = nullptr;
    PFNGLDELETEPROGRAMSARBPROC del = nullptr;
    PFNGLBINDPROGRAMARBPROC bind = nullptr;
    PFNGLPROGRAMSTRINGARBPROC string = nullptr;
    PFNGLPROGRAMENVPARAMETER4FVARBPROC env = nullptr;
    PFNGLGETPROGRAMENVPARAMETERFVARBPROC getEnv = nullptr;
    PFNGLGETPROGRAMIVARBPROC getiv = nullptr;
    int maxEnv[2] = {0, 0};
};

ProgramEntryPoints g_programs;

GLenum ProgramTarget(GlDevice::ProgramKind kind)
{
    return kind == GlDevice::ProgramKind::Vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
}

bool HasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (e && std::strcmp(e, name) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- counting fragments ----------------------------------------------------------

void GlDevice::BeginFragmentCount()
{
    CheckThread("BeginFragmentCount");
    if (!ready_ || fragmentCounting_)
        return;
    if (fragmentSupport_ < 0) {
        fragmentSupport_ = HasExtension("GL_ARB_pipeline_statistics_query") ? 1 : 0;
        if (fragmentSupport_)
            glGenQueries(4, fragmentQueries_);
    }
    if (!fragmentSupport_)
        return;
    Touch();
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, fragmentQueries_[(fragmentCounts_ + 1) % 4]);
    fragmentCounting_ = true;
}

uint64_t GlDevice::EndFragmentCount()
{
    CheckThread("EndFragmentCount");
    if (!fragmentCounting_)
        return 0;
    Touch();
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    fragmentCounting_ = false;
    return ++fragmentCounts_;
}

long long GlDevice::FragmentCount(uint64_t number, bool wait)
{
    CheckThread("FragmentCount");
    if (!ready_ || number == 0 || number > fragmentCounts_ || number + 4 <= fragmentCounts_)
        return -1;
    const GLuint query = fragmentQueries_[number % 4];
    GLuint available = 0;
    if (!wait)
        glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!wait && !available)
        return -1;
    GLuint64 count = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &count);
    return static_cast<long long>(count);
}

bool GlDevice::HasPrograms()
{
    CheckThread("HasPrograms");
    if (programSupport_ >= 0)
        return programSupport_ == 1;
    if (!ready_ || !SDL_GL_GetCurrentContext())
        return false;
    programSupport_ = 0;
    if (!HasExtension("GL_ARB_vertex_program") || !HasExtension("GL_ARB_fragment_program"))
        return false;
    auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    ProgramEntryPoints& p = g_programs;
    p.gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(get("glGenProgramsARB"));
    p.del = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(get("glDeleteProgramsARB"));
    p.bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(get("glBindProgramARB"));
    p.string = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(get("glProgramStringARB"));
    p.env = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4FVARBPROC>(get("glProgramEnvParameter4fvARB"));
    p.getEnv = reinterpret_cast<PFNGLGETPROGRAMENVPARAMETERFVARBPROC>(get("glGetProgramEnvParameterfvARB"));
    p.getiv = reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(get("glGetProgramivARB"));
    if (!p.gen || !p.del || !p.bind || !p.string || !p.env || !p.getEnv || !p.getiv)
        return false;
    p.getiv(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, &p.maxEnv[0]);
    p.getiv(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, &p.maxEnv[1]);
    programSupport_ = 1;
    // From now on the projection flush keeps the program clip matrix.
    dirtyProjection_ = true;
    appliedProjectionKnown_ = false;
    return true;
}

unsigned GlDevice::CreateProgram(ProgramKind kind, const std::string& text, std::string& error)
{
    CheckThread("CreateProgram");
    if (!HasPrograms()) {
        error = "the GL offers no assembly programs";
        return 0;
    }
    Touch();
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLenum target = ProgramTarget(kind);
    GLuint id = 0;
    g_programs.gen(1, &id);
    g_programs.bind(target, id);
    g_programs.string(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
    const bool failed = glGetError() != GL_NO_ERROR;
    if (failed) {
        GLint position = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        int line = 1;
        for (GLint i = 0; i < position && size_t(i) < text.size(); ++i)
            if (text[size_t(i)] == '\n')
                ++line;
        error = std::string(message && *message ? message : "program text refused") + " (line " +
                std::to_string(line) + ")";
    }
    // What the target has bound now is not known to the flush any more.
    g_programs.bind(target, GetProgram(kind));
    appliedPrograms_[kind == ProgramKind::Vertex ? 0 : 1] = ~0u;
    dirtyPrograms_ = true;
    if (failed) {
        g_programs.del(1, &id);
        return 0;
    }
    return id;
}

void GlDevice::DeleteProgram(ProgramKind kind, unsigned program)
{
    CheckThread("DeleteProgram");
    if (!program || programSupport_ != 1)
        return;
    Touch();
    if (GetProgram(kind) == program)
        SetProgram(kind, 0);
    FlushPrograms();
    GLuint id = program;
    g_programs.del(1, &id);
}

void GlDevice::SetProgram(ProgramKind kind, unsigned program)
{
    CheckThread("SetProgram");
    unsigned& slot = kind == ProgramKind::Vertex ? vertexProgram_ : fragmentProgram_;
    if (slot == program)
        return;
    slot = program;
    dirtyPrograms_ = true;
}

void GlDevice::FlushPrograms()
{
    dirtyPrograms_ = false;
    if (programSupport_ != 1)
        return;
    const GLenum targets[2] = {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB};
    const unsigned programs[2] = {vertexProgram_, fragmentProgram_};
    for (int i = 0; i < 2; ++i) {
        if (appliedPrograms_[i] == programs[i])
            continue;
        Touch();
        appliedPrograms_[i] = programs[i];
        if (programs[i]) {
            g_programs.bind(targets[i], programs[i]);
            glEnable(targets[i]);
        } else {
            glDisable(targets[i]);
        }
    }
}

void GlDevice::SetProgramConstants(ProgramKind kind, int first, const float* data, int registers)
{
    CheckThread("SetProgramConstants");
    if (!data || registers <= 0 || !HasPrograms())
        return;
    Touch();
    const int k = kind == ProgramKind::Vertex ? 0 : 1;
    for (int i = 0; i < registers; ++i) {
        const long index = long(first) + i;
        if (index < 0 || index >= g_programs.maxEnv[k])
            continue;
        g_programs.env(ProgramTarget(kind), GLuint(index), data + size_t(i) * 4);
    }
}

void GlDevice::GetProgramConstant(ProgramKind kind, int index, float* out4)
{
    CheckThread("GetProgramConstant");
    std::fill(out4, out4 + 4, 0.0f);
    const int k = kind == ProgramKind::Vertex ? 0 : 1;
    if (!HasPrograms() || index < 0 || index >= g_programs.maxEnv[k])
        return;
    g_programs.getEnv(ProgramTarget(kind), GLuint(index), out4);
}

void GlDevice::LoadProgramClipMatrix(const float* columnMajor)
{
    if (programSupport_ != 1)
        return;
    glMatrixMode(GL_MATRIX0_ARB);
    glLoadMatrixf(columnMajor);
    glMatrixMode(GL_PROJECTION);
}

unsigned GlDevice::CreateVolumeTextureBGRA(int width, int height, int depth, const void* pixels, bool alpha)
{
    CheckThread("CreateVolumeTextureBGRA");
    if (!ready_ || width <= 0 || height <= 0 || depth <= 0 || !pixels)
        return 0;
    Touch();
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &previous);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_3D, id);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, alpha ? GL_RGBA8 : GL_RGB8, width, height, depth, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, pixels);
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_3D, GLuint(previous));
    dirtyStages_ = true;
    if (failed) {
        glDeleteTextures(1, &id);
        return 0;
    }
    return id;
}

} // namespace Platform
