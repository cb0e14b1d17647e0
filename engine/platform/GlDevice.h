// The drawing device under the renderer: a small fixed-function state machine
// in the style the renderer is written for (render states, texture-stage
// states, transforms in row-vector layout, a viewport counted from the top
// edge, user clip planes in world space, a back buffer that is presented) and
// carried out with an OpenGL compatibility context.
//
// All state is shadowed here, so reads never touch GL and every setter is
// cheap; GL is brought up to date lazily right before a draw or a clear, and
// only with the values that differ from what GL was last given.
//
// Batching: small triangle lists of the engine's vertex (the 2D quads) can be
// handed to BatchVertices instead of being drawn at once. Consecutive ones
// drawn under the same GL state go to GL as one draw from a streaming vertex
// buffer. The batch is sent before anything reaches GL that could change
// what it draws or what it draws over: a state that GL has to be given
// anew, any other draw, a clear, a read-back, a surface switch, a texture or
// buffer change, Present. Code outside this class that calls GL itself calls
// FlushBatch first.
//
// The back buffer is an offscreen framebuffer of the requested size that
// Present copies onto the window (stretched when the window has another
// size), so its size never depends on what the window system grants. It and
// the offscreen surfaces (render targets) are drawn upside down on the GL
// side: their rows lie in memory as the window's do (row 0 at the top), and
// presenting the back buffer is a plain copy.
//
// A draw whose pixels all come out opaque (an opaque texture modulated by
// opaque vertex colours, blended by its own alpha) goes to GL without
// blending and alpha test: the same pixels, without reading what lies under
// them. Each framebuffer has a second one with its colour alone, where such
// draws and those of one colour without a texture go when they test no
// depth and come before any other draw of the frame (a background): a
// software rasterizer draws them much faster, to the same pixels, into a
// framebuffer without depth.
//
// Such a draw through the batch of an opaque picture at its own size on whole
// pixels, not turned over, whose pixels are its texels, is copied into the
// target instead while the frame has had nothing but clears and backgrounds
// (a copy makes the rasterizer finish what it has gathered first): a
// software rasterizer copies the rows many times faster than it shades
// them. Pictures whose rows lie the other way round in memory than the
// target's (images) are copied from a copy of their texture with the rows
// reversed, kept for pictures that cover most of their texture.
//
// A textured draw whose every pixel centre falls on a texel centre (the
// picture at its own size, moved by whole pixels, perhaps mirrored) samples
// its one texture at the nearest texel in place of linear filtering: linear
// filtering there weighs the neighbours by nothing, and a software
// rasterizer samples the nearest texel in a fraction of the time. Batched
// quads of such pictures are also cut to the 8 x 8 blocks of their texture
// that hold a texel that is not clear, where a clear texel leaves the
// target as it is (blended by its alpha, or thrown away by the alpha test,
// no depth written): the same pixels, fewer of them shaded. A batch group
// with quads of both kinds draws them in their order, in runs. Batched quads
// whose four corners are clear (vertex alpha 0, modulating the fragment's
// alpha) are left out under the same states.
//
// Thread check (builds with HM_GL_THREAD_CHECK): every call but IsReady and
// Caps must come on the thread that opened the device, whose GL context is
// current there. A call on another thread ends the program at once, naming
// the call (SIGABRT, so the crash report shows the caller), where the
// environment holds HM_GL_THREAD_ABORT=1, as the test programs and every
// game a test starts have it; elsewhere (a player's game) the first such
// call is written to the log and the call goes on, as in a build without
// the check, so that the game keeps what the player has not saved yet.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace Platform {

class GlWindow;

// ---- render states -------------------------------------------------------
enum class RenderState : int
{
    CullMode,          // CullNone / CullCW / CullCCW
    Lighting,          // 0 / 1
    ZEnable,           // 0 / 1
    ZWriteEnable,      // 0 / 1
    ZFunc,             // Compare
    AlphaTestEnable,   // 0 / 1
    AlphaRef,          // 0..255
    AlphaFunc,         // Compare
    AlphaBlendEnable,  // 0 / 1
    SrcBlend,          // Blend
    DestBlend,         // Blend
    FogEnable,         // 0 / 1
    FogStart,          // float bits
    FogEnd,            // float bits
    FogTableMode,      // FogMode
    FogColor,          // ARGB
    EdgeAntialias,     // 0 / 1 (kept, no effect on GL)
    TextureFactor,     // ARGB
    ClipPlaneEnable,   // bit i enables plane i
    Count
};

