// Four bone-animated figures of 40 bones each, updated and drawn offscreen
// frame after frame, against the same 160 pictures drawn from matrices
// worked out beforehand. Prints microseconds and draw calls per frame of
// both and the figures' time as a ratio to the reference.
//
//   bench_skeleton_figures [frames]    (default 10000)
#include "BenchMain.h"

#include "customers/SkeletalAnimation.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kFigures = 4;
// FigureText numbers its strand bones up to 1 + 3 * 10 + 9 = 40, so the tree has room for 41 bones
// at most. A larger value would put names in the draw order and the animations that no bone in the
// tree carries.
const int kBones = 40;

// A chain of four limbs of ten bones each under a root of its own kind:
// bone 0 is the root, bones 1-39 hang in four strands of ten below it (the
// first of each strand under the root).
std::string FigureText()
{
    // Writes one bone with its children's finished text nested inside; empty children leave out
    // the Childs element. The root sits at x = 0 and the others 12 along from their parent. The
    // angle is 9 degrees per number, so bone 39 gets 351 and none reaches a full turn.
    auto bone = [](int i, const std::string& children) {
        return "<Bone name=\"b" + std::to_string(i) + "\" group=\"" + (i % 2 ? "First" : "Second") +
               "\"><position x=\"" + std::to_string(i == 0 ? 0 : 12) + "\" y=\"" + std::to_string(i % 7) +
               "\"/><attributes globalAngle=\"" + std::to_string(i * 9) +
               "\" x=\"4\" y=\"4\" textureFirst=\"p\"/><TextureChanger><texture name=\"p\" textureId=\"part\"/>"
               "<texture name=\"q\" textureId=\"part2\"/></TextureChanger>" +
               (children.empty() ? std::string() : "<Childs>" + children + "</Childs>") + "</Bone>";
    };
    std::string strands;
    for (int s = 0; s < 4; ++s) {
        std::string chain;
        // Counts down because a child's text must exist before its parent can wrap it. In the
        // first strand bone 10 is written first, then 9 around it, and so on until bone 1 encloses
        // them all.
        for (int k = 9; k >= 0; --k) {
            const int i = 1 + s * 10 + k;
            // Only s = 3 with k = 9 gets here, giving 40, so the last strand has nine bones, 31 to
            // 39.
            if (i >= kBones)
                continue;
            chain = bone(i, chain);
        }
        // Strands are set side by side, which makes the outermost bone of each a direct child of
        // the root.
        strands += chain;
    }
    std::string text = "<F><Skeleton>" + bone(0, strands) + "</Skeleton><DrawOrder>";
    // Every bone is listed once, by number. The reference takes its matrices from this same list.
    for (int i = 0; i < kBones; ++i)
        text += "<Bone nameBone=\"b" + std::to_string(i) + "\"/>";
    text += "</DrawOrder><SkeletalAnimations>";
    // Both animations carry the same tracks and differ only in name, so the load does not depend
    // on which one plays.
    for (const char* name : {"walk", "wave"}) {
        text += std::string("<SkeletalAnimation name=\"") + name + "\" time=\"1.3\">";
        // The texture keys at 0.6 and 1.2 both fall inside the length of 1.3, so a full pass
        // switches to the second picture and back.
        for (int i = 0; i < kBones; ++i)
            text += "<OneBoneAnimation nameBone=\"b" + std::to_string(i) +
                    "\"><angle><step time=\"0\" angle=\"0\"/><step time=\"0.5\" angle=\"20\"/>"
                    "<step time=\"1\" angle=\"0\"/></angle><x><step time=\"0\" x=\"0\"/><step time=\"1\" x=\"3\"/></x>"
                    "<y><step time=\"0\" y=\"0\"/><step time=\"1\" y=\"2\"/></y>"
                    "<texture><step time=\"0.6\" name=\"q\"/><step time=\"1.2\" name=\"p\"/></texture>"
                    "</OneBoneAnimation>";
        text += "</SkeletalAnimation>";
    }
    return text + "</SkeletalAnimations></F>";
}

// Returns microseconds per frame and stores the draw calls per frame. It waits for the driver
// once, after the last frame, and spreads that wait over all of them. The call count is a
// whole-number division, so 25 calls in 10 frames come out as 2. frames must be at least 1.
template <typename Frame>
double Run(int frames, Frame frame, long& callsPerFrame)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        // Reset after Begin2D and read before End2D, so only calls made during frame itself are
        // counted.
        gl.ResetDrawCalls();
        frame(f);
        calls += gl.DrawCalls();
        renderDevice.End2D();
        renderDevice.EndScene();
    }
    std::vector<uint8_t> pixel;
    gl.ReadBackBuffer(0, 0, 1, 1, pixel);  // waits for the last frame
    callsPerFrame = calls / frames;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e6 / frames;
}

} // namespace

