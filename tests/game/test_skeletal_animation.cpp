// Bone-animated figures: loading, clips and their blending, texture steps,
// bone messages, coordinates, and documents that lack what they should have.
#include "customers/SkeletalAnimation.h"

#include "../core/FilesTestUtil.h"

#include "core/Message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// body (group First) > arm (Second) > hand, and a second "arm" under body.
const char* const kFigure = R"(<Figure>
  <Skeleton>
    <Bone name="body" group="First">
      <position x="100" y="50"/>
      <attributes globalAngle="0" x="10" y="20" textureFirst="a"/>
      <TextureChanger><texture name="a" textureId="skA"/><texture name="b" textureId="skB"/></TextureChanger>
      <Childs>
        <Bone name="arm" group="Second">
          <position x="30" y="40"/>
          <attributes globalAngle="15" x="5" y="5" textureFirst="a"/>
          <TextureChanger><texture name="a" textureId="skA"/><texture name="b" textureId="skB" notProgrammble="true"/></TextureChanger>
          <Childs>
            <Bone name="hand">
              <position x="0" y="-20"/>
              <attributes globalAngle="-40" x="3" y="4" textureFirst="a"/>
              <TextureChanger><texture name="a" textureId="skA"/><texture name="b" textureId="skB"/></TextureChanger>
            </Bone>
          </Childs>
        </Bone>
        <Bone name="arm">
          <position x="-7" y="-9"/>
          <attributes globalAngle="0" x="0" y="0" textureFirst="a"/>
          <TextureChanger><texture name="a" textureId="skA"/></TextureChanger>
        </Bone>
      </Childs>
    </Bone>
  </Skeleton>
  <DrawOrder><Bone nameBone="body"/><Bone nameBone="arm" draw="true"/><Bone nameBone="hand" draw="no"/></DrawOrder>
  <SkeletalAnimations>
    <SkeletalAnimation name="idle" time="1">
      <OneBoneAnimation nameBone="arm">
        <angle><step time="0" angle="0"/><step time="1" angle="90"/></angle>
        <x><step time="0" x="0"/><step time="1" x="10"/></x>
        <y><step time="0" y="0"/><step time="1" y="0"/></y>
        <texture><step time="0" name="b"/></texture>
      </OneBoneAnimation>
    </SkeletalAnimation>
    <SkeletalAnimation name="wave" time="2" CanBeProgrammble="true">
      <OneBoneAnimation nameBone="arm">
        <angle><step time="0" angle="30"/><step time="1" angle="60"/></angle>
        <x><step time="0" x="4"/><step time="1" x="4"/></x>
        <y><step time="0" y="-2"/><step time="1" y="-2"/></y>
        <yBound><step time="0" yBound="70"/><step time="1" yBound="70"/></yBound>
      </OneBoneAnimation>
      <OneBoneAnimation nameBone="body">
        <angle><step time="0" angle="0"/><step time="1" angle="0"/></angle>
        <x><step time="0" x="0"/><step time="1" x="0"/></x>
        <y><step time="0" y="0"/><step time="1" y="0"/></y>
      </OneBoneAnimation>
    </SkeletalAnimation>
    <SkeletalAnimation name="flash" time="0"/>
  </SkeletalAnimations>
</Figure>)";

// The fixture ties a parsed document to the figure loaded from it. A test calls Load first, drives
// the figure by updates or messages, and reads the outcome from the bones and the captured log.
// Google Test builds a new fixture for each test, so no clip, picture or log text carries over
// from one test to the next.
class Skeleton : public ::testing::Test
{
protected:
    // A failed ASSERT_TRUE leaves just this helper: the test is marked as failed but goes on after
    // the call, with the figure not loaded from the new text. A second call in one test loads into
    // the same figure, while the log keeps the text of the first.
    void Load(const std::string& text)
    {
        // The previous document is destroyed here, before the figure is loaded again, so the
        // figure must not depend on the old nodes.
        document.reset(new SkeletonDocument);
        ASSERT_TRUE(document->Parse(text, "figure.xml"));
        figure.Load(document->Root(), 0);
    }
    // FindBone gives null for an unknown name and the result is used unchecked, so the bone must
    // exist in the loaded figure.
    std::string Picture(const std::string& bone) { return figure.FindBone(bone)->GetTextureChanger().GetCurrentName(); }

