/*
 * Lets the engine draw into textures instead of the back buffer and use the result as a textured
 * rectangle, a bound texture or a JPEG. CreateTarget and DeleteTarget run their work through the
 * upload queue and keep the device's target list in step with the objects. BeginRenderToTarget
 * saves the viewport and projection, and EndRenderToTarget puts them back, so the two calls belong
 * in pairs. Binding goes through BindTarget, which shares stage 0 with the texture code by means
 * of boundTarget, each target's bound flag and two hooks. RenderTargetHolder sits on top and
 * replaces its target when that needs a redraw.
 */
#include "render/RenderTarget.h"

#include "core/Log.h"
#include "render/Draw2D.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/UploadQueue.h"

#include <algorithm>
#include <vector>

namespace Render {

namespace {

// What drawing into a target replaces and EndRenderToTarget puts back.
struct SavedState {
    bool active = false;
    Platform::Viewport viewport;
    float projection[16] = {};
};
// One slot for the whole program, so saved states do not nest.
SavedState g_saved;

void ReleaseSurfaces(Target* t)
{
    // The valid flag keeps a second call from releasing the same surface twice.
    if (!t || !t->valid)
        return;
    t->valid = 0;
    renderDevice.GetDevice().ReleaseSurface(t->surface);
}

void CreateSurfaces(Target* t)
{
    if (!t)
        return;
    // A failure leaves the surface empty; drawing into it or with it then
    // does nothing.
    renderDevice.GetDevice().CreateSurface(t->textureWidth, t->textureHeight, t->surface);
    // Set even when CreateSurface failed, so IsValid() alone does not prove that a framebuffer
    // exists; ReadPixels tests the framebuffer id as well.
    t->valid = 1;
    t->needsRedraw = 1;
}

// Stage 0 may hold a target instead of a texture: the texture code asks us
// to forget it or to put it back.
void InstallHooks()
{
    // Runs with every CreateTarget, but the hooks are set just once, when the first target is
    // made.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RenderDeviceImpl::ResetHooks& hooks = renderDevice.GetResetHooks();
    hooks.releaseTargetSurfaces = ReleaseSurfaces;
    hooks.recreateTargetSurfaces = CreateSurfaces;
    TextureUploader::SetOtherStage0Hooks(
        [] {
            // Forget: clears the flag along with the pointer, so that the target's next Bind or
            // Draw really binds again.
            if (Target* t = renderDevice.boundTarget) {
                t->bound = 0;
                renderDevice.boundTarget = nullptr;
            }
        },
        [] {
            // Put back: only the texture is set again; the stage states are left as they are.
            if (Target* t = renderDevice.boundTarget) {
                t->bound = 1;
                renderDevice.GetDevice().SetTexture(0, t->surface.texture);
            }
        });
}

} // namespace

// ---- Target ---------------------------------------------------------------------

Target::Target(int width_, int height_) : width(width_), height(height_)
{
    // A 300 × 200 target gets a 512 × 256 texture, with the content in one corner and the rest as
    // padding.
    textureWidth = NextPow2(width);
    textureHeight = NextPow2(height);
}

Target::~Target()
{
    // The stage 0 hooks write through boundTarget, so it must not outlive the object.
    if (renderDevice.boundTarget == this)
        renderDevice.boundTarget = nullptr;
    if (surface.framebuffer || surface.texture || surface.depth)
        renderDevice.GetDevice().ReleaseSurface(surface);
}

void Target::ScaleToTexture(FPoint& point) const
{
    if (!IsPadded())
        return;
    // With 300 pixels of content in a 512 texture, x = 0.5 becomes about 0.293, the middle of the
    // content and not of the texture.
    point.x *= float(width) / float(textureWidth);
    point.y *= float(height) / float(textureHeight);
}

void Target::Bind(int stage, int mode)
{
    // A target that is already bound stays as it is, even when another stage or mode is asked for.
    if (bound)
        return;
    BindTarget(stage, this, mode);
    // Set after BindTarget, because unbinding stage 0 can clear the flag if this target was the
    // bound one.
    bound = 1;
}

void Target::Draw(const IPoint& position)
{
    if (!bound) {
        BindTarget(0, this, 0);
        bound = 1;
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
    // The texture coordinates stop at the edge of the content: 300 × 200 in 512 × 256 gives u up
    // to about 0.586 and v up to 0.78125, so no padding is drawn.
    DrawIRectUV(IRect(0, 0, width, height), 0.0f, float(width) / float(textureWidth), 0.0f,
                float(height) / float(textureHeight));
    renderDevice.PopMatrix();
}

bool Target::ReadPixels()
{
    // Both sizes are known to be positive before the casts, so a negative one cannot turn into a
    // huge unsigned product.
    if (!valid || !surface.framebuffer || width <= 0 || height <= 0 ||
        std::size_t(width) * std::size_t(height) * 4 > kImageWorkPixels)
        return false;
    std::vector<uint8_t> rgba;
    // Surface rows come out in drawing order; with the y flip of drawing into
    // a target that is the engine's bottom-up order.
    if (!renderDevice.GetDevice().ReadSurface(surface, 0, 0, width, height, rgba))
        return false;
    uint8_t* out = SharedImageBuffer();
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < pixels; ++i) {
        // The surface delivers R, G, B, A and the engine wants B, G, R, A, so red and blue change
        // places.
        out[i * 4 + 0] = rgba[i * 4 + 2];
        out[i * 4 + 1] = rgba[i * 4 + 1];
        out[i * 4 + 2] = rgba[i * 4 + 0];
        out[i * 4 + 3] = rgba[i * 4 + 3];
    }
    return true;
}

bool Target::SaveJpeg(const std::string& path, int quality)
{
    if (!ReadPixels())
        return false;
    // The global function, not this method; the pixels reach it through the shared image buffer
    // that ReadPixels has just filled.
    return ::SaveJpeg(width, path, height, quality);
}

// ---- the device side --------------------------------------------------------------

// The device's surfaces and its list of targets belong to the main thread,
// which draws with them: a script on the loading thread (a level started
// while the game loads) has its targets made and let go there.
Target* CreateTarget(int width, int height)
{
    Target* t = nullptr;
    // The job writes t by reference and t is returned straight afterwards, so this relies on Run
    // coming back only when the job is done.
    UploadQueue::Instance().Run([&] {
        InstallHooks();
        t = new Target(width, height);
        renderDevice.GetTargets().push_back(t);
        CreateSurfaces(t);
    });
    return t;
}

void DeleteTarget(Target*& target)
{
    if (!target)
        return;
    // The job gets its own copy of the pointer, independent of the caller's variable, which is
    // nulled below.
    Target* gone = target;
    UploadQueue::Instance().Run([gone] {
        std::vector<Target*>& list = renderDevice.GetTargets();
        list.erase(std::remove(list.begin(), list.end(), gone), list.end());
        delete gone;
    });
    target = nullptr;
}

void BeginRenderToTarget(Target* t, const Color& colour)
{
    if (!t)
        return;
    Platform::GlDevice& gl = renderDevice.GetDevice();
    // Must happen before the surface changes, since that brings a new viewport. A begin while one
    // is already active keeps the state saved first.
    if (!g_saved.active) {
        g_saved.viewport = gl.GetViewport();
        gl.GetTransform(Platform::TransformProjection, g_saved.projection);
        g_saved.active = true;
    }
    gl.SetRenderSurface(&t->surface);
    // A new render target brings a viewport of its whole size.
    gl.SetViewport(Platform::Viewport{0, 0, t->textureWidth, t->textureHeight, 0.0f, 1.0f});
    gl.Clear(Platform::ClearTarget | Platform::ClearZBuffer, colour.ToARGB(), 1.0f);
    renderDevice.SetOrthoProjection(float(t->textureWidth), float(t->textureHeight), -1000.0f, 1000.0f);
    renderDevice.PushMatrix();
    // Together these two steps turn y into textureHeight - y: with a height of 256, 0 goes to 256
    // and 256 to 0.
    renderDevice.Scale(1.0f, -1.0f, 1.0f);
    renderDevice.Translate(Vector3(0.0f, -float(t->textureHeight), 0.0f));
    t->needsRedraw = 0;
}

void BeginRenderToTargetTransparent(Target* t) { BeginRenderToTarget(t, Color(0, 0, 0, 0)); }

void EndRenderToTarget()
{
    renderDevice.PopMatrix();
    Platform::GlDevice& gl = renderDevice.GetDevice();
    // Comes before the viewport is restored, because changing the surface would replace the
    // viewport again.
    gl.SetRenderSurface(nullptr);
    if (g_saved.active) {
        gl.SetViewport(g_saved.viewport);
        gl.SetTransform(Platform::TransformProjection, g_saved.projection);
        g_saved.active = false;
    }
}

bool IsRenderingToTarget() { return g_saved.active; }

void BindTarget(int stage, Target* t, int mode)
{
    using namespace Platform;
    if (!t || stage < 0 || stage >= GlDevice::kStages)
        return;
    // Must precede the assignment of boundTarget below: the forget hook clears that pointer and
    // would otherwise drop the new target.
    if (stage == 0)
        TextureUploader::UnbindAllTextures();
    // Only ever raised here: binding stage 2 makes it at least 3, and a later bind on stage 0
    // leaves it there.
    renderDevice.stagesInUse = std::max(renderDevice.stagesInUse, stage + 1);
    renderDevice.boundTarget = t;
    GlDevice& gl = renderDevice.GetDevice();
    gl.SetTexture(stage, t->surface.texture);
    if (stage == 0)
        renderDevice.stage0Texture = t->surface.texture;
    gl.SetTextureStageState(stage, StageState::TexCoordIndex, uint32_t(stage));
    if (mode == 0) {
        // For a higher stage this makes stage 0 pass on its texture as first argument; when stage
        // is 0, the ColorArg1 write below replaces it.
        gl.SetTextureStageState(0, StageState::ColorArg1, ArgTexture);
        gl.SetTextureStageState(stage, StageState::ColorOp, OpModulate);
        gl.SetTextureStageState(stage, StageState::ColorArg1, ArgCurrent);
        gl.SetTextureStageState(stage, StageState::ColorArg2, ArgTexture);
        gl.SetTextureStageState(stage, StageState::AlphaOp, OpModulate);
        gl.SetTextureStageState(stage, StageState::AlphaArg1, ArgCurrent);
        gl.SetTextureStageState(stage, StageState::AlphaArg2, ArgTexture);
    } else {
        TextureUploader::SetStageCombine(stage, mode);
    }
}

} // namespace Render

// ---- RenderTargetHolder ---------------------------------------------------------------

void RenderTargetHolder::Release()
{
    // DeleteTarget nulls the member through its reference, so the holder can be used again
    // afterwards.
    if (target)
        Render::DeleteTarget(target);
}

void RenderTargetHolder::BeginRender(const Color& colour)
{
    // A valid target that was already drawn is reused and merely cleared; a fresh one starts out
    // needing a redraw until BeginRenderToTarget clears that mark.
    if (!target) {
        target = Render::CreateTarget(width, height);
    } else if (!target->IsValid() || target->NeedsRedraw()) {
        Render::DeleteTarget(target);
        target = Render::CreateTarget(width, height);
    }
    Render::BeginRenderToTarget(target, colour);
}

void RenderTargetHolder::EndRender() { Render::EndRenderToTarget(); }

void RenderTargetHolder::Draw(const IPoint& position)
{
    if (!target || !target->IsValid())
        return;
    renderDevice.SetAlphaBlending(blend != 0);
    target->Draw(position);
    // Leaves blending on and blend mode 0 whatever was set before the call; the earlier states are
    // not remembered.
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
}

void RenderTargetHolder::Bind()
{
    if (target && target->IsValid())
        target->Bind(0, 0);
}
