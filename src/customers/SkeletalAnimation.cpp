/*
 * Loads a jointed figure from XML, plays its animations and draws it. The document gives a tree of
 * bones with pictures, a draw order, and clips that hold one track for each bone name in that
 * order. On an update the current clip's tracks advance, their poses are copied into the bones,
 * and then the bones' fades move on. Picture changes go the other way, as messages from a track
 * through its clip and the skeleton down the tree to the bone named. Drawing follows the draw
 * order and walks from the root to each named bone, so that the parents' transforms apply. Loading
 * leaves the figure stopped until an animation is set.
 */
#include "customers/SkeletalAnimation.h"

#include "base/CrashReport.h"

#include "core/DiskFiles.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/NumberScan.h"
#include "core/Spline.h"
#include "core/XmlDepth.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "gui/ParticleSystem.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

typedef rapidxml::xml_node<char> XmlNode;

const float kPi = 3.1415927f;
const float kBlendSeconds = 0.3f;
const float kTextureFadeSeconds = 0.25f;
const int kMaxDocumentSize = 8 << 20;
// Each level of bones adds two elements to the nesting, "Childs" and the "Bone" in it, hence twice
// the bone limit.
const int kMaxDocumentDepth = 2 * Bone::kMaxDepth + 16;

void LogSkeleton(const std::string& text)
{
    appLog.WriteError("Skeleton", text);
}

// A null node reads like a missing attribute. Callers rely on this: they pass on the result of a
// failed child lookup without testing it.
const char* AttributeText(const XmlNode* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// A required attribute; a missing one is logged with `where` naming its
// place, and reads empty.
std::string RequiredText(const XmlNode* node, const char* name, const std::string& where)
{
    const char* text = AttributeText(node, name);
    if (text == nullptr) {
        LogSkeleton(where + ": the attribute \"" + name + "\" is missing");
        return std::string();
    }
    return text;
}

// Numbers read as "%f": a value that does not parse counts as 0, and so
// does one that is not finite (it would stop every clock it reaches).
float FloatOf(const char* text)
{
    float value = 0.0f;
    if (text == nullptr || !Core::ScanFloat(text, value) || !std::isfinite(value))
        return 0.0f;
    return value;
}

// A missing or unreadable number counts as 0 and is not logged, so a bone without a position
// stands at (0, 0).
int IntOf(const char* text)
{
    int value = 0;
    if (text == nullptr || !Core::ScanInt(text, value))
        return 0;
    return value;
}

float RequiredFloat(const XmlNode* node, const char* name, const std::string& where)
{
    const char* text = AttributeText(node, name);
    if (text == nullptr) {
        LogSkeleton(where + ": the attribute \"" + name + "\" is missing");
        return 0.0f;
    }
    return FloatOf(text);
}

// A missing child is logged but does not stop the load. The null returned is accepted by the
// readers it goes to, which then leave their part empty.
const XmlNode* RequiredChild(const XmlNode* node, const char* name, const std::string& where)
{
    const XmlNode* child = node ? node->first_node(name) : nullptr;
    if (child == nullptr)
        LogSkeleton(where + ": the element \"" + name + "\" is missing");
    return child;
}

// Turns a point about the origin, with the angle in degrees: (10, 0) by 90 gives (0, 10).
FPoint Rotate(const FPoint& p, float degrees)
{
    const float radians = degrees * kPi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return FPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

// ---------------------------------------------------------------------------
// BoneTexture

std::shared_ptr<BoneTexture> BoneTexture::MakeTexture(const std::string& id)
{
    std::shared_ptr<BoneTexture> picture(new BoneTexture);
    picture->kind = Picture;
    picture->id = id;
    picture->texture = Core::resourceManager.GetTexture(id);
    return picture;
}

// Makes just the container. The effect itself is added by Restart, which TextureChanger::Change
// calls when the picture is asked for.
std::shared_ptr<BoneTexture> BoneTexture::MakeParticle(const std::string& id)
{
    std::shared_ptr<BoneTexture> picture(new BoneTexture);
    picture->kind = Particle;
    picture->id = id;
    picture->effects.reset(new EffectsContainer);
    return picture;
}

BoneTexture::~BoneTexture() = default;

// Starts a particle picture from the beginning; a still picture has nothing to restart. The old
// effects are killed first so that repeated calls do not pile them up. The effect sits at (0, 0)
// because the bone's transform is already on the matrix stack when it is drawn.
void BoneTexture::Restart()
{
    if (kind != Particle)
        return;
    effects->KillAll();
    effect = effects->AddEffect(id);
    if (effect != nullptr) {
        effect->SetPosition(FPoint(0.0f, 0.0f));
        effect->Reset();
    }
}

void BoneTexture::Draw()
{
    if (kind == Particle) {
        effects->Draw();
        return;
    }
    if (texture == nullptr)
        return;
    if (scale == 1.0f) {
        texture->Draw(IPoint(0, 0));
        return;
    }
    // Scales about the picture's middle, so that a resized picture stays centred on its place. A
    // 100 x 60 picture at scale 2 spans -50 to 150 across and -30 to 90 down.
    const IRect image = texture->GetBitmapRect();
    const int w = image.width / 2;
    const int h = image.height / 2;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(w), float(h), 0.0f));
    renderDevice.ScaleUniform(scale);
    texture->Draw(IPoint(-w, -h));
    renderDevice.PopMatrix();
}