    // Members are built in this order and destroyed in reverse, so the capture is in place before
    // the document and the figure exist and goes after them.
    filestest::LogCapture log;
    std::unique_ptr<SkeletonDocument> document;
    SkeletalAnimation figure;
};

TEST_F(Skeleton, LoadsBonesDrawOrderAndClipsAndOutlivesItsDocument)
{
    Load(kFigure);
    document.reset();  // the figure keeps nothing of the text
    EXPECT_TRUE(figure.IsStopped());
    ASSERT_TRUE(figure.HasAnimation());
    // "flash" stands last in the document but sorts before "idle" and "wave", so the order is that
    // of the names and not of the text.
    EXPECT_EQ(figure.GetAnimationName(), "flash");  // the first name in order
    ASSERT_EQ(figure.GetDrawOrder().size(), 3u);
    EXPECT_TRUE(figure.GetDrawOrder()[1].draw);
    EXPECT_FALSE(figure.GetDrawOrder()[2].draw);
    EXPECT_EQ(figure.FindBone("body")->GetGroup(), "First");
    // The document gives "hand" no group attribute, and "Common" takes its place.
    EXPECT_EQ(figure.FindBone("hand")->GetGroup(), "Common");
    // The first "arm" in depth-first order wins.
    EXPECT_EQ(figure.FindBone("arm")->GetPosition(), IPoint(30, 40));
    // The chain starts at the bone asked for and climbs to the root, both ends included. An
    // unknown name gives an empty chain.
    EXPECT_EQ(figure.GetBoneChain("hand"), (std::vector<std::string>{"hand", "arm", "body"}));
    EXPECT_TRUE(figure.GetBoneChain("nobody").empty());
    EXPECT_EQ(figure.FindBone("nobody"), nullptr);
    // With true, pictures marked notProgrammble="true" are left out, which on this arm is "b".
    // With false the list is complete.
    EXPECT_EQ(figure.FindBone("arm")->GetTextureChanger().GetTextureNames(true), std::vector<std::string>{"a"});
    EXPECT_EQ(figure.FindBone("arm")->GetTextureChanger().GetTextureNames(false),
              (std::vector<std::string>{"a", "b"}));

    // Stopped: updates change nothing until an animation is chosen.
    figure.Update(0.5f);
    EXPECT_EQ(figure.FindBone("arm")->GetAnimatedAngle(), 0.0f);
    figure.SetAnimation("idle");
    // Four steps of 0.25 add up to exactly 1 in floating point, the length of "idle", so the clip
    // reaches its end with the last step and without a rounding remainder.
    for (int i = 0; i < 4; ++i)
        figure.Update(0.25f);
    EXPECT_TRUE(figure.IsAnimationFinished());
    // The animated angle is the value of the track alone: the arm's globalAngle of 15 is not added
    // to the 90.
    EXPECT_FLOAT_EQ(figure.FindBone("arm")->GetAnimatedAngle(), 90.0f);
    EXPECT_FLOAT_EQ(figure.FindBone("arm")->GetOffset().x, 10.0f);
    EXPECT_FLOAT_EQ(figure.GetProgress(), 1.0f);
    EXPECT_FALSE(figure.HitTest(IPoint(100, 50)));
}

