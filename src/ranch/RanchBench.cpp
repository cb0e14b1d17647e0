/*
 * Animates a bench and its shadow through two separate motions: the drop into place while a
 * purchase runs, and a trip along a spline for a quest. Updates advance the buy progress; drawing
 * asks the timeline which phase that progress falls in and places the object accordingly. The
 * quest move is driven by messages and needs its prepare message ahead of its start message; while
 * it is on, buying stands still. Bench and shadow each hold their own timeline and quest move, so
 * they keep in step only with equal numbers and the same messages.
 */
#include "ranch/RanchBench.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "controls/JingleController.h"

#include "core/Log.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const char* const kSplineFile = "BenchSpline.xml";
// Limits handed to the reader of the spline file, 262144 bytes and 8 levels. When the reader
// returns false, LoadWobble goes on without a curve.
const std::size_t kMaxSplineFileSize = 256 * 1024;
const int kMaxSplineFileDepth = 8;

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

// Floats are saved as text made by GardenFloatText, so TinyXML's own number formatting never
// decides how many digits are kept.
void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

// A number the element must have: reported and left as it is when missing.
void ReadRequired(const GardenXmlNode* element, const char* name, float& value, const std::string& owner)
{
    if (!HasGardenAttribute(element, name)) {
        Report(owner + ": " + element->name() + " has no " + name + "; " + GardenFloatText(value) + " is kept",
               __LINE__);
        return;
    }
    value = GardenFloatAttribute(element, name, value);
}

// A length of the timeline that takes time at all.
float Usable(float length) { return std::isfinite(length) && length > 0.0f ? length : 0.0f; }

} // namespace

// ---- the quest move -------------------------------------------------------------------------

void BenchQuestMove::Load(const GardenXmlNode* element, const std::string& owner)
{
    // Without a QuestParams child the defaults stay: a move of 1 second, no pause and an empty
    // path.
    const GardenXmlNode* params = element ? element->first_node("QuestParams") : nullptr;
    if (!params)
        return;
    ReadRequired(params, "questActionTime", questActionTime, owner);
    ReadRequired(params, "benchActionPause", benchActionPause, owner);
    countdown = benchActionPause;
    const GardenXmlNode* keys = params->first_node("PosSpline");
    for (const GardenXmlNode* key = keys ? keys->first_node("key") : nullptr; key; key = key->next_sibling("key")) {
        // The keys are read as whole numbers and kept twice: in the spline for playing, and in
        // pathPoints so that Save can write them back.
        const FPoint point(static_cast<float>(GardenIntAttribute(key, "x", 0)),
                           static_cast<float>(GardenIntAttribute(key, "y", 0)));
        pathPoints.push_back(point);
        path.addKey(point);
    }
    // A key's gradient depends on its neighbours, so this comes once, after the last key is in.
    path.CalculateGradient(false);
}

// Preparing sets state to 1, which makes the owners hand their updates to this move and shift
// their drawing by Offset; starting only lets the clock run. A start without a prepare moves
// nothing, because the owners call Update in state 1 only. A repeated prepare rewinds the move and
// waits for another start.
bool BenchQuestMove::Accept(const Message& message)
{
    if (message.is("BenchPrepareForQuest")) {
        countdown = benchActionPause;
        state = 1;
        phase = 1;
        progress = 0.0f;
        return true;
    }
    if (message.is("BenchStartAction")) {
        phase = 2;
        return true;
    }
    return false;
}

// Counts the pause down first, then adds whole frames to progress. With a pause of 0.25 and frames
// of 0.125 the countdown goes 0.125, 0, -0.125: the third frame is the first to move the object,
// and it counts with its full 0.125.
void BenchQuestMove::Update(float dt)
{
    if (phase != 2)
        return;
    countdown -= dt;
    if (!(countdown < 0.0f))
        return;
    // Pinned below zero so that later frames pass the test above. Only a new prepare message
    // brings the pause back.
    countdown = -1.0f;
    progress += dt;
    // A move of no length (or none that is a number) ends at once.
    if (progress > questActionTime || !(questActionTime > 0.0f)) {
        // In state 0 the owners no longer apply Offset, so the object is drawn at its own place
        // again. A path whose last key is not 0, 0 therefore ends with a jump.
        state = 0;
        phase = 0;
        progress = questActionTime;
    }
}