int BoneTexture::GetWidth() const
{
    if (kind == Picture)
        return texture ? texture->GetBitmapRect().width : 0;
    // The effect may have ended and been removed since it was added.
    if (effect == nullptr || !effects->Holds(effect) || effect->Systems().empty())
        return 0;
    return effect->Systems().front()->GetFrameWidth();
}

int BoneTexture::GetHeight() const
{
    if (kind == Picture)
        return texture ? texture->GetBitmapRect().height : 0;
    if (effect == nullptr || !effects->Holds(effect) || effect->Systems().empty())
        return 0;
    return effect->Systems().front()->GetFrameHeight();
}

// ---------------------------------------------------------------------------
// TextureFader

void TextureFader::Set(const std::shared_ptr<BoneTexture>& picture, float seconds)
{
    if (current)
        previous = current;
    current = picture;
    duration = seconds;
    elapsed = 0.0f;
}

void TextureFader::Update(float dt)
{
    elapsed += dt;
    if (elapsed > duration)
        elapsed = duration;
}

// The two alphas follow a sine and a cosine over a quarter turn, so their squares add up to 1.
// Halfway through a fade of 0.25 seconds, at 0.125, both are about 0.71.
float TextureFader::CurrentAlpha() const
{
    if (duration <= 0.0f)
        return 1.0f;
    const float x = Clamp01(elapsed / duration) * (kPi * 0.5f);
    return Clamp01(std::sin(x));
}

float TextureFader::PreviousAlpha() const
{
    if (duration <= 0.0f)
        return 0.0f;
    const float x = Clamp01(elapsed / duration) * (kPi * 0.5f);
    // The clamp matters at the end of the fade: kPi is rounded slightly up, so the cosine there
    // comes out a hair below 0.
    return Clamp01(std::cos(x));
}

void TextureFader::Draw()
{
    if (previous) {
        PushAlpha(PreviousAlpha());
        previous->Draw();
        PopAlpha();
    }
    if (current) {
        PushAlpha(CurrentAlpha());
        current->Draw();
        PopAlpha();
    }
}

// ---------------------------------------------------------------------------
// TextureChanger

void TextureChanger::Load(const XmlNode* element, const std::string& ownerName)
{
    owner = ownerName;
    const std::string where = "bone \"" + owner + "\"";
    if (element == nullptr)
        return;
    for (const XmlNode* node = element->first_node("texture"); node; node = node->next_sibling("texture")) {
        const std::string name = RequiredText(node, "name", where + ", texture");
        const std::string id = RequiredText(node, "textureId", where + ", texture \"" + name + "\"");
        const char* flag = AttributeText(node, "notProgrammble");
        notProgrammable[name] = flag != nullptr && std::string(flag) == "true";
        pictures[name] = BoneTexture::MakeTexture(id);
    }
    for (const XmlNode* node = element->first_node("particle"); node; node = node->next_sibling("particle")) {
        const std::string name = RequiredText(node, "name", where + ", particle");
        const std::string id = RequiredText(node, "particleId", where + ", particle \"" + name + "\"");
        const char* flag = AttributeText(node, "notProgrammble");
        notProgrammable[name] = flag != nullptr && std::string(flag) == "true";
        pictures[name] = BoneTexture::MakeParticle(id);
    }
    fader = TextureFader();
}

// The list is a member that each call fills anew, so a reference kept from an earlier call shows
// the later result.
const std::vector<std::string>& TextureChanger::GetTextureNames(bool onlyProgrammable)
{
    names.clear();
    for (const auto& entry : pictures)
        if (!onlyProgrammable || !notProgrammable[entry.first])
            names.push_back(entry.first);
    return names;
}

void TextureChanger::Change(const std::string& name, float seconds)
{
    auto found = pictures.find(name);
    if (found == pictures.end()) {
        // An unknown name is logged once per name, since an animation that is played again asks
        // for the same picture again.
        if (std::find(reportedNames.begin(), reportedNames.end(), name) == reportedNames.end()) {
            reportedNames.push_back(name);
            LogSkeleton("bone \"" + owner + "\" has no picture \"" + name + "\"; it keeps the one it shows");
        }
        return;
    }
    // Comes before the test for the same name: asking again for the particle picture already
    // current restarts its effect, though no new fade begins.
    found->second->Restart();
    if (name == currentName)
        return;
    currentName = name;
    fader.Set(found->second, seconds);
}

// Shows a texture that is not in the bone's own list. The current name stays as it was, so a later
// Change to that same name returns early and leaves this texture on show; RestoreFirst clears the
// name for this reason.
void TextureChanger::ShowTexture(const std::string& textureId)
{
    fader.Set(BoneTexture::MakeTexture(textureId), 0.0f);
}

// "First" is the first entry of the picture container. That need not be the picture the skeleton
// names in "textureFirst".
void TextureChanger::RestoreFirst()
{
    if (pictures.empty())
        return;
    const std::string first = pictures.begin()->first;
    // Shown at once, even where the name is already the current one (a
    // texture shown by id may cover it).
    currentName.clear();
    Change(first, 0.0f);
}