TEST_F(Skeleton, NextAnimationTakesOverInTheFirstUpdateAfterTheBlend)
{
    Load(kFigure);
    figure.SetAnimation("idle");
    figure.Update(0.1f);
    figure.Update(0.1f);
    // The pose 0.2 s into "idle" is kept to show later that the arm really had to move to reach
    // the start of "wave".
    const float before = figure.FindBone("arm")->GetAnimatedAngle();
    figure.SetNextAnimation("wave");
    // Three updates of 0.1 s fill the blend. Through it the old clip keeps its name, and the new
    // one takes over in the fourth update.
    for (int i = 1; i <= 3; ++i) {
        figure.Update(0.1f);
        EXPECT_EQ(figure.GetAnimationName(), "idle") << "update " << i;
    }
    // At the end of the blend the arm stands in the start pose of "wave".
    EXPECT_NEAR(figure.FindBone("arm")->GetAnimatedAngle(), 30.0f, 1e-3f);
    EXPECT_NE(before, 30.0f);
    figure.Update(0.1f);
    EXPECT_EQ(figure.GetAnimationName(), "wave");
    // The update that switches clips also advances the new one: 0.1 s of the 2 s of "wave" is
    // 0.05.
    EXPECT_NEAR(figure.GetProgress(), 0.05f, 1e-5f);
    // Only "wave" has a yBound track, so the 70 must come from the clip that took over.
    EXPECT_FLOAT_EQ(figure.FindBone("arm")->GetYBound(), 70.0f);

    // Its own name: a blend back to its start, then again from the start.
    figure.Update(1.0f);
    // "wave" has now run 1.1 of its 2 seconds, a progress of 0.55. The name cannot show a restart
    // of the same clip, so the progress of 0.05 after the blend has to.
    figure.SetNextAnimation("wave");
    for (int i = 0; i < 3; ++i)
        figure.Update(0.1f);
    EXPECT_EQ(figure.GetAnimationName(), "wave");
    figure.Update(0.1f);
    EXPECT_NEAR(figure.GetProgress(), 0.05f, 1e-5f);

    // An unknown name is reported and changes nothing.
    figure.SetNextAnimation("jump");
    EXPECT_NE(log.Text().find("Call to undefined skeletal animation: jump"), std::string::npos);
    figure.SetNextAnimationIfExists("jump");
    // SetAnimation, too, leaves the running clip in place when the name is unknown.
    figure.SetAnimation("jump");
    EXPECT_EQ(figure.GetAnimationName(), "wave");
}

TEST_F(Skeleton, TextureStepsFireOncePerRunFromTheFirstPositiveUpdate)
{
    Load(kFigure);
    figure.SetAnimation("idle");
    // An update of zero length does not fire the step at time 0, so the arm still shows its
    // textureFirst, "a".
    figure.Update(0.0f);
    EXPECT_EQ(Picture("arm"), "a");
    figure.Update(0.1f);
    EXPECT_EQ(Picture("arm"), "b");
    // Back to "a" by hand; the step does not fire again in this run...
    figure.FindBone("arm")->ProgrammableCommand(
        [] { Message m("Program Change Bone's Texture", "arm"); m.getVariables().setString("textureName", "a"); return m; }());
    // The step's time lies behind the clip's position now. Were it applied in each update, it
    // would overwrite the picture set by hand.
    figure.Update(0.1f);
    EXPECT_EQ(Picture("arm"), "a");
    // ...but does after a reset.
    figure.SetAnimation("idle");
    // SetAnimation restarts the running clip without a blend, so the step at time 0 is due again
    // in the first positive update.
    figure.Update(0.1f);
    EXPECT_EQ(Picture("arm"), "b");
    // The change fades over a quarter second.
    const TextureFader& fader = figure.FindBone("arm")->GetTextureChanger().GetFader();
    EXPECT_FLOAT_EQ(fader.duration, 0.25f);
}