enum : uint32_t { CullNone = 1, CullCW = 2, CullCCW = 3 };
enum Compare : uint32_t { CmpNever = 1, CmpLess, CmpEqual, CmpLessEqual, CmpGreater, CmpNotEqual,
                          CmpGreaterEqual, CmpAlways };
enum Blend : uint32_t { BlendZero = 1, BlendOne, BlendSrcColor, BlendInvSrcColor, BlendSrcAlpha,
                        BlendInvSrcAlpha, BlendDestAlpha, BlendInvDestAlpha, BlendDestColor,
                        BlendInvDestColor };
enum FogMode : uint32_t { FogNone = 0, FogExp, FogExp2, FogLinear };

// ---- texture-stage states --------------------------------------------------
enum class StageState : int
{
    ColorOp, ColorArg1, ColorArg2,
    AlphaOp, AlphaArg1, AlphaArg2,
    TexCoordIndex,     // coordinate set, or'ed with TciCameraSpacePosition
    AddressU, AddressV,
    MagFilter, MinFilter, MipFilter,
    TransformFlags,    // TtffDisable, TtffCount1..4, or'ed with TtffProjected
    Count
};

enum TextureOp : uint32_t { OpDisable = 1, OpSelectArg1, OpSelectArg2, OpModulate, OpAdd, OpSubtract,
                            OpBlendDiffuseAlpha, OpBlendTextureAlpha };
enum TextureArg : uint32_t { ArgDiffuse = 0, ArgCurrent = 1, ArgTexture = 2, ArgTFactor = 3,
                             ArgComplement = 0x10, ArgAlphaReplicate = 0x20 };
enum : uint32_t { AddressWrap = 1, AddressClamp = 3 };
enum : uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };
enum : uint32_t { TtffDisable = 0, TtffCount1 = 1, TtffCount2 = 2, TtffCount3 = 3, TtffCount4 = 4,
                  TtffProjected = 0x100 };
enum : uint32_t { TciCameraSpacePosition = 0x20000 };

// ---- transforms (numbered as the renderer numbers its matrix states) -------
enum : int { TransformView = 2, TransformProjection = 3, TransformTexture0 = 16, TransformWorld = 256 };
inline int TransformWorldN(int i) { return TransformWorld + i; }

// ---- vertex formats (bit set) ----------------------------------------------
enum : uint32_t { FvfXyz = 0x002, FvfNormal = 0x010, FvfDiffuse = 0x040, FvfSpecular = 0x080,
                  FvfTexCountShift = 8, FvfTex1 = 0x100 };
// The engine's own vertex: position, ARGB colour, one coordinate pair.
constexpr uint32_t FvfEngineVertex = FvfXyz | FvfDiffuse | FvfTex1;

enum class Primitive : int { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

enum : uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

struct Viewport
{
    int x = 0, y = 0, width = 0, height = 0;   // y counted from the top edge
    float minZ = 0.0f, maxZ = 1.0f;
};

// Whether every one of `texels` B, G, R, A texels has alpha 255.
bool AllTexelsOpaque(const void* bgra, size_t texels);

// Colours and power of the lighting material, each colour r, g, b, a.
struct MaterialColors
{
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float power = 0.0f;
};

// What the device reports about itself.
struct DeviceCaps
{
    bool pow2Only = true;                 // textures must be powers of two...
    bool nonPow2Conditional = true;       // ...except under the usual limits
    bool dynamicTextures = true;
    uint32_t rasterCaps = 1;              // non-zero: the rasterizer has features
    int maxClipPlanes = 0;
    int maxTextureStages = 0;
    int maxTextureSize = 0;
};

// An offscreen drawing surface: colour texture, depth buffer, framebuffer.
struct SurfaceIds
{
    unsigned texture = 0;
    unsigned depth = 0;
    unsigned framebuffer = 0;
    unsigned colourOnly = 0;   // the same colour texture without the depth buffer
    int width = 0;
    int height = 0;
};

class GlDevice
{
public:
    static constexpr int kStages = 8;