void TextureChanger::Update(float dt)
{
    fader.Update(dt);
}

void TextureChanger::Draw()
{
    fader.Draw();
}

// ---------------------------------------------------------------------------
// EasedCurve

float EasedCurve::Evaluate(float x) const
{
    x = Clamp01(x);
    if (keys.size() < 2)
        return 0.0f;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].time < x)
            continue;
        const float span = keys[i].time - keys[i - 1].time;
        // Keys at one moment: the later key holds from there.
        if (!(span > 0.0f))
            return keys[i].value;
        // Before the first key the difference is negative; taking it as 0 keeps u from going below
        // the start of the span.
        const float u = std::max(0.0f, x - keys[i - 1].time) / span;
        const float e = ease(u, 0.2f, 0.2f);
        if (e <= 0.0f)
            return keys[i - 1].value;
        if (e >= 1.0f)
            return keys[i].value;
        return keys[i - 1].value + e * (keys[i].value - keys[i - 1].value);
    }
    // Reached when x lies past the last key: the curve does not hold its last value but reads 0.
    return 0.0f;
}

// ---------------------------------------------------------------------------
// BoneTrack

namespace {

// Fills the key list from the "step" children of `list`, the value under
// the attribute `valueName`.
void ReadKeys(EasedCurve& curve, const XmlNode* list, const char* valueName, const std::string& where)
{
    curve.Clear();
    if (list == nullptr)
        return;
    for (const XmlNode* step = list->first_node("step"); step; step = step->next_sibling("step"))
        curve.AddKey(RequiredFloat(step, valueName, where), RequiredFloat(step, "time", where));
}

} // namespace

// A null element is allowed: the clip says nothing about this bone, the curves stay empty and the
// pose reads 0 throughout. The track still exists, so blends to and from such a clip have a pose
// to work with.
BoneTrack::BoneTrack(AnimationClip* owner, const std::string& bone, const XmlNode* element, float clipSeconds)
    : boneName(bone), clipDuration(clipSeconds), clip(owner)
{
    if (element != nullptr) {
        const std::string where = "animation \"" + (owner ? owner->GetName() : std::string()) + "\", bone \"" +
                                  bone + "\"";
        ReadKeys(angle, RequiredChild(element, "angle", where), "angle", where + ", angle");
        ReadKeys(x, RequiredChild(element, "x", where), "x", where + ", x");
        ReadKeys(y, RequiredChild(element, "y", where), "y", where + ", y");
        if (const XmlNode* list = element->first_node("yBound")) {
            ReadKeys(yBound, list, "yBound", where + ", yBound");
        } else {
            // Value first, then time: two keys that hold 0 from start to end.
            yBound.AddKey(0.0f, 0.0f);
            yBound.AddKey(0.0f, 1.0f);
        }
        if (const XmlNode* list = element->first_node("texture"))
            for (const XmlNode* step = list->first_node("step"); step; step = step->next_sibling("step")) {
                TextureStep textureStep;
                textureStep.name = RequiredText(step, "name", where + ", texture");
                textureStep.time = RequiredFloat(step, "time", where + ", texture");
                steps.push_back(textureStep);
            }
    }
    Reset();
}

// Reads either the clip's own keys or the temporary blend keys; t is the share of the duration
// that has passed, not seconds.
BonePose BoneTrack::PoseAt(float t, bool fromBlend) const
{
    BonePose pose;
    if (fromBlend) {
        pose.angle = blendAngle.Evaluate(t);
        pose.offset = FPoint(blendX.Evaluate(t), blendY.Evaluate(t));
        pose.yBound = blendYBound.Evaluate(t);
    } else {
        pose.angle = angle.Evaluate(t);
        pose.offset = FPoint(x.Evaluate(t), y.Evaluate(t));
        pose.yBound = yBound.Evaluate(t);
    }
    return pose;
}

BonePose BoneTrack::Evaluate() const
{
    // A track without duration stands at its end.
    const float t = duration > 0.0f ? elapsed / duration : 1.0f;
    return PoseAt(t, blending);
}

// The pose at the clip's first moment, from its own keys even while the track is blending. This is
// what another clip blends towards.
BonePose BoneTrack::GetStartPose() const
{
    return PoseAt(0.0f, false);
}

// Moves the clock on, sends the picture changes that have come due and stops the clock at the
// duration.
void BoneTrack::Update(float dt)
{
    elapsed += dt;
    for (TextureStep& step : steps) {
        // Step times are compared with the elapsed seconds, unlike the curves' key times, which
        // are shares of the duration. The test is strict and comes before the clock is cut back to
        // the duration, so a step placed exactly at the end still fires once the clock runs past
        // it. The fired flag keeps it from being sent again until Reset.
        if (step.fired || !(step.time < elapsed))
            continue;
        step.fired = true;
        if (clip != nullptr) {
            Message message("Change Bone's Texture", boneName);
            message.getVariables().setString("textureName", step.name);
            clip->ForwardMessage(message);
        }
    }
    if (elapsed >= duration) {
        // Set to exactly the duration, not merely near it: SkeletalAnimation::Update finds the end
        // of a blend by comparing the two for equality.
        elapsed = duration;
        // A blend does not count as the end of the animation. The flag stays false, and the
        // skeleton then switches to the next clip.
        if (!blending)
            finished = true;
    }
}