TEST_F(Skeleton, BoneMessagesStopAtAProgrammableBone)
{
    Load(kFigure);
    // The second argument of Message is the bone the message is meant for; the new picture travels
    // in the variable "textureName".
    auto change = [](const char* name, const std::string& bone, const std::string& picture) {
        Message message(name, bone);
        message.getVariables().setString("textureName", picture);
        return message;
    };
    // The arm is flagged, not the hand. A message to the hand has to come down through the arm, so
    // the flag stops it there, while the body above the arm still takes its own message.
    figure.FindBone("arm")->ProgrammableCommand(Message("Start Programmable Animation"));
    figure.AcceptMessage(change("Change Bone's Texture", "hand", "b"));
    EXPECT_EQ(Picture("hand"), "a");
    figure.AcceptMessage(change("Change Bone's Texture", "body", "b"));
    EXPECT_EQ(Picture("body"), "b");
    // The owner's own change goes through whatever the flag.
    figure.FindBone("body")->ProgrammableCommand(change("Program Change Bone's Texture", "hand", "b"));
    // The command was given to the body and still reached the hand through the flagged arm.
    EXPECT_EQ(Picture("hand"), "b");
    figure.FindBone("arm")->ProgrammableCommand(Message("End Programmable Animation"));
    figure.AcceptMessage(change("Change Bone's Texture", "hand", "a"));
    EXPECT_EQ(Picture("hand"), "a");
    // Only the two animation messages reach the bones through the figure.
    figure.AcceptMessage(change("Program Change Bone's Texture", "hand", "b"));
    // The figure does not pass on the "Program" form of the message, although the same message
    // given straight to a bone has worked above.
    EXPECT_EQ(Picture("hand"), "a");

    Message shift("Change Rotation Point", "hand");
    shift.getVariables().setPoint("shift", IPoint(2, -1));
    figure.AcceptMessage(shift);
    // The shift is added to the rotation point from the document: (3, 4) + (2, -1) = (5, 3).
    EXPECT_EQ(figure.FindBone("hand")->GetRotationPoint(), IPoint(5, 3));
    Message wrongKind("Change Rotation Point", "hand");
    // The variable has the right name but holds an int and not a point, so the message must leave
    // the rotation point alone.
    wrongKind.getVariables().setInt("shift", 4);
    figure.AcceptMessage(wrongKind);
    EXPECT_EQ(figure.FindBone("hand")->GetRotationPoint(), IPoint(5, 3));

    // An unknown picture keeps the current one, said in the log.
    figure.AcceptMessage(change("Change Bone's Texture", "hand", "zzz"));
    EXPECT_EQ(Picture("hand"), "a");
    EXPECT_NE(log.Text().find("no picture \"zzz\""), std::string::npos);
}

TEST(EasedCurve, KeyListsBetweenAndBeyondTheirKeys)
{
    // In a key the value comes first and the time second, so {8.0f, 0.5f} is the value 8 at time
    // 0.5. The x asked for is clamped to the range 0 to 1. With equal times there is no span to
    // divide by, and the last two rows fix which key answers then.
    const struct {
        std::vector<EasedCurve::Key> keys;
        float x;
        float value;
    } cases[] = {
        {{{5.0f, 0.0f}}, 0.0f, 0.0f},                        // one key: 0 everywhere
        {{{5.0f, 0.0f}}, 1.0f, 0.0f},
        {{{0.0f, 0.0f}, {8.0f, 0.5f}}, 0.75f, 0.0f},         // past the last key: 0
        {{{0.0f, 0.0f}, {8.0f, 1.0f}}, 0.5f, 4.0f},          // the middle of the ease
        {{{0.0f, 0.0f}, {8.0f, 1.0f}}, 1.0f, 8.0f},
        {{{0.0f, 0.0f}, {8.0f, 1.0f}}, 2.0f, 8.0f},          // clamped
        {{{2.0f, 0.0f}, {8.0f, 1.0f}}, -1.0f, 2.0f},
        {{{1.0f, 0.0f}, {3.0f, 0.5f}, {9.0f, 0.5f}}, 0.5f, 3.0f},  // equal times
        {{{1.0f, 0.5f}, {9.0f, 0.5f}}, 0.25f, 9.0f},
    };
    for (const auto& c : cases) {
        EasedCurve curve;
        curve.keys = c.keys;
        // The x and the number of keys are printed because the rows have no names to tell a
        // failure by.
        EXPECT_NEAR(curve.Evaluate(c.x), c.value, 1e-5f) << "x " << c.x << ", keys " << c.keys.size();
    }
}