FPoint BenchQuestMove::Offset() const
{
    // The share of the path covered: 0.5 of 2 seconds gives 0.25. A move without length must not
    // divide by zero, so it stands at the start while progress is 0 and at the end after that.
    const float share = questActionTime > 0.0f ? progress / questActionTime : (progress > 0.0f ? 1.0f : 0.0f);
    return path.getGlobalFrame(share);
}

void BenchQuestMove::Save(TiXmlElement* element) const
{
    // InsertEndChild stores a copy of the temporary and returns that copy, which is the node to
    // fill. The child is written even if Load found none, so the defaults then become explicit in
    // the saved element.
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("QuestParams"))->ToElement();
    SetFloat(params, "questActionTime", questActionTime);
    SetFloat(params, "benchActionPause", benchActionPause);
    TiXmlElement* keys = params->InsertEndChild(TiXmlElement("PosSpline"))->ToElement();
    for (const FPoint& point : pathPoints) {
        TiXmlElement* key = keys->InsertEndChild(TiXmlElement("key"))->ToElement();
        SetFloat(key, "x", point.x);
        SetFloat(key, "y", point.y);
    }
}

// ---- the build timeline ---------------------------------------------------------------------

BenchTimeline::Phase BenchTimeline::At(float p, float& u) const
{
    // Only the proportions of the lengths count, since p is stretched over their sum. With 1, 0.05
    // and 0.05 the sum is 1.1: p = 0.5 gives d = 0.55, which is the fall at u = 0.55, and p = 0.95
    // gives d = 1.045, about 0.9 of the way through the rise.
    const float fall = Usable(t1);
    const float rise = Usable(t2);
    const float drop = Usable(t3);
    const float d = p * (fall + rise + drop);
    // A phase without length is over at once.
    auto share = [](float into, float length) { return length > 0.0f ? std::min(1.0f, into / length) : 1.0f; };
    // A boundary belongs to the earlier phase. With three positive lengths p = 1 is therefore the
    // end of the drop and not Done, which is left for progress past 1.
    if (d <= fall) {
        u = share(d, fall);
        return Fall;
    }
    if (d <= fall + rise) {
        u = share(d - fall, rise);
        return Rise;
    }
    if (d <= fall + rise + drop) {
        u = share(d - fall - rise, drop);
        return Drop;
    }
    u = 1.0f;
    return Done;
}

namespace {

// Shared by bench and shadow, so both use the same attribute names. A missing attribute keeps the
// length the timeline already has.
void ReadTimeline(const GardenXmlNode* params, BenchTimeline& timeline)
{
    timeline.t1 = GardenFloatAttribute(params, "t1", timeline.t1);
    timeline.t2 = GardenFloatAttribute(params, "t2", timeline.t2);
    timeline.t3 = GardenFloatAttribute(params, "t3", timeline.t3);
}

void WriteTimeline(TiXmlElement* params, const BenchTimeline& timeline)
{
    SetFloat(params, "t1", timeline.t1);
    SetFloat(params, "t2", timeline.t2);
    SetFloat(params, "t3", timeline.t3);
}

} // namespace

// ---- RanchBench ---------------------------------------------------------------------------

RanchBench::RanchBench(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    onBuying.Load(element, "EffOnBuying");
    onBuying2.Load(element, "EffOnBuying2");
    // Draw shows the effects without the translation by x and y that the bench itself gets, so
    // their places are moved there once, here.
    onBuying.MoveBy(GardenTrunc(x), GardenTrunc(y));
    onBuying2.MoveBy(GardenTrunc(x), GardenTrunc(y));
    if (const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr) {
        ReadTimeline(params, timeline);
        fallHeight = GardenFloatAttribute(params, "fall_height", fallHeight);
        jumpHeight = GardenFloatAttribute(params, "jump_height", jumpHeight);
    }
    quest.Load(element, objectName);
    LoadWobble();
}