    GlDevice() = default;
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Needs the window's context current. Creates the back buffer of the
    // given size and puts GL into the device's start states. False with the
    // reason in `error` when GL is too old or an object cannot be made.
    bool Init(GlWindow* window, int backBufferWidth, int backBufferHeight, std::string& error);
    // New back-buffer size (the states stay). False with `error` on failure.
    bool ResizeBackBuffer(int width, int height, std::string& error);
    // Gives back what the device made in GL. Every device still open is
    // shut at the program's exit, before the driver's own exit handlers
    // run; a shut device calls GL no more.
    void Shutdown();
    // Whether the device is open; asked on any thread (a buffer made on a
    // loader goes to the main thread through the upload queue only then).
    bool IsReady() const { return ready_; }

    // What the device is; fixed while it is open, read on any thread.
    const DeviceCaps& Caps() const { return caps_; }
    int BackBufferWidth() const { CheckThread("BackBufferWidth"); return bbWidth_; }
    int BackBufferHeight() const { CheckThread("BackBufferHeight"); return bbHeight_; }

    // ---- states
    void SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const
    {
        CheckThread("GetRenderState");
        return rs_[static_cast<int>(state)];
    }
    void SetRenderStateFloat(RenderState state, float value);
    void SetTextureStageState(int stage, StageState state, uint32_t value);
    uint32_t GetTextureStageState(int stage, StageState state) const;
    // A GL texture name on a stage (0: none). `volume` marks a 3D texture.
    void SetTexture(int stage, unsigned texture, bool volume = false);
    unsigned GetTexture(int stage) const;
    void SetMaterial(const MaterialColors& material);
    const MaterialColors& GetMaterial() const { CheckThread("GetMaterial"); return material_; }

    // ---- transforms: 16 floats, row by row, points as row vectors
    void SetTransform(int which, const float* m);
    void GetTransform(int which, float* out) const;
    // current = m × current
    void MultiplyTransform(int which, const float* m);

    void SetViewport(const Viewport& vp);
    const Viewport& GetViewport() const { CheckThread("GetViewport"); return viewport_; }

    // Plane (a, b, c, d) in world space; a point p is kept where
    // a·x + b·y + c·z + d ≥ 0.
    void SetClipPlane(int index, const float* plane);
    void GetClipPlane(int index, float* out) const;

    // ---- drawing
    void Clear(uint32_t flags, uint32_t argb, float z);
    // Setting a vertex format also returns vertex processing to the fixed
    // pipeline (see the programs below), as every drawing routine sets one.
    void SetVertexFormat(uint32_t fvf)
    {
        CheckThread("SetVertexFormat");
        fvf_ = fvf;
        SetProgram(ProgramKind::Vertex, 0);
    }
    uint32_t GetVertexFormat() const { CheckThread("GetVertexFormat"); return fvf_; }
    // Vertices straight from memory.
    void DrawUP(Primitive type, int primitives, const void* vertices, int stride);
    void DrawIndexedUP(Primitive type, int vertexCount, int primitives, const uint16_t* indices,
                       const void* vertices, int stride);
    // Vertices in a buffer object (see CreateBuffer).
    void DrawBuffer(Primitive type, unsigned vertexBuffer, int stride, int first, int primitives);
    void DrawIndexedBuffer(Primitive type, unsigned vertexBuffer, int stride, unsigned indexBuffer,
                           int primitives);

    // ---- buffer objects (bytes); names are 0 when creation fails
    unsigned CreateBuffer(bool indices, size_t bytes, bool dynamic);
    void UploadBuffer(bool indices, unsigned buffer, size_t offset, const void* data, size_t bytes);
    void DeleteBuffer(unsigned buffer);

    // ---- textures and surfaces
    // A 2D texture from rows of B, G, R, A bytes (bottom row first). 0 on failure.
    unsigned CreateTextureBGRA(int width, int height, const void* pixels, bool alpha);
    void DeleteTexture(unsigned texture);
    bool CreateSurface(int width, int height, SurfaceIds& out);
    void ReleaseSurface(SurfaceIds& surface);
    // Draws into the surface from now on (null: the back buffer again).
    void SetRenderSurface(const SurfaceIds* surface);
    bool IsDrawingToSurface() const
    {
        CheckThread("IsDrawingToSurface");
        return surface_.framebuffer != 0;
    }