TEST_F(Skeleton, LocalAndSkeletonCoordinatesAreInverse)
{
    Load(kFigure);
    Bone* body = figure.FindBone("body");
    // The rotation point (10, 20) turned by 90 degrees: the origin lands at
    // (100, 50) + (10, 20) + turn((-10, -20)).
    body->SetExtraAngle(90.0f);
    // Half the way in numbers: the turn takes (-10, -20) to (20, -10), and (110, 70) + (20, -10) =
    // (130, 60).
    const FPoint origin = body->LocalToSkeleton(FPoint(0.0f, 0.0f));
    EXPECT_NEAR(origin.x, 130.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 60.0f, 1e-3f);
    Bone* hand = figure.FindBone("hand");
    // The three bones get different angles, so the round trip holds only if the inverse undoes the
    // turns of the whole chain in the opposite order.
    for (float angle : {0.0f, 30.0f, 90.0f, -135.0f, 270.0f, 359.0f}) {
        body->SetExtraAngle(angle);
        figure.FindBone("arm")->SetExtraAngle(-angle / 2.0f);
        hand->SetExtraAngle(angle / 3.0f);
        for (const FPoint p : {FPoint(0.0f, 0.0f), FPoint(37.5f, -12.0f), FPoint(-400.0f, 220.0f)}) {
            // The points run to hundreds of pixels and are turned several times in float, so they
            // are compared within a hundredth of a pixel and not exactly.
            const FPoint back = hand->LocalToSkeleton(hand->SkeletonToLocal(p));
            EXPECT_NEAR(back.x, p.x, 1e-2f) << angle;
            EXPECT_NEAR(back.y, p.y, 1e-2f) << angle;
        }
    }
    figure.MouseMove(IPoint(130, 60));
    // The body still has the last angle of the loop, 359 degrees. The point kept by the bone is in
    // its own coordinates and rounded to whole pixels, so the expected value goes through the same
    // conversion.
    EXPECT_EQ(body->GetLastMousePoint(), body->SkeletonToLocal(FPoint(130.0f, 60.0f)).ToIPoint());
}

TEST_F(Skeleton, DocumentsThatLackPiecesLoadWhatTheyHave)
{
    // No skeleton at all: nothing to draw, sizes 0, messages ignored.
    Load("<Figure><SkeletalAnimations><SkeletalAnimation name=\"a\" time=\"1\"/></SkeletalAnimations></Figure>");
    EXPECT_EQ(figure.GetRootBone(), nullptr);
    EXPECT_EQ(figure.GetRootWidth(), 0);
    EXPECT_EQ(figure.GetRootHeight(), 0);
    // Without a root bone there is nobody to receive a message or a mouse move; these calls must
    // simply return.
    figure.AcceptMessage(Message("Change Bone's Texture", "x"));
    figure.MouseMove(IPoint(1, 1));
    figure.SetAnimation("a");
    figure.Update(0.1f);
    EXPECT_FALSE(figure.HitTestPictures(IPoint(0, 0)));
    // A clip without tracks: progress 0, finished, and a next clip takes
    // over at the next update.
    EXPECT_EQ(figure.GetProgress(), 0.0f);
    // The clip is 1 s long and has run 0.1 s, yet it counts as finished because it has no track to
    // play.
    EXPECT_TRUE(figure.IsAnimationFinished());
    EXPECT_NE(log.Text().find("no bones"), std::string::npos);

    // Missing attributes and elements are named in the log and read as 0.
    Load(R"(<F><Skeleton><Bone name="b"><attributes textureFirst="p"/><TextureChanger>
              <texture name="p"/></TextureChanger></Bone></Skeleton>
            <DrawOrder><Bone nameBone="b"/><Bone/></DrawOrder>
            <SkeletalAnimations><SkeletalAnimation name="s"><OneBoneAnimation nameBone="b"/></SkeletalAnimation>
              <SkeletalAnimation name="t" time="-2"/></SkeletalAnimations></F>)");
    // The capture also holds the reports of the first document, so these checks look for texts
    // that name the bone or clip of the second.
    const std::string text = log.Text();
    EXPECT_NE(text.find("bone \"b\": the element \"position\" is missing"), std::string::npos) << text;
    EXPECT_NE(text.find("bone \"b\": the attribute \"globalAngle\" is missing"), std::string::npos);
    EXPECT_NE(text.find("animation \"s\": the attribute \"time\" is missing"), std::string::npos);
    EXPECT_NE(text.find("animation \"s\", bone \"b\": the element \"angle\" is missing"), std::string::npos);
    ASSERT_NE(figure.FindBone("b"), nullptr);
    EXPECT_EQ(figure.FindBone("b")->GetPosition(), IPoint(0, 0));
    // Clips of no length end at once.
    for (const char* name : {"s", "t"}) {
        figure.SetAnimation(name);
        // Choosing a clip does not finish it, even at length 0 or -2. The end is found in the next
        // update, and the progress then reads 1, unlike the 0 of the clip without tracks but with
        // a positive length above.
        EXPECT_FALSE(figure.IsAnimationFinished());
        figure.Update(0.01f);
        EXPECT_TRUE(figure.IsAnimationFinished()) << name;
        EXPECT_FLOAT_EQ(figure.GetProgress(), 1.0f);
    }
}