// Defined here because the header only declares GridMesh, and deleting the mesh through its
// unique_ptr needs the complete class.
RanchBench::~RanchBench() = default;

void RanchBench::LoadWobble()
{
    // Reset ahead of reading, so that a failed read, a parse error or a file without a spline for
    // this bench leaves an empty curve and scales of 1, not the remains of an earlier load.
    wobble.Clear();
    wobbleScale = FPoint(1.0f, 1.0f);
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(kSplineFile, text, kMaxSplineFileSize, kMaxSplineFileDepth, found))
        return;
    // rapidxml parses inside the buffer and its nodes point into it, so text has to stay alive and
    // unchanged for as long as document is used.
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("Garden", std::string(kSplineFile) + ": Error while parsing XML-file: " + e.what());
        return;
    }
    const GardenXmlNode* root = document.first_node();
    for (const GardenXmlNode* spline = root ? root->first_node("Spline") : nullptr; spline;
         spline = spline->next_sibling("Spline")) {
        // The spline belongs to the bench whose object name it carries. The first match ends the
        // search, so a second spline of the same name is ignored.
        if (GardenAttribute(spline, "name") != name)
            continue;
        ReadRequired(spline, "scale_x", wobbleScale.x, std::string(kSplineFile) + " (" + name + ")");
        ReadRequired(spline, "scale_y", wobbleScale.y, std::string(kSplineFile) + " (" + name + ")");
        for (const GardenXmlNode* point = spline->first_node("Point"); point; point = point->next_sibling("Point"))
            wobble.addKey(FPoint(GardenFloatAttribute(point, "x", 0.0f), GardenFloatAttribute(point, "y", 0.0f)));
        wobble.CalculateGradient(false);
        return;
    }
}

// Turns buy progress into a height and, once the fall is over, sets off the puffs, so drawing a
// frame changes state here. The flags hold back the later frames of the bounce, which come through
// the same lines. With the default lengths the fall lasts until p is about 0.91, that is 1 / 1.1.
float RanchBench::Lift(float p)
{
    float u = 0.0f;
    const BenchTimeline::Phase phase = timeline.At(p, u);
    if (phase == BenchTimeline::Fall)
        return fallHeight * (1.0f - ease(u, 1.0f, 0.0f));
    // The bench has landed: each puff starts once. A frame long enough to
    // step over the whole rise still starts them.
    if (!onBuyingFired) {
        onBuying.Spawn(onBuyingEffects, IPoint(-1, -1));
        onBuyingFired = true;
    }
    if (!onBuying2Fired) {
        onBuying2.Spawn(onBuying2Effects, IPoint(-1, -1));
        onBuying2Fired = true;
    }
    if (phase == BenchTimeline::Rise)
        return jumpHeight * ease(u, 1.0f, 0.0f);
    if (phase == BenchTimeline::Drop)
        return jumpHeight * (1.0f - ease(u, 1.0f, 0.0f));
    return 0.0f;
}

void RanchBench::DrawBody()
{
    if (!texture)
        return;
    // Made at the first draw that has a texture, then reused. The rectangle starts at 0, 0, so the
    // caller must have translated to the bench's place.
    if (!mesh)
        mesh = std::make_unique<GridMesh>(kGrid, kGrid, true);
    const TextureArea area = TextureAreaOf(texture);
    mesh->SetRect(IRect(0, 0, texture->imageWidth, texture->imageHeight), area.uv.xStart, area.uv.xEnd,
                  area.uv.yStart, area.uv.yEnd);
    // The mesh takes the column first, the table of offsets the row first.
    for (int row = 0; row < kGrid; ++row)
        for (int column = 0; column < kGrid; ++column)
            mesh->SetVertexOffset(column, row, offsets[row][column].x, offsets[row][column].y, 0);
    texture->Bind();
    mesh->Draw();
}

void RanchBench::DrawHighlighted()
{
    // During the pause nothing is drawn and the sound stays pending, so it is heard together with
    // the first frame that shows the bench.
    if (highlightPause > 0.0f)
        return;
    if (!buildSoundPlayed) {
        PlayJingle("BuildBench", 0.7f, 0.5f);
        buildSoundPlayed = true;
    }
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.Translate(Vector3(0.0f, Lift(highlightProgress), 0.0f));
    DrawBody();
    renderDevice.PopMatrix();
}