    // ---- frame
    void Present();
    // Reads a rectangle of the back buffer (x, y from its lower-left corner)
    // as rows of R, G, B, A bytes, bottom row first.
    bool ReadBackBuffer(int x, int y, int width, int height, std::vector<uint8_t>& rgba);
    // The same from an offscreen surface; its rows come out in drawing
    // order (row 0 is the top of what was drawn, as in the back buffer's
    // top-down view).
    bool ReadSurface(const SurfaceIds& surface, int x, int y, int width, int height, std::vector<uint8_t>& rgba);

    // ---- counting fragments (for the frame benchmarks) --------------------------
    // Counts the fragments shaded between the two calls (a frame's drawing).
    // EndFragmentCount gives the count's number (0 where GL cannot count);
    // FragmentCount gives the count, or -1 while GL has not finished that
    // drawing (unless `wait`) or once its number is four counts old. Counts
    // are read after Present has waited for their frame: nothing stalls.
    void BeginFragmentCount();
    uint64_t EndFragmentCount();
    long long FragmentCount(uint64_t number, bool wait);

    // ---- assembly programs ----------------------------------------------------
    // Vertex and fragment programs in the GL's assembly language
    // ("!!ARBvp1.0", "!!ARBfp1.0"). A vertex program reads the vertex arrays
    // of the current vertex format as vertex.position, vertex.color and
    // vertex.texcoord[0]; the position it computes is in the renderer's clip
    // space (z from 0 to w, as the projections here make it) and it finishes
    // with state.matrix.program[0], which the device keeps at the correction
    // into GL's clip space for the surface drawn into. A fragment program
    // samples the textures of the stages in use (texture[0] is stage 0); the
    // stages' combine states do not apply while it is on.
    // Constant register n is program.env[n] of the program's kind.
    enum class ProgramKind { Vertex, Fragment };
    // False when the GL offers no assembly programs.
    bool HasPrograms();
    // A new program from its text; 0 with the GL's message (and the line) in
    // `error` when the text does not compile.
    unsigned CreateProgram(ProgramKind kind, const std::string& text, std::string& error);
    void DeleteProgram(ProgramKind kind, unsigned program);
    // The program drawn with from now on; 0 turns the kind back to the
    // fixed pipeline.
    void SetProgram(ProgramKind kind, unsigned program);
    unsigned GetProgram(ProgramKind kind) const
    {
        CheckThread("GetProgram");
        return kind == ProgramKind::Vertex ? vertexProgram_ : fragmentProgram_;
    }
    // Writes `registers` constant registers of four floats from `first`;
    // registers outside the GL's range are left out.
    void SetProgramConstants(ProgramKind kind, int first, const float* data, int registers);
    void GetProgramConstant(ProgramKind kind, int index, float* out4);

    // ---- volume textures ---------------------------------------------------------
    // A 3D texture from slices of rows of B, G, R, A bytes, in the order
    // given (row 0 of slice 0 first). 0 on failure.
    unsigned CreateVolumeTextureBGRA(int width, int height, int depth, const void* pixels, bool alpha);

    // ---- batching ------------------------------------------------------------------
    // Room for `count` vertices of the engine's format (FvfEngineVertex, 24
    // bytes each) that are drawn as a triangle list, in order, with the
    // states in force now. The caller writes them at once. Null when
    // batching is off, the vertex format is another or the count does not
    // fit in one batch: the caller then draws them itself.
    void* BatchVertices(int count);
    // Sends the waiting batch to GL.
    void FlushBatch()
    {
        CheckThread("FlushBatch");
        if (batchCount_)
            SubmitBatch();
    }
    void SetBatching(bool on);
    bool IsBatching() const { CheckThread("IsBatching"); return batching_; }
    // While on, draws meant for the back buffer are dropped (states, clears
    // and offscreen surfaces go on as ever): what is drawn under a picture
    // that hides the whole screen costs nothing. The batch waiting is drawn
    // first.
    void SetBackBufferDrawsHidden(bool on);
    bool BackBufferDrawsHidden() const { CheckThread("BackBufferDrawsHidden"); return hideBackBuffer_; }
    int PendingBatchVertices() const { CheckThread("PendingBatchVertices"); return batchCount_; }
    // Most vertices one batch holds, and the streaming buffer's room.
    static constexpr int kBatchVertices = 6 * 8192;
    static constexpr int kBatchStride = 24;
    static constexpr int kStreamVertices = 8 * kBatchVertices;