HM_BENCH(skeleton_figures)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("skeleton figures", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    controlstest::PictureShelf shelf;
    // The shelf names are the ones the figure text gives as textureId.
    Render::Texture* part = shelf.Add("part", controlstest::Solid(16, 8, Color(200, 120, 40)));
    shelf.Add("part2", controlstest::Solid(16, 8, Color(40, 120, 200)));

    SkeletonDocument document;
    if (!document.Parse(FigureText(), "bench figure")) {
        std::fprintf(stderr, "the bench figure does not parse\n");
        return 1;
    }
    // The document is parsed once and all four figures load from the same root.
    std::vector<std::unique_ptr<SkeletalAnimation>> figures;
    for (int i = 0; i < kFigures; ++i) {
        figures.emplace_back(new SkeletalAnimation);
        figures.back()->Load(document.Root(), 0);
        // Figures 1 and 3 start with walk, 0 and 2 with wave.
        figures.back()->SetAnimation(i % 2 ? "walk" : "wave");
    }

    // The reference: the matrices of every drawn bone of the figures in one
    // pose, worked out once, then only loaded and drawn each frame.
    std::vector<Matrix4> matrices;
    // Builds each bone's full transform on the device's matrix stack, copies the result and
    // unwinds. This runs before any Update. The figures stand at x = 150, 370, 590 and 810.
    for (int i = 0; i < kFigures; ++i) {
        for (const DrawOrderEntry& entry : figures[std::size_t(i)]->GetDrawOrder()) {
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(150.0f + 220.0f * float(i), 300.0f, 0.0f));
            figures[std::size_t(i)]->PushBoneTransform(entry.boneName, false);
            matrices.push_back(renderDevice.GetCurrentMatrix());
            // The pops mirror the pushes in reverse order. A missing one would leave the stack
            // shifted for every later bone and for the timed frames.
            figures[std::size_t(i)]->PopBoneTransform(entry.boneName);
            renderDevice.PopMatrix();
        }
    }
    // LoadMatrix replaces the whole current matrix, so the push and pop around it keep one
    // picture's transform from reaching the next.
    auto drawReference = [&](int) {
        for (const Matrix4& m : matrices) {
            renderDevice.PushMatrix();
            renderDevice.LoadMatrix(m);
            part->Draw(IPoint(0, 0));
            renderDevice.PopMatrix();
        }
    };
    long referenceCalls = 0;
    // At most 100 frames, and its time is dropped; the call count it stores is overwritten by the
    // next run.
    Run(std::min(frames, 100), drawReference, referenceCalls);  // warms the driver up
    const double reference = Run(frames, drawReference, referenceCalls);

    long figureCalls = 0;
    const double figure = Run(frames, [&](int f) {
        for (int i = 0; i < kFigures; ++i) {
            SkeletalAnimation& one = *figures[std::size_t(i)];
            // The fixed step makes the animation advance the same amount per frame however fast
            // the machine is.
            one.Update(1.0f / 60.0f);
            // The choice flips every 100 frames and differs between neighbours: at f = 250 figure
            // 1 gives 2 + 1 = 3, odd, so walk, while figure 2 gives 4 and wave.
            if (one.IsAnimationFinished())
                one.SetNextAnimation(((f / 100) + i) % 2 ? "walk" : "wave");
            renderDevice.PushMatrix();
            // Must stay the same offset as the one used for the reference matrices, so both runs
            // draw at the same places.
            renderDevice.Translate(Vector3(150.0f + 220.0f * float(i), 300.0f, 0.0f));
            one.Draw();
            renderDevice.PopMatrix();
        }
    }, figureCalls);

    // The quad count printed comes from the constants, not from the size of matrices, so it holds
    // only while the draw order lists every bone once.
    std::printf("reference %d quads from matrices: %8.1f us per frame, %ld draw calls per frame\n",
                kFigures * kBones, reference, referenceCalls);
    std::printf("figures   %d x %d bones:          %8.1f us per frame, %ld draw calls per frame\n", kFigures,
                kBones, figure, figureCalls);
    std::printf("ratio to reference: %.2f (%d frames)\n", figure / reference, frames);
    return 0;
}
