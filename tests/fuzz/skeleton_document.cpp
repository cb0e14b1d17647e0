// Skeleton documents from outside: the input is the document's text. The
// figure is loaded, its document freed, and every operation run on it:
// animations chosen, blended and advanced, bone messages, drawing in order
// and by group, bone transforms, hit tests and picture changes, on an
// offscreen display. Pictures "a" (opaque) and "b" (its left half clear)
// stand for any texture id; other ids have none.
#include "customers/SkeletalAnimation.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "core/Message.h"
#include "render/RenderDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by all runs. The display is declared first, so it exists before the shelf is made and
// filled.
struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(16, 8, Color(200, 100, 0)));
        // Columns 0 to 7 are clear and 8 to 15 green, so a hit test can meet both kinds of pixel
        // in one picture.
        shelf.Add("b", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
    }
    fuzzsupport::OffscreenScreen display{"skeleton fuzz"};
    controlstest::PictureShelf shelf;
};

// The bone's name travels as the message's text and the picture's as a variable.
Message Named(const char* name, const std::string& bone, const std::string& picture)
{
    Message message(name, bone);
    message.getVariables().setString("textureName", picture);
    return message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);

    renderDevice.BeginScene();
    renderDevice.Begin2D();
    {
        // Lives in an inner block so that it is destroyed while the scene is still open.
        SkeletalAnimation figure;
        {
            // Has a block of its own so that it is gone before the figure is first used; anything
            // the figure still needs must have been copied by Load. Nothing is checked between the
            // two calls, so Load also receives the root of a broken text.
            SkeletonDocument document;
            document.Parse(input, "fuzz.xml");
            figure.Load(document.Root(), 0);
        }
        std::vector<std::string> bones;
        for (const DrawOrderEntry& entry : figure.GetDrawOrder())
            bones.push_back(entry.boneName);
        // Gives the calls by name a bone that is most likely absent, and keeps the list filled
        // even for an empty figure.
        bones.push_back("nobody");
        // Copies the name held right after loading, so the later rounds ask for that same
        // animation whatever the figure plays by then.
        const std::vector<std::string> clips = {figure.GetAnimationName(), "nothing"};
        const IPoint points[] = {IPoint(0, 0), IPoint(5, 3), IPoint(-200, 90)};

        // Drawn before any update or choice of animation, straight from the loaded state.
        figure.Draw();
        figure.Update(0.1f);
        for (std::size_t round = 0; round < 3; ++round) {
            if (round == 0)
                figure.SetAnimation(clips[0]);
            else if (round == 1)
                figure.SetNextAnimation(clips[0]);
            else
                figure.SetNextAnimationIfExists(clips[0]);
            // Follows each choice with a name that the document probably lacks.
            figure.SetNextAnimation("nothing");
            for (int step = 0; step < 6; ++step) {
                // Starts with a step of no time, then 0.07 up to 0.35, which makes 1.05 in each
                // round.
                figure.Update(step == 0 ? 0.0f : 0.07f * float(step));
                figure.Draw();
                figure.DrawGroup("First");
                figure.DrawGroup("Common");
                figure.IsAnimationFinished();
                figure.GetProgress();
            }
            for (const std::string& name : bones) {
                // Push and pop are paired at once, also for unknown names, so that no transform is
                // left over for later drawing.
                figure.PushBoneTransform(name, round == 1);
                figure.PopBoneTransform(name);
                figure.GetBoneChain(name);
                figure.AcceptMessage(Named("Change Bone's Texture", name, round ? "b" : "a"));
                Message shift("Change Rotation Point", name);
                shift.getVariables().setPoint("shift", IPoint(1, -1));
                figure.AcceptMessage(shift);
                // Unknown names end here; the calls above must cope with them by themselves.
                if (Bone* bone = figure.FindBone(name)) {
                    // Only round 1 starts the animation, so round 0 ends one that was never
                    // started and round 2 ends the one from round 1.
                    bone->ProgrammableCommand(Message(round == 1 ? "Start Programmable Animation"
                                                                 : "End Programmable Animation"));
                    bone->ProgrammableCommand(Named("Program Change Bone's Texture", name, "a"));
                    bone->SetExtraAngle(30.0f * float(round));
                    // The last round passes zero as the second value, where a division by it would
                    // show.
                    bone->StartFadeIn(0.0f, round == 2 ? 0.0f : 0.5f);
                    bone->SetPictureScale(round + 0.5f);
                    if (round == 1)
                        bone->ShowTexture(round ? "b" : "");
                    else if (round == 2)
                        bone->RestoreFirstPicture();
                    bone->LocalToSkeleton(bone->SkeletonToLocal(FPoint(3.0f, 4.0f)));
                    bone->GetPictureWidth();
                    bone->GetTextureChanger().GetTextureNames(round == 1);
                }
            }
            // Runs after the bones were turned, scaled and given other pictures, so the hit tests
            // work on the changed figure.
            for (const IPoint& p : points) {
                figure.HitTestPictures(p);
                figure.HitTest(p);
                figure.MouseMove(p);
            }
            figure.GetRootWidth();
            figure.GetRootHeight();
            figure.Update(1.0f);
            figure.Draw();
        }
        // A separate copy is reversed and handed back, so the last drawing goes through the bones
        // in the opposite order.
        std::vector<DrawOrderEntry> order = figure.GetDrawOrder();
        std::reverse(order.begin(), order.end());
        figure.SetDrawOrder(order);
        figure.Draw();
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    // The shelf outlives the run, so its record is emptied before the next input.
    world.shelf.asked.clear();
    return 0;
}