void BoneTrack::Reset()
{
    elapsed = 0.0f;
    duration = clipDuration;
    finished = false;
    blending = false;
    for (TextureStep& step : steps)
        step.fired = false;
}

// Turns the track into a passage from the pose it has now to the target, lasting the given
// seconds. The blend keys stand at 0 and 1 because PoseAt takes shares of the duration. The next
// Reset brings back the clip's own keys and duration.
void BoneTrack::BlendTo(const BonePose& target, float seconds)
{
    // Taken before Reset, which sets the clock to 0 and drops a running blend. In this order a
    // blend begun during another one starts from the pose then shown, without a jump.
    const BonePose now = Evaluate();
    Reset();
    duration = seconds;
    blendAngle.Clear();
    // Angles are blended as plain numbers, not by the shorter way round: from 350 to 10 the bone
    // turns back through 180.
    blendAngle.AddKey(now.angle, 0.0f);
    blendAngle.AddKey(target.angle, 1.0f);
    blendX.Clear();
    blendX.AddKey(now.offset.x, 0.0f);
    blendX.AddKey(target.offset.x, 1.0f);
    blendY.Clear();
    blendY.AddKey(now.offset.y, 0.0f);
    blendY.AddKey(target.offset.y, 1.0f);
    blendYBound.Clear();
    blendYBound.AddKey(now.yBound, 0.0f);
    blendYBound.AddKey(target.yBound, 1.0f);
    blending = true;
}

// During a blend this is the progress of the blend, not of the animation.
float BoneTrack::GetProgress() const
{
    if (!(duration > 0.0f))
        return finished ? 1.0f : 0.0f;
    return elapsed / duration;
}

// ---------------------------------------------------------------------------
// AnimationClip

AnimationClip::AnimationClip(SkeletalAnimation* owner, const XmlNode* element,
                             const std::vector<DrawOrderEntry>& drawOrder)
    : skeleton(owner)
{
    name = RequiredText(element, "name", "an animation");
    const std::string where = "animation \"" + name + "\"";
    duration = RequiredFloat(element, "time", where);
    const char* flag = AttributeText(element, "CanBeProgrammble");
    programmable = flag != nullptr && std::string(flag) == "true";
    for (const DrawOrderEntry& entry : drawOrder) {
        const XmlNode* found = nullptr;
        for (const XmlNode* node = element->first_node("OneBoneAnimation"); node;
             node = node->next_sibling("OneBoneAnimation")) {
            const char* bone = AttributeText(node, "nameBone");
            if (bone != nullptr && entry.boneName == bone) {
                found = node;
                break;
            }
        }
        // Each track keeps the address of this clip for its messages, so the clip must stay where
        // it is once built.
        if (tracks.count(entry.boneName) == 0)
            tracks.emplace(entry.boneName, BoneTrack(this, entry.boneName, found, duration));
    }
}

void AnimationClip::Reset()
{
    for (auto& entry : tracks)
        entry.second.Reset();
}

void AnimationClip::Advance(float dt)
{
    for (auto& entry : tracks)
        entry.second.Update(dt);
}

// Leads this clip's tracks from their present pose to the start of the other clip. Both clips
// belong to one skeleton and were built from the same draw order, so their tracks have the same
// names.
void AnimationClip::BlendTowards(const AnimationClip& other)
{
    for (auto& entry : tracks) {
        const BoneTrack* target = other.FindTrack(entry.first);
        if (target != nullptr)
            entry.second.BlendTo(target->GetStartPose(), kBlendSeconds);
    }
}

void AnimationClip::ForwardMessage(const Message& message)
{
    if (skeleton != nullptr)
        skeleton->AcceptMessage(message);
}

// A clip without tracks counts as finished, one that is blending does not.
bool AnimationClip::IsFinished() const
{
    for (const auto& entry : tracks)
        if (!entry.second.IsFinished())
            return false;
    return true;
}

const BoneTrack* AnimationClip::FindTrack(const std::string& bone) const
{
    auto found = tracks.find(bone);
    return found == tracks.end() ? nullptr : &found->second;
}

// ---------------------------------------------------------------------------
// Bone

Bone::Bone(const XmlNode* element, Bone* parentBone, int depth) : parent(parentBone), changer(new TextureChanger)
{
    name = RequiredText(element, "name", "a bone");
    const std::string where = "bone \"" + name + "\"";
    if (const char* text = AttributeText(element, "group"))
        group = text;
    const XmlNode* positionNode = RequiredChild(element, "position", where);
    position = IPoint(IntOf(AttributeText(positionNode, "x")), IntOf(AttributeText(positionNode, "y")));
    const XmlNode* attributes = RequiredChild(element, "attributes", where);
    globalAngle = attributes ? RequiredFloat(attributes, "globalAngle", where) : 0.0f;
    rotationPoint = IPoint(IntOf(AttributeText(attributes, "x")), IntOf(AttributeText(attributes, "y")));
    const std::string first = attributes ? RequiredText(attributes, "textureFirst", where) : std::string();
    changer->Load(RequiredChild(element, "TextureChanger", where), name);
    // After Load, which fills the list of pictures that the name is looked up in. With no fade
    // time the first picture is at full alpha at once.
    changer->Change(first, 0.0f);

    subtreeNames.push_back(name);
    if (const XmlNode* childs = element ? element->first_node("Childs") : nullptr) {
        if (depth + 1 >= kMaxDepth) {
            if (childs->first_node("Bone"))
                LogSkeleton(where + ": bones nest deeper than " + std::to_string(kMaxDepth) +
                            "; its children are left out");
        } else {
            for (const XmlNode* node = childs->first_node("Bone"); node; node = node->next_sibling("Bone")) {
                children.emplace_back(new Bone(node, this, depth + 1));
                const std::vector<std::string>& below = children.back()->subtreeNames;
                subtreeNames.insert(subtreeNames.end(), below.begin(), below.end());
            }
        }
    }
    // Sorted because SubtreeHasName searches by halving; the names of the whole branch are kept
    // here so that drawing can pass over branches without walking them.
    std::sort(subtreeNames.begin(), subtreeNames.end());
    subtreeNames.erase(std::unique(subtreeNames.begin(), subtreeNames.end()), subtreeNames.end());
}