    // GL may have been changed behind the device's back: every state is
    // sent again at the next draw.
    void ResyncState();
    // Changes whenever a texture-stage state or a stage's texture changes.
    uint64_t StageSerial() const { CheckThread("StageSerial"); return stageSerial_; }

    // Whether every texel of the texture is opaque (alpha 255); drawing it
    // then needs no blending. Unknown textures are not opaque. Forgets what
    // SetTextureTexels told of the texture.
    void SetTextureOpaque(unsigned texture, bool opaque);
    // The texels (rows of B, G, R, A bytes) of a texture with alpha just
    // uploaded whole: the device keeps which 8 x 8 blocks of it are all
    // clear (alpha 0), and a batched picture drawn on whole pixels leaves
    // them out where a clear texel leaves the target as it is. Call after
    // SetTextureOpaque.
    void SetTextureTexels(unsigned texture, const void* bgra, int width, int height);

    // ---- statistics
    // Draws asked for (each batched request counts once) and draw calls
    // sent to GL (each batch counts once).
    long DrawCalls() const { CheckThread("DrawCalls"); return drawCalls_; }
    long GlDrawCalls() const { CheckThread("GlDrawCalls"); return glDrawCalls_; }
    void ResetDrawCalls()
    {
        CheckThread("ResetDrawCalls");
        drawCalls_ = 0;
        glDrawCalls_ = 0;
    }

private:
    // The thread check (see the top of the file); the owner is the thread
    // that opened the device, none before it is opened and after it is shut.
#if defined(HM_GL_THREAD_CHECK) && HM_GL_THREAD_CHECK
    void CheckThread(const char* call) const
    {
        if (owner_ != std::thread::id() && std::this_thread::get_id() != owner_)
            WrongThread(call);
    }
#else
    void CheckThread(const char*) const {}
#endif
    // Ends the program or logs the call (see the top of the file).
    static void WrongThread(const char* call);
    std::thread::id owner_;
    // Enters the device in the devices shut at the program's exit (see
    // GlDevice.cpp), or takes it out.
    static void CloseAtExit(GlDevice* device, bool open);

    void ApplyDefaults();
    void FlushPrograms();
    void LoadProgramClipMatrix(const float* columnMajor);
    void Flush();
    void FlushProjection();
    void FlushModelView();
    void FlushClipPlanes();
    void FlushStages();
    void FlushRenderStates();
    void BindVertexArrays(const uint8_t* base, int stride, uint32_t fvf);
    void UnbindVertexArrays();
    // The surface drawn into: an offscreen surface, or the back buffer.
    const SurfaceIds& Target() const { return surface_.framebuffer ? surface_ : backBuffer_; }
    void SubmitBatch();
    void DrawBatch(int count);
    void CreateStream();
    void NextSegment();
    // Sends the batch before GL state changes under it.
    void Touch() { if (batchCount_) SubmitBatch(); }
    void SelectUnit(int unit);
    void ForgetApplied();
    // Makes the back buffer's framebuffer again when its size changed.
    // False when it cannot be made.
    bool ChooseBackBuffer();

    // Waits until the frame presented before the last one is drawn, so the
    // driver never holds more than two frames of work (a software driver
    // that does not wait at the swap would otherwise queue without end).
    void LimitFramesInFlight();

    // A GL fence and the order of its making.
    struct Fence
    {
        void* sync = nullptr; // GLsync
        unsigned long long serial = 0;
    };
    Fence NewFence();
    // Waits up to `seconds` (one second at a time; no limit when 0) for the
    // fence; whether it was reached.
    bool WaitFence(const Fence& fence, int seconds);
    // Gives up a fence that was waited for. It is deleted only once a fence
    // made after it has been reached: the software driver's threads may
    // still be in the middle of marking a fence reached (holding its lock)
    // when a waiter already sees it reached, and a fence deleted then is
    // freed under them; once a later fence is reached they have left it.
    void SpendFence(const Fence& fence, bool reached);
    void DeleteFences();