void RanchBench::Draw()
{
    // Read once, so that the push here and the pop at the end rest on the same answer.
    const bool moving = quest.state == 1;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    if (moving) {
        const FPoint offset = quest.Offset();
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(offset.x, offset.y, 0.0f));
    }
    // These puffs lie behind the bench, those of onBuyingEffects in front of it. Lift starts both
    // in the middle of this method, so the front ones can be drawn in the very frame of the
    // landing and the ones behind from the next frame on.
    onBuying2Effects.Draw();
    if (highlightMode) {
        DrawHighlighted();
    } else {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(x, y, 0.0f));
        DrawBody();
        renderDevice.PopMatrix();
    }
    onBuyingEffects.Draw();
    if (moving) {
        // The drawing in between may have selected another matrix mode, and the pop has to reach
        // the stack that was pushed.
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PopMatrix();
    }
}

void RanchBench::Update(float dt)
{
    // The quest move replaces the rest of the update: pause, buy progress and grid offsets keep
    // their values until it ends.
    if (quest.state == 1) {
        quest.Update(dt);
        return;
    }
    if (highlightMode) {
        if (highlightPause > 0.0f) {
            highlightPause -= dt;
        } else {
            highlightProgress += dt * buyTimeScale;
            if (highlightProgress > 1.0f) {
                highlightProgress = 0.0f;
                // The purchase ends without touching amplitude or offsets, so the bench keeps the
                // bend of its last step. The curve has to run down to zero for the bench to come
                // to rest straight.
                highlightMode = 0;
                highlightPause = 0.0f;
                return;
            }
        }
        // Tested again because the pause may have run out just above. That frame leaves the
        // progress where it is and only takes the curve's bend for it.
        if (!(highlightPause > 0.0f)) {
            const FPoint at = wobble.getGlobalFrame(highlightProgress);
            amplitude = FPoint(at.x * wobbleScale.x, at.y * wobbleScale.y);
        }
    }
    // Each offset grows with v, so row 0 stays fixed and row 9 moves most. In row 9 the x offset
    // is +amplitude.x at column 0 and -amplitude.x at column 9, which moves the two sides in
    // opposite directions; the y offset goes from about -0.31 to 0.81 times amplitude.y, which
    // tilts the row. Dividing by kGrid - 1 makes u and v reach exactly 1 at the last vertex.
    for (int row = 0; row < kGrid; ++row) {
        const float v = static_cast<float>(row) / (kGrid - 1);
        for (int column = 0; column < kGrid; ++column) {
            const float u = static_cast<float>(column) / (kGrid - 1);
            offsets[row][column] = FPoint(amplitude.x * v * std::cos(kPi * u),
                                          amplitude.y * v * std::cos(kPi * (0.8f * u - 0.4f * v - 0.2f)));
        }
    }
}

void RanchBench::AcceptMessage(const Message& message)
{
    if (message.is("go")) {
        // Reads the curve from the file again, so a changed curve shows without building the bench
        // anew. Drawing and update hold back only for a pause above 0, which -1000 is not.
        LoadWobble();
        SetHighlight(1, -1000.0f);
        return;
    }
    quest.Accept(message);
}

void RanchBench::SetHighlight(uint8_t mode, float pause)
{
    GardenStandartObject::SetHighlight(mode, pause);
    // Arms the sound and both puffs for the new purchase. Without this the flags would still be
    // set from the last one, and buildSoundPlayed is true from the start.
    buildSoundPlayed = false;
    onBuying.ClearRunningEffect();
    onBuying2.ClearRunningEffect();
    onBuyingFired = false;
    onBuying2Fired = false;
}

void RanchBench::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // The wobble is left out, because it belongs to the spline file and not to this element.
    GardenStandartObject::SaveToXml(element);
    onBuying.Save(element);
    onBuying2.Save(element);
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    WriteTimeline(params, timeline);
    SetFloat(params, "fall_height", fallHeight);
    SetFloat(params, "jump_height", jumpHeight);
    quest.Save(element);
}