Bone::~Bone() = default;

void Bone::ProgrammableCommandToChildren(const Message& message)
{
    for (const auto& child : children)
        child->ProgrammableCommand(message);
}

// Handles a command addressed by name in the message's data, passing it down while the name does
// not match; it goes no further below a bone that matches. The start and end commands are
// different: they set this bone's own flag whatever name they carry and are not passed on.
void Bone::ProgrammableCommand(const Message& message)
{
    const bool forMe = message.getData() == name;
    if (message.is("Change Rotation Point")) {
        if (forMe) {
            const VariableSet::Value* shift = nullptr;
            auto found = message.getVariables().values().find("shift");
            if (found != message.getVariables().values().end())
                shift = &found->second;
            // The shift is added to the present rotation point, so repeated messages add up. A
            // missing value, or one of another type, changes nothing.
            if (const IPoint* point = shift ? boost::get<IPoint>(shift) : nullptr)
                rotationPoint += *point;
        } else {
            ProgrammableCommandToChildren(message);
        }
    } else if (message.is("Change Bone's Texture") || message.is("Program Change Bone's Texture")) {
        // The animations' own changes stop at a bone that the owner drives.
        if (message.is("Change Bone's Texture") && programmable)
            return;
        if (forMe) {
            std::string texture;
            auto found = message.getVariables().values().find("textureName");
            if (found != message.getVariables().values().end())
                if (const std::string* text = boost::get<std::string>(&found->second))
                    texture = *text;
            changer->Change(texture, kTextureFadeSeconds);
        } else {
            ProgrammableCommandToChildren(message);
        }
    } else if (message.is("Start Programmable Animation")) {
        programmable = true;
    } else if (message.is("End Programmable Animation")) {
        programmable = false;
    }
}

bool Bone::HitTest(const IPoint&)
{
    return false;
}

void Bone::MouseMove(const IPoint&) {}

void Bone::Update(float dt)
{
    // While the pictures are hidden their fade stands still; it goes on when they are shown again.
    if (changer->IsVisible())
        changer->Update(dt);
    if (alpha < 1.0f) {
        alpha += alphaRate * dt;
        if (alpha > 1.0f)
            alpha = 1.0f;
    }
}

void Bone::Draw()
{
    PushAlpha(alpha);
    if (changer->IsVisible())
        changer->Draw();
    PopAlpha();
}

void Bone::StartFadeIn(float startAlpha, float seconds)
{
    alpha = startAlpha;
    if (seconds > 0.0f) {
        alphaRate = 1.0f / seconds;
    } else {
        // No time to fade in: shown at once.
        alpha = 1.0f;
        alphaRate = 1.0f;
    }
}

// The scale is kept in the picture, not in the bone. Both pictures of a running fade get it so
// that they match; one shown later draws at its own scale.
void Bone::SetPictureScale(float scale)
{
    TextureFader& fader = changer->GetFader();
    if (fader.current)
        fader.current->scale = scale;
    if (fader.previous)
        fader.previous->scale = scale;
}

// An empty id hides the bone's pictures. The bone keeps its pose, and its children are still
// drawn.
void Bone::ShowTexture(const std::string& textureId)
{
    if (textureId.empty()) {
        changer->SetVisible(false);
        return;
    }
    changer->SetVisible(true);
    changer->ShowTexture(textureId);
}

void Bone::RestoreFirstPicture()
{
    changer->SetVisible(true);
    changer->RestoreFirst();
}

int Bone::GetPictureWidth() const
{
    const TextureFader& fader = changer->GetFader();
    if (fader.current)
        return fader.current->GetWidth();
    return fader.previous ? fader.previous->GetWidth() : 0;
}

int Bone::GetPictureHeight() const
{
    const TextureFader& fader = changer->GetFader();
    if (fader.current)
        return fader.current->GetHeight();
    return fader.previous ? fader.previous->GetHeight() : 0;
}

// A flip reverses just the animated part of the turn. With 30 global, 10 animated and 5 extra, the
// angle is 45, or 25 when flipped.
float Bone::Angle(bool flip) const
{
    return flip ? globalAngle - animatedAngle + extraAngle : globalAngle + animatedAngle + extraAngle;
}