    GlWindow* window_ = nullptr;
    std::atomic<bool> ready_{false};
    Fence frameFences_[2];        // the last two presented frames
    std::vector<Fence> spentFences_;
    unsigned long long fenceSerial_ = 0;
    DeviceCaps caps_;
    int bbWidth_ = 0, bbHeight_ = 0;
    SurfaceIds backBuffer_;
    SurfaceIds surface_;          // current offscreen surface, or all 0
    bool hideBackBuffer_ = false; // SetBackBufferDrawsHidden
    bool DrawsDropped() const { return hideBackBuffer_ && surface_.framebuffer == 0; }
    unsigned whiteTexture_ = 0;
    unsigned samplers_[kStages] = {};

    uint32_t rs_[static_cast<int>(RenderState::Count)] = {};
    uint32_t ts_[kStages][static_cast<int>(StageState::Count)] = {};
    unsigned textures_[kStages] = {};
    bool volume_[kStages] = {};
    MaterialColors material_;

    float view_[16];
    float projection_[16];
    float texture_[kStages][16];
    std::vector<float> worlds_;   // 16 floats per world matrix; world 0 first
    Viewport viewport_;
    float clipPlanes_[32][4] = {};

    uint32_t fvf_ = FvfEngineVertex;
    long drawCalls_ = 0;
    long glDrawCalls_ = 0;

    // Dirty flags: what may have changed since the last flush.
    bool dirtyProjection_ = true, dirtyModelView_ = true, dirtyClip_ = true, dirtyStages_ = true,
         dirtyStates_ = true, dirtyViewport_ = true;
    int appliedUnits_ = 0;
    uint64_t stageSerial_ = 0;

    // What GL was last given (-1 or ~0: not known, sent at the next flush).
    struct AppliedUnit
    {
        int target = -1;                  // enabled texture target, 0 none
        unsigned bound2D = ~0u, bound3D = ~0u;
        int env[15];                      // texture-environment values, see FlushStages
        float envColor[4];
        bool envColorKnown = false;
        bool samplerBound = false;
        int sampler[5];                   // wrap s, t, r, mag, min
        float matrix[16];
        bool matrixKnown = false;
        int texGen = -1;                  // 0 off, 1 camera-space positions
        int coordSet = -1;
        // The stage's states, transform and texture factor the values above
        // were made from: while they stay, only the texture can differ.
        bool inputsKnown = false;
        uint32_t inputStates[static_cast<int>(StageState::Count)];
        float inputMatrix[16];
        uint32_t inputFactor = 0;
    };
    AppliedUnit units_[kStages];
    int activeUnit_ = -1;
    uint32_t appliedRs_[static_cast<int>(RenderState::Count)] = {};
    int appliedFrontFace_ = -1;
    bool appliedRsKnown_ = false;
    MaterialColors appliedMaterial_;
    bool appliedMaterialKnown_ = false;
    int appliedViewport_[4] = {-1, -1, -1, -1};
    float appliedDepthRange_[2] = {-1.0f, -1.0f};
    float appliedProjection_[32];        // correction, then projection
    bool appliedProjectionKnown_ = false;
    float appliedModelView_[32];         // view, then world
    bool appliedModelViewKnown_ = false;
    uint32_t appliedClipMask_ = 0;
    float appliedClipPlanes_[32][4] = {};
    float appliedClipView_[16];
    bool appliedClipKnown_ = false;
    unsigned appliedPrograms_[2] = {~0u, ~0u};

    // The batch: vertices waiting in memory, and the streaming buffer they
    // are copied into to be drawn: a ring of segments, each a few batches
    // long (a busy frame's worth), a segment being written again only once
    // GL is done with what it drew from it. Moving on to the next segment
    // makes GL start on what it has, so it happens seldom. Batches of a few
    // quads are drawn from memory.
    static constexpr int kSegments = 2;
    static constexpr int kSegmentVertices = kStreamVertices / kSegments;
    static constexpr int kSmallBatchVertices = 6 * 64;
    bool batching_ = true;
    std::vector<uint8_t> batch_;
    int batchCount_ = 0;