// ---- RanchBenchShadow -----------------------------------------------------------------------

RanchBenchShadow::RanchBenchShadow(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    if (const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr) {
        ReadTimeline(params, timeline);
        moveVec.x = GardenFloatAttribute(params, "move_vec_x", moveVec.x);
        moveVec.y = GardenFloatAttribute(params, "move_vec_y", moveVec.y);
        jumpVec.x = GardenFloatAttribute(params, "jump_vec_x", jumpVec.x);
        jumpVec.y = GardenFloatAttribute(params, "jump_vec_y", jumpVec.y);
        appFrom = GardenFloatAttribute(params, "app_from", appFrom);
    }
    quest.Load(element, objectName);
}

RanchBenchShadow::~RanchBenchShadow() = default;

// Follows the same phases as the bench's Lift, with vectors in place of heights: moveVec is scaled
// by what is left of the fall, jumpVec by the rise and then by what is left of the drop. Done has
// no branch of its own; u is 1 there, so it counts as a finished drop.
FPoint RanchBenchShadow::Shift(float p, float& opacity) const
{
    float u = 0.0f;
    const BenchTimeline::Phase phase = timeline.At(p, u);
    const float e = ease(u, 1.0f, 0.0f);
    opacity = 1.0f;
    if (phase == BenchTimeline::Fall) {
        // The fade begins at appFrom and is stretched over the rest of the fall: with appFrom 0.5
        // and e 0.75 the opacity is 0.25 / 0.5 = 0.5. An appFrom of 1 would make the divisor zero,
        // hence the separate case.
        if (e < appFrom)
            opacity = 0.0f;
        else
            opacity = appFrom < 1.0f ? std::min(1.0f, (e - appFrom) / (1.0f - appFrom)) : 1.0f;
        return moveVec * (1.0f - e);
    }
    if (phase == BenchTimeline::Rise)
        return jumpVec * e;
    return jumpVec * (1.0f - e);
}

void RanchBenchShadow::DrawHighlighted()
{
    if (highlightPause > 0.0f || !texture)
        return;
    float opacity = 1.0f;
    const FPoint shift = Shift(highlightProgress, opacity);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x + shift.x, y + shift.y, 0.0f));
    // Pushed around this one picture only; it must be popped again, or whatever is drawn next
    // would fade as well.
    PushAlpha(opacity);
    texture->Bind();
    texture->Draw(IPoint(0, 0));
    PopAlpha();
    renderDevice.PopMatrix();
}

void RanchBenchShadow::Draw()
{
    const bool moving = quest.state == 1;
    if (moving) {
        const FPoint offset = quest.Offset();
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(offset.x, offset.y, 0.0f));
    }
    GardenStandartObject::Draw();
    if (moving) {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PopMatrix();
    }
}

void RanchBenchShadow::Update(float dt)
{
    // As with the bench, a purchase in progress waits while the quest move has the object.
    if (quest.state == 1)
        quest.Update(dt);
    else
        GardenStandartObject::Update(dt);
}

void RanchBenchShadow::AcceptMessage(const Message& message)
{
    GardenStaticTexture::AcceptMessage(message);
    // The quest move is offered the message whatever the base class did with it. Unlike the bench,
    // the shadow has no handling of "go" here.
    quest.Accept(message);
}

void RanchBenchShadow::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    WriteTimeline(params, timeline);
    SetFloat(params, "move_vec_x", moveVec.x);
    SetFloat(params, "move_vec_y", moveVec.y);
    SetFloat(params, "jump_vec_x", jumpVec.x);
    SetFloat(params, "jump_vec_y", jumpVec.y);
    SetFloat(params, "app_from", appFrom);
    quest.Save(element);
}

// The caller takes ownership of the new object.
GardenObject* CreateRanchBench(const GardenXmlNode* element, const std::string& name)
{
    return new RanchBench(element, name);
}

GardenObject* CreateRanchBenchShadow(const GardenXmlNode* element, const std::string& name)
{
    return new RanchBenchShadow(element, name);
}