// Undoes one step of LocalToSkeleton, so the two have to change together. With position (100, 50),
// rotation point (10, 10), no offset and an angle of 90, the local point (20, 10) is (110, 70) in
// the parent, and this turns it back into (20, 10).
FPoint Bone::FromParent(const FPoint& point) const
{
    const FPoint r(rotationPoint);
    return Rotate(point - FPoint(position) - offset - r, -Angle(false)) + r;
}

// Goes up from this bone to the root, applying each bone's turn about its rotation point and then
// its shift. This is the unflipped transform that PushTransform puts on the matrix stack.
FPoint Bone::LocalToSkeleton(const FPoint& point) const
{
    FPoint p = point;
    for (const Bone* bone = this; bone != nullptr; bone = bone->parent) {
        const FPoint r(bone->rotationPoint);
        p = Rotate(p - r, bone->Angle(false)) + FPoint(bone->position) + bone->offset + r;
    }
    return p;
}

FPoint Bone::SkeletonToLocal(const FPoint& point) const
{
    std::vector<const Bone*> chain;
    for (const Bone* bone = this; bone != nullptr; bone = bone->parent)
        chain.push_back(bone);
    FPoint p = point;
    // The chain was gathered from the bone upwards but has to be undone from the root downwards,
    // hence the reverse walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->FromParent(p);
    return p;
}

// Puts two matrices on the stack, one for the shift and one for the turn about the rotation point.
// PopTransform takes off the same two, so the calls must come in pairs.
void Bone::PushTransform(bool flip)
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x) + offset.x, float(position.y) + offset.y, 0.0f));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(rotationPoint.x), float(rotationPoint.y), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), Angle(flip));
    renderDevice.Translate(Vector3(float(-rotationPoint.x), float(-rotationPoint.y), 0.0f));
}