    // A batch may hold requests of several textures of stage 0 (every other
    // state the same): each request joins the last group of its texture
    // when it covers nothing drawn by the groups after that one, so that
    // pictures of two textures taking turns go in two draws instead of one
    // each, drawing the same pixels. GL's stage 0 keeps the texture of the
    // batch's first request until the batch is drawn.
    struct BatchRequest
    {
        int first = 0, count = 0;
        unsigned texture = 0;
        float box[4] = {};          // left, top, right, bottom of its vertices
    };
    struct BatchGroup
    {
        unsigned texture = 0;
        float box[4] = {};          // around all its requests
        std::vector<int> requests;
    };
    // Settles the last request: finds its box and its group.
    void PlaceLastRequest();
    std::vector<BatchRequest> requests_;
    int placedRequests_ = 0;
    std::vector<BatchGroup> groups_;   // the first groupCount_ are in use
    int groupCount_ = 0;
    unsigned batchTexture_ = 0;        // stage 0's texture for the next request
    bool textureDeferred_ = false;     // GL's stage 0 may hold another than batchTexture_
    std::vector<uint8_t> sorted_;      // the batch's vertices in group order
    std::vector<int> groupStarts_;     // where each group starts in them, and the end
    unsigned streamBuffer_ = 0;
    int streamUsed_ = 0;                 // vertices of the current segment in use
    int segment_ = 0;
    Fence segmentFences_[kSegments];
    int batchArrays_ = 0;                // vertex arrays point at: 0 other, 1 the batch, 2 the stream

    // Whether every depth value of the framebuffer drawn into is known to be
    // 1.0 (cleared so and not written since), and the same for the back
    // buffer while a surface is drawn into. A depth test that compares less
    // or equal against that passes everywhere: GL is spared it.
    bool depthAllOne_ = false;
    bool backDepthAllOne_ = false;
    int appliedDepthTest_ = -1;
    void SetDepthAllOne(bool on);

    // Fragment counting: -1 not asked yet, 0 not available, 1 available.
    int fragmentSupport_ = -1;
    unsigned fragmentQueries_[4] = {};
    uint64_t fragmentCounts_ = 0;   // counts ended
    bool fragmentCounting_ = false;