TEST_F(Skeleton, AClipWithoutTracksHandsOverAtTheNextUpdate)
{
    Load(R"(<F><Skeleton><Bone name="b"><position/><attributes globalAngle="0" textureFirst="p"/>
              <TextureChanger><texture name="p" textureId="q"/></TextureChanger></Bone></Skeleton>
            <SkeletalAnimations><SkeletalAnimation name="a" time="1"/><SkeletalAnimation name="b" time="1"/>
            </SkeletalAnimations></F>)");
    figure.SetAnimation("a");
    figure.SetNextAnimation("b");
    // Even with nothing to play, the change waits for an update; SetNextAnimation itself does not
    // switch. There is no blend either: one update is enough where clips with tracks need four.
    EXPECT_EQ(figure.GetAnimationName(), "a");
    figure.Update(0.1f);
    EXPECT_EQ(figure.GetAnimationName(), "b");
}

TEST_F(Skeleton, DeepDocumentsAreRefusedAndDeepBonesCut)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<Childs>";
    SkeletonDocument doc;
    // The Childs tags are not closed either, so Parse could fail for two reasons. The log text
    // checked below shows that the depth is the one reported.
    EXPECT_FALSE(doc.Parse("<F><Skeleton><Bone name=\"r\">" + deep + "</Bone></Skeleton></F>", "deep.xml"));
    EXPECT_EQ(doc.Root(), nullptr);
    EXPECT_NE(log.Text().find("deep.xml nests its elements deeper"), std::string::npos);

    // Bones nested just within what the reader takes: cut at the bone limit.
    std::string bones = "<F><Skeleton>";
    // Each bone adds two element levels, Bone and Childs, on top of F and Skeleton. The reader
    // must therefore accept 2 * (kMaxDepth + 5) + 2 levels for the bone limit to be reached at
    // all.
    const int depth = Bone::kMaxDepth + 5;
    for (int i = 0; i < depth; ++i)
        bones += "<Bone name=\"n" + std::to_string(i) + "\"><Childs>";
    for (int i = 0; i < depth; ++i)
        bones += "</Childs></Bone>";
    bones += "</Skeleton></F>";
    Load(bones);
    // Bones are numbered from 0, so n0 to n(kMaxDepth - 1) are the kMaxDepth bones that stay, and
    // the next one is the first cut. The rest of the figure loads.
    EXPECT_NE(figure.FindBone("n" + std::to_string(Bone::kMaxDepth - 1)), nullptr);
    EXPECT_EQ(figure.FindBone("n" + std::to_string(Bone::kMaxDepth)), nullptr);
    EXPECT_NE(log.Text().find("bones nest deeper than"), std::string::npos);
}

} // namespace