void Bone::PopTransform()
{
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

bool Bone::SubtreeHasName(const std::string& wanted) const
{
    return std::binary_search(subtreeNames.begin(), subtreeNames.end(), wanted);
}

// Draws the bones of one name with the transforms of their parents. Once a bone matches, its
// children are not visited: they are drawn by their own entries in the draw order, which lets a
// child lie behind its parent.
void Bone::DrawNamed(const std::string& wanted)
{
    // A branch without a bone of the name draws nothing; it is not walked.
    if (!SubtreeHasName(wanted))
        return;
    PushTransform(false);
    if (name == wanted) {
        Draw();
    } else {
        for (const auto& child : children)
            child->DrawNamed(wanted);
    }
    PopTransform();
}

// The point is in the parent's coordinates and is handed to the children in this bone's own. A
// bone that is hidden or shows no still picture ends the search for its whole branch, children
// included.
bool Bone::HitTestPictures(const FPoint& point)
{
    const FPoint local = FromParent(point);
    std::shared_ptr<BoneTexture> picture = changer->GetCurrentTexture();
    if (!changer->IsVisible() || !picture || picture->kind != BoneTexture::Picture || picture->texture == nullptr)
        return false;
    if (!picture->texture->IsTransparent(Math::Round(local.x), Math::Round(local.y)))
        return true;
    for (const auto& child : children)
        if (child->HitTestPictures(local))
            return true;
    return false;
}

// Copies the clip's present pose into the bones. A bone for which the clip has no track keeps the
// pose it had.
void Bone::ApplyPose(const AnimationClip& clip)
{
    if (const BoneTrack* track = clip.FindTrack(name)) {
        const BonePose pose = track->Evaluate();
        animatedAngle = pose.angle;
        offset = pose.offset;
        yBound = pose.yBound;
    }
    for (const auto& child : children)
        child->ApplyPose(clip);
}

void Bone::UpdateTree(float dt)
{
    Update(dt);
    for (const auto& child : children)
        child->UpdateTree(dt);
}

void Bone::RecordMouse(const FPoint& skeletonPoint)
{
    // Each bone works out its own local point from the skeleton's, which is why the children get
    // the point unchanged.
    lastMouse = SkeletonToLocal(skeletonPoint).ToIPoint();
    for (const auto& child : children)
        child->RecordMouse(skeletonPoint);
}

void Bone::CollectBones(std::map<std::string, Bone*>& map)
{
    // The first bone of a name stays in the map, parents before their children. FindBone returns
    // that one, while DrawNamed also finds others of the same name in other branches.
    map.emplace(name, this);
    for (const auto& child : children)
        child->CollectBones(map);
}

// ---------------------------------------------------------------------------
// SkeletalAnimation

SkeletalAnimation::SkeletalAnimation() = default;

SkeletalAnimation::~SkeletalAnimation()
{
    Clear();
}

// Drops the clips and the plain pointers to bones before the bones themselves go. The cached
// chains hold names of the old skeleton and have to go with it.
void SkeletalAnimation::Clear()
{
    current = nullptr;
    clips.clear();
    bones.clear();
    chains.clear();
    drawOrder.clear();
    root.reset();
    nextName.clear();
    nextPending = false;
    stopped = true;
}

// Replaces the whole figure; a missing part is logged or left empty, and the rest still loads. The
// draw order must be read before the animations, because each clip makes its tracks from it.
void SkeletalAnimation::Load(const XmlNode* document, int)
{
    Clear();
    if (document == nullptr) {
        LogSkeleton("no skeleton document; the figure stays empty");
        return;
    }
    const XmlNode* skeleton = document->first_node("Skeleton");
    const XmlNode* rootBone = skeleton ? skeleton->first_node("Bone") : nullptr;
    if (rootBone == nullptr)
        LogSkeleton("the document has no \"Skeleton\" with a \"Bone\"; the figure has no bones");
    else
        root.reset(new Bone(rootBone, nullptr, 0));

    if (const XmlNode* order = document->first_node("DrawOrder"))
        for (const XmlNode* node = order->first_node("Bone"); node; node = node->next_sibling("Bone")) {
            DrawOrderEntry entry;
            entry.boneName = RequiredText(node, "nameBone", "the draw order");
            const char* draw = AttributeText(node, "draw");
            // A missing attribute means drawn; a text other than "true" means not drawn. An entry
            // that is not drawn still gets tracks, so the bone moves and carries its children
            // along.
            entry.draw = draw == nullptr || std::string(draw) == "true";
            drawOrder.push_back(entry);
        }

    if (const XmlNode* list = document->first_node("SkeletalAnimations"))
        for (const XmlNode* node = list->first_node("SkeletalAnimation"); node;
             node = node->next_sibling("SkeletalAnimation")) {
            // Held by pointer so that the clip's address stays the same when it goes into the
            // container, since its tracks point back to it. A later animation of the same name
            // replaces the earlier one.
            std::unique_ptr<AnimationClip> clip(new AnimationClip(this, node, drawOrder));
            const std::string name = clip->GetName();
            clips[name] = std::move(clip);
        }
    // There is a current clip from now on, but the figure is still stopped: Update does nothing
    // until an animation is set.
    if (!clips.empty())
        current = clips.begin()->second.get();
    if (root)
        root->CollectBones(bones);
}

void SkeletalAnimation::Update(float dt)
{
    if (stopped)
        return;
    // The switch is tested before the clock moves, so the last pose of a blend is applied in one
    // update and the next clip starts in the following one.
    if (current != nullptr && nextPending) {
        bool blendOver;
        if (current->Tracks().empty()) {
            // Nothing to blend: the next animation takes over at once.
            blendOver = true;
        } else {
            // One track can speak for the rest: they began the blend together, for the same time,
            // and advance by the same steps.
            const BoneTrack& first = current->Tracks().begin()->second;
            blendOver = first.IsBlending() && first.GetElapsed() == first.GetDuration();
        }
        if (blendOver) {
            auto found = clips.find(nextName);
            if (found != clips.end()) {
                current = found->second.get();
                current->Reset();
            }
            nextPending = false;
        }
    }
    if (current == nullptr)
        return;
    // Advance comes first: picture changes it sends reach the bones before UpdateTree, so their
    // fades begin in this same update and the pose applied is the new one.
    current->Advance(dt);
    if (root) {
        root->ApplyPose(*current);
        root->UpdateTree(dt);
    }
}

void SkeletalAnimation::Draw()
{
    if (!root)
        return;
    for (const DrawOrderEntry& entry : drawOrder)
        if (entry.draw)
            root->DrawNamed(entry.boneName);
}

void SkeletalAnimation::DrawGroup(const std::string& group)
{
    if (!root)
        return;
    // The group is that of the bone FindBone gives for the name. The draw order still holds within
    // the group.
    for (const DrawOrderEntry& entry : drawOrder) {
        if (!entry.draw)
            continue;
        const Bone* bone = FindBone(entry.boneName);
        if (bone != nullptr && bone->GetGroup() == group)
            root->DrawNamed(entry.boneName);
    }
}

// Switches at once, without a blend, and drops a waiting animation. An unknown name leaves the
// current clip running but still ends the stopped state.
void SkeletalAnimation::SetAnimation(const std::string& name)
{
    stopped = false;
    auto found = clips.find(name);
    if (found == clips.end())
        return;
    current = found->second.get();
    current->Reset();
    nextPending = false;
}

// Blends to the named animation. An unknown name is reported as a failed assertion and the current
// clip goes on.
void SkeletalAnimation::SetNextAnimation(const std::string& name)
{
    stopped = false;
    if (clips.count(name) == 0) {
        ReportAssertion("Assertion failed", "Call to undefined skeletal animation: " + name, "SkeletalAnimation",
                        __LINE__);
        return;
    }
    SetNextAnimationIfExists(name);
}

// Says nothing about an unknown name. Unlike SetNextAnimation it does not end the stopped state,
// so on a stopped figure the blend waits. A second call before the switch replaces the waiting
// name and blends anew from the pose shown.
void SkeletalAnimation::SetNextAnimationIfExists(const std::string& name)
{
    auto found = clips.find(name);
    if (found == clips.end())
        return;
    nextName = name;
    nextPending = true;
    if (current != nullptr)
        current->BlendTowards(*found->second);
}

// False for as long as a blend to the next animation runs; true when there is no clip.
bool SkeletalAnimation::IsAnimationFinished() const
{
    return current == nullptr || current->IsFinished();
}

float SkeletalAnimation::GetProgress() const
{
    if (current == nullptr || current->Tracks().empty())
        return 0.0f;
    return current->Tracks().begin()->second.GetProgress();
}

std::string SkeletalAnimation::GetAnimationName() const
{
    return current ? current->GetName() : std::string();
}

Bone* SkeletalAnimation::FindBone(const std::string& name) const
{
    auto found = bones.find(name);
    return found == bones.end() ? nullptr : found->second;
}

// Names from the bone itself up to the root; empty for an unknown bone.
std::vector<std::string> SkeletalAnimation::GetBoneChain(const std::string& name) const
{
    std::vector<std::string> chain;
    for (const Bone* bone = FindBone(name); bone != nullptr; bone = bone->GetParent())
        chain.push_back(bone->GetName());
    return chain;
}

// Keeps the chain for later calls, an empty one for an unknown name as well. This holds because
// the tree's names and parents do not change between loads, and Clear empties the cache.
const std::vector<std::string>& SkeletalAnimation::CachedChain(const std::string& name)
{
    auto found = chains.find(name);
    if (found == chains.end())
        found = chains.emplace(name, GetBoneChain(name)).first;
    return found->second;
}

// Applies the bones from the root down to the named one, as the chain lists them the other way
// round. PopBoneTransform has to follow with the same name and no reload in between, or the matrix
// stack is left uneven.
void SkeletalAnimation::PushBoneTransform(const std::string& name, bool flip)
{
    const std::vector<std::string>& chain = CachedChain(name);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (Bone* bone = FindBone(*it))
            bone->PushTransform(flip);
}

void SkeletalAnimation::PopBoneTransform(const std::string& name)
{
    const std::vector<std::string>& chain = CachedChain(name);
    for (const std::string& bone : chain)
        if (FindBone(bone) != nullptr)
            FindBone(bone)->PopTransform();
}

bool SkeletalAnimation::HitTestPictures(const IPoint& point)
{
    return root ? root->HitTestPictures(FPoint(point)) : false;
}

bool SkeletalAnimation::HitTest(const IPoint& point)
{
    return root ? root->HitTest(point) : false;
}

void SkeletalAnimation::AcceptMessage(const Message& message)
{
    if (!root)
        return;
    // Other commands, such as the start and end of programmable animation, are not passed on from
    // here; they have to be given to the bone itself.
    if (message.is("Change Rotation Point") || message.is("Change Bone's Texture"))
        root->ProgrammableCommand(message);
}

void SkeletalAnimation::MouseMove(const IPoint& point)
{
    if (root)
        root->RecordMouse(FPoint(point));
}

int SkeletalAnimation::GetRootWidth() const
{
    return root ? root->GetPictureWidth() : 0;
}

int SkeletalAnimation::GetRootHeight() const
{
    return root ? root->GetPictureHeight() : 0;
}

// ---------------------------------------------------------------------------
// SkeletonDocument

struct SkeletonDocument::Impl
{
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    bool parsed = false;
};

SkeletonDocument::SkeletonDocument() : impl(new Impl) {}

SkeletonDocument::~SkeletonDocument() = default;

// Checks the size before the bytes are copied into a string. A failed read also drops the earlier
// document: Root gives null afterwards.
bool SkeletonDocument::LoadFile(const std::string& path)
{
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(path, &size);
    if (!data) {
        LogSkeleton(path + " cannot be read");
        impl->parsed = false;
        return false;
    }
    if (size > kMaxDocumentSize) {
        LogSkeleton(path + " is larger than " + std::to_string(kMaxDocumentSize) + " bytes; it is not read");
        impl->parsed = false;
        return false;
    }
    return Parse(std::string(data.get(), data.get() + size), path);
}

bool SkeletonDocument::Parse(const std::string& text, const std::string& name)
{
    impl->parsed = false;
    // Cleared before the buffer is refilled, since the old nodes point into it. Nodes taken from
    // Root earlier must not be used after this.
    impl->document.clear();
    if (text.size() > std::size_t(kMaxDocumentSize)) {
        LogSkeleton(name + " is larger than " + std::to_string(kMaxDocumentSize) + " bytes; it is not read");
        return false;
    }
    // Tested before parsing because rapidxml descends into nested elements by recursion, and very
    // deep nesting could exhaust the stack.
    if (XmlNestingDepth(text) > kMaxDocumentDepth) {
        LogSkeleton(name + " nests its elements deeper than " + std::to_string(kMaxDocumentDepth) +
                    "; it is not read");
        return false;
    }
    impl->text.assign(text.begin(), text.end());
    // The parser works in place on a writable text that ends in a zero.
    impl->text.push_back('\0');
    try {
        impl->document.parse<0>(impl->text.data());
    } catch (const rapidxml::parse_error& e) {
        // The error position is a pointer into the buffer, so the difference from its start is the
        // byte offset.
        const std::ptrdiff_t at = e.where<char>() - impl->text.data();
        LogSkeleton(name + ": Error while parsing XML-file: " + e.what() + " at byte " + std::to_string(at));
        // Removes the nodes built before the error, so that no half-read tree remains.
        impl->document.clear();
        return false;
    }
    impl->parsed = true;
    return true;
}

// Null unless the last parse succeeded. With the default flags rapidxml makes no nodes for the XML
// declaration or for comments, so the first node is the root element.
const XmlNode* SkeletonDocument::Root() const
{
    return impl->parsed ? impl->document.first_node() : nullptr;
}