    // Opaque draws and the framebuffer drawn into (see the top of the file).
    std::vector<uint8_t> opaqueTextures_;   // by texture name: 1 opaque
    bool opaqueApplied_ = false;            // GL has blending and alpha test off for an opaque draw
    bool depthSince_ = false;               // a draw since the frame or surface began needed depth
    unsigned boundFramebuffer_ = 0;
    // What a draw of `count` vertices at `vertices` (the current format)
    // with stage 0's texture `texture` is under the states GL holds (no
    // lighting, fog or programs in either case):
    //   Opaque: its pixels all come out opaque, blended by their own alpha
    //     (an opaque texture, alone or modulated by opaque vertex colours,
    //     or one opaque colour without a texture);
    //   Flat: one colour without a texture, blended by its alpha, added or
    //     not blended;
    //   Other: anything else.
    enum class DrawKind { Other, Flat, Opaque };
    DrawKind ClassifyDraw(unsigned texture, const uint8_t* vertices, int count, int stride, uint32_t fvf) const;
    // Sets GL up for the draw about to be made: blending and alpha test off
    // for an opaque draw, the framebuffer with or without depth, and point
    // sampling on stage 0 for a draw of whole texels (see the top of the file).
    void PrepareDraw(DrawKind kind, bool wholeTexels = false);
    void EndOpaqueOverride();
    // Whether a draw of `count` vertices (the current format, as `type`
    // lays them) under the states and transforms GL holds puts every pixel
    // centre on a texel centre of stage 0's texture `texture`, which is all
    // that stage samples, linearly filtered.
    bool DrawsWholeTexels(unsigned texture, const uint8_t* vertices, int count, int stride, uint32_t fvf,
                          Primitive type);
    // The size of a texture as GL holds it (0, 0 when not known): asked once
    // per texture upload, kept by texture name.
    void TextureSize(unsigned texture, int& width, int& height);
    void EndPointOverride();
    // The window-to-texel test of DrawsWholeTexels in two steps: what the
    // states must be and the transform (false when no draw can pass), then
    // the vertices.
    struct WholeTexelMap
    {
        double m[16];
        int viewportWidth = 0, viewportHeight = 0, textureWidth = 0, textureHeight = 0;
        size_t coords = 0;
        // A vertex position's window point, counted from the viewport's corner.
        void Window(const float* xyz, double& x, double& y) const
        {
            x = (m[0] * xyz[0] + m[4] * xyz[1] + m[8] * xyz[2] + m[12] + 1.0) * 0.5 * viewportWidth;
            y = (m[1] * xyz[0] + m[5] * xyz[1] + m[9] * xyz[2] + m[13] + 1.0) * 0.5 * viewportHeight;
        }
    };
    bool WholeTexelSetup(unsigned texture, uint32_t fvf, WholeTexelMap& map);
    bool WholeTexelTriangles(const WholeTexelMap& map, const uint8_t* vertices, int count, int stride,
                             Primitive type) const;
    // Which 8 x 8 blocks of a texture hold a texel that is not clear, by
    // texture name (none kept: not known).
    struct TexelCover
    {
        int width = 0, height = 0, columns = 0, rows = 0;
        std::vector<uint8_t> blocks;   // 1: some texel of the block has alpha above 0
    };
    std::vector<TexelCover> covers_;
    // Whether a fragment whose alpha comes out 0 because its texel (or,
    // `texel` false, its vertex colour) is clear leaves the target as it is
    // under the states GL holds: the fragment's alpha is that one, alone or
    // times the other, and the alpha test throws it away or blending by
    // source alpha keeps what is there; no depth written, no program,
    // lighting or fog.
    bool ZeroAlphaLeavesTarget(bool texel) const;
    // Appends the parts of a batched quad (the six vertices of corners 0, 1,
    // 2, 2, 1, 3 of a parallelogram, one colour, texture coordinates along
    // its sides) that lie over blocks holding texels that are not clear, as
    // quads of the same layout; false (nothing appended) for anything else.
    static bool TrimQuad(const TexelCover& cover, const uint8_t* quad, std::vector<uint8_t>& out);
    // Whether six batched vertices repeat corners 2 and 1 as a quad's do.
    static bool QuadLayout(const uint8_t* quad);
    // Draws a group of batched quads in their order, leaving out the quads
    // whose corners are all clear and, on whole pixels (all of them when
    // `whole`), the clear blocks of stage 0's texture, those at the nearest
    // texel; false (nothing drawn) when nothing is left out. `map` is the
    // window-to-texel test's set-up for the group (null: none can pass).
    // The vertex arrays then point elsewhere.
    bool DrawTrimmedGroup(const uint8_t* group, int count, DrawKind kind, const WholeTexelMap* map, bool whole);
    // Copies a group of batched quads of an opaque draw on whole pixels
    // (`map` its window-to-texel set-up) from stage 0's texture into the
    // target, where the pixels come out as the texels are (the texture's
    // colour alone or times white, rectangles on whole pixels, not turned
    // over, inside the texture, no culling or clip planes) and the frame
    // has had nothing but clears and backgrounds so far; false (nothing
    // drawn) otherwise. A software rasterizer copies the rows as they are,
    // many times faster than it shades them.
    bool CopyOpaqueGroup(const uint8_t* group, int count, const WholeTexelMap& map);
    struct CopyRect { int x0, y0, x1, y1, s0, t0; };
    // A texture holding the texels of `texture` (of that size) with its rows
    // in reverse order, made on first use and kept until the texture is
    // uploaded again or deleted; 0 when GL could not make it.
    unsigned ReversedRows(unsigned texture, int width, int height);
    std::vector<unsigned> reversedRows_;     // by texture name: its rows reversed, 0 none
    std::vector<CopyRect> copyRects_;
    unsigned copySource_ = 0;                // the framebuffer a texture is copied from
    std::vector<uint8_t> textureCopies_;     // by texture name: 2 copies into a target as it is, 1 not, 0 not asked
    struct TrimRun { int first, count; bool whole; };
    std::vector<uint8_t> trimmed_, quadKinds_;
    std::vector<TrimRun> trimRuns_;
    std::vector<uint32_t> textureSizes_;    // by texture name: width << 16 | height, 0 not asked
    bool pointApplied_ = false;             // stage 0's sampler filters by the nearest texel for such a draw
    // Binds the current target's framebuffer, with its depth buffer or without.
    void BindDrawTarget(bool depth);

    // Assembly programs (entry points are looked up on first use).
    int programSupport_ = -1;   // -1 not asked yet, 0 none, 1 available
    unsigned vertexProgram_ = 0, fragmentProgram_ = 0;
    bool dirtyPrograms_ = false;
};

} // namespace Platform
