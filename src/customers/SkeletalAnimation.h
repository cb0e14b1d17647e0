#pragma once
// Bone-animated figures: a tree of bones, each drawing one picture (a texture
// or a particle effect) under its position, its turn about its own rotation
// point and its parent's transform. Named animations move the bones by eased
// key lists over a normalised time, switch bone pictures at given moments
// and blend into each other over 0.3 s.
//
// The skeleton document (root element of any name):
//   <Skeleton><Bone name=".." group=".."> ... </Bone></Skeleton>
//     a bone: <position x y/> <attributes globalAngle x y textureFirst/>
//             <TextureChanger><texture name textureId notProgrammble/>
//                             <particle name particleId notProgrammble/>
//             </TextureChanger> <Childs><Bone ...>...</Childs>
//   <DrawOrder><Bone nameBone=".." draw="true"/>...</DrawOrder>
//   <SkeletalAnimations><SkeletalAnimation name time CanBeProgrammble>
//       <OneBoneAnimation nameBone>
//         <angle><step time angle/>..</angle> <x><step x time/>..</x>
//         <y><step y time/>..</y> <yBound><step yBound time/>..</yBound>
//         <texture><step name time/>..</texture>
//       </OneBoneAnimation>
//   </SkeletalAnimation></SkeletalAnimations>
//
// Key times are fractions of the animation (0 to 1); texture step times are
// seconds. The skeleton copies everything it needs while loading, so the
// owner may free the document afterwards. Missing pieces are logged (with the
// bone or animation named) and read as 0 or empty.
//
// Main thread only: everything runs inside the owner's update and draw.

#include "core/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class EffectsContainer;
class Message;
class ParticleEffect;
class SkeletalAnimation;
class AnimationClip;
namespace Render {
class Texture;
}

// One picture a bone can show.
class BoneTexture
{
public:
    enum Kind { Particle = 0, Picture = 1 };

    // A texture picture from a texture resource id (none when unknown).
    static std::shared_ptr<BoneTexture> MakeTexture(const std::string& id);
    // A particle picture showing the named effect of the loaded libraries.
    static std::shared_ptr<BoneTexture> MakeParticle(const std::string& id);
    ~BoneTexture();

    // Particle pictures: the effect again from its start, at (0, 0).
    void Restart();
    void Draw();
    int GetWidth() const;
    int GetHeight() const;

    Render::Texture* texture = nullptr;
    std::unique_ptr<EffectsContainer> effects;
    ParticleEffect* effect = nullptr;
    std::string id;
    float scale = 1.0f;
    int kind = Picture;
};

// Cross-fades from the previous picture to the current one.
class TextureFader
{
public:
    void Set(const std::shared_ptr<BoneTexture>& picture, float seconds);
    void Update(float dt);
    void Draw();
    // The current alpha of the current and of the previous picture.
    float CurrentAlpha() const;
    float PreviousAlpha() const;

    std::shared_ptr<BoneTexture> previous;
    std::shared_ptr<BoneTexture> current;
    float elapsed = 0.0f;
    float duration = 0.0f;
};

// The named pictures of one bone and the one it shows.
class TextureChanger
{
public:
    // Reads the "TextureChanger" element; `owner` names the bone in reports.
    void Load(const rapidxml::xml_node<char>* element, const std::string& owner);

    // Every picture name in name order, or only the programmable ones.
    const std::vector<std::string>& GetTextureNames(bool onlyProgrammable);
    // Fades to the named picture over the seconds. A particle picture starts
    // its effect again even when it is already shown. An unknown name keeps
    // the picture (logged once per name).
    void Change(const std::string& name, float seconds);
    // A texture from a resource id, outside the named pictures, at once.
    void ShowTexture(const std::string& textureId);
    // The picture whose name sorts first, at once.
    void RestoreFirst();
    void SetVisible(bool on) { visible = on; }
    bool IsVisible() const { return visible; }
    std::shared_ptr<BoneTexture> GetCurrentTexture() const { return fader.current; }
    const std::string& GetCurrentName() const { return currentName; }
    bool HasPicture(const std::string& name) const { return pictures.count(name) != 0; }
    TextureFader& GetFader() { return fader; }

    void Update(float dt);
    void Draw();

private:
    std::vector<std::string> names;
    std::map<std::string, bool> notProgrammable;
    std::map<std::string, std::shared_ptr<BoneTexture>> pictures;
    TextureFader fader;
    std::string currentName;
    bool visible = true;
    std::string owner;
    std::vector<std::string> reportedNames;
};

// A pose of one bone.
struct BonePose
{
    float angle = 0.0f;
    FPoint offset;
    float yBound = 0.0f;
};

// A key list eased between its keys.
class EasedCurve
{
public:
    struct Key
    {
        float value;
        float time;
    };
    void AddKey(float value, float time) { keys.push_back(Key{value, time}); }
    void Clear() { keys.clear(); }
    std::size_t Size() const { return keys.size(); }
    // The value at x (clamped to [0, 1]); 0 with fewer than two keys or past
    // the last key.
    float Evaluate(float x) const;

    std::vector<Key> keys;
};

// A picture switch at a moment of an animation.
struct TextureStep
{
    std::string name;
    bool fired = false;
    float time = 0.0f;
};

// The movement of one bone in one animation.
class BoneTrack
{
public:
    BoneTrack() = default;
    // Reads a "OneBoneAnimation" element (none: empty key lists).
    BoneTrack(AnimationClip* clip, const std::string& boneName, const rapidxml::xml_node<char>* element,
              float clipDuration);

    BonePose Evaluate() const;
    // The pose of the key lists at time 0.
    BonePose GetStartPose() const;
    void Update(float dt);
    void Reset();
    void BlendTo(const BonePose& target, float seconds);

    bool IsFinished() const { return finished; }
    bool IsBlending() const { return blending; }
    float GetElapsed() const { return elapsed; }
    float GetDuration() const { return duration; }
    // elapsed / duration; 1 for a finished track without duration.
    float GetProgress() const;
    const std::string& GetBoneName() const { return boneName; }
    const std::vector<TextureStep>& GetSteps() const { return steps; }

    EasedCurve x, y, angle, yBound;
    EasedCurve blendX, blendY, blendAngle, blendYBound;

private:
    BonePose PoseAt(float t, bool fromBlend) const;

    bool blending = false;
    std::string boneName;
    float elapsed = 0.0f;
    float duration = 0.0f;
    float clipDuration = 0.0f;
    bool finished = false;
    AnimationClip* clip = nullptr;
    std::vector<TextureStep> steps;
};

// One entry of the order in which bones are drawn.
struct DrawOrderEntry
{
    std::string boneName;
    bool draw = true;
};

// One named animation: a track for each bone of the draw order.
class AnimationClip
{
public:
    AnimationClip(SkeletalAnimation* skeleton, const rapidxml::xml_node<char>* element,
                  const std::vector<DrawOrderEntry>& drawOrder);

    void Reset();
    void Advance(float dt);
    // Every track whose bone the other clip also moves blends, over 0.3 s,
    // into the other clip's start pose.
    void BlendTowards(const AnimationClip& other);
    void ForwardMessage(const Message& message);
    bool IsFinished() const;

    const std::string& GetName() const { return name; }
    bool IsProgrammable() const { return programmable; }
    float GetDuration() const { return duration; }
    std::map<std::string, BoneTrack>& Tracks() { return tracks; }
    const std::map<std::string, BoneTrack>& Tracks() const { return tracks; }
    const BoneTrack* FindTrack(const std::string& bone) const;

private:
    SkeletalAnimation* skeleton;
    std::string name;
    bool programmable = false;
    float duration = 0.0f;
    std::map<std::string, BoneTrack> tracks;
};

class Bone
{
public:
    // Bones nest at most this deep; deeper ones are left out (logged).
    static constexpr int kMaxDepth = 64;

    // Builds the bone and, below the nesting limit, its children.
    Bone(const rapidxml::xml_node<char>* element, Bone* parent, int depth);

    // The six overridable operations, in this order.
    virtual void ProgrammableCommand(const Message& message);
    virtual void Reserved(float) {}
    virtual bool HitTest(const IPoint& point);
    virtual void MouseMove(const IPoint& point);
    virtual void Update(float dt);
    virtual void Draw();
    virtual ~Bone();

    const std::string& GetName() const { return name; }
    const std::string& GetGroup() const { return group; }
    Bone* GetParent() const { return parent; }
    TextureChanger& GetTextureChanger() { return *changer; }
    IPoint GetRotationPoint() const { return rotationPoint; }
    float GetYBound() const { return yBound; }
    IPoint GetPosition() const { return position; }
    FPoint GetOffset() const { return offset; }
    float GetAnimatedAngle() const { return animatedAngle; }
    float GetGlobalAngle() const { return globalAngle; }
    float GetAlpha() const { return alpha; }
    bool IsProgrammable() const { return programmable; }
    IPoint GetLastMousePoint() const { return lastMouse; }
    const std::vector<std::unique_ptr<Bone>>& GetChildren() const { return children; }

    void SetExtraAngle(float degrees) { extraAngle = degrees; }
    void StartFadeIn(float startAlpha, float seconds);
    void SetPictureScale(float scale);
    void ShowTexture(const std::string& textureId);
    void RestoreFirstPicture();
    int GetPictureWidth() const;
    int GetPictureHeight() const;

    FPoint LocalToSkeleton(const FPoint& point) const;
    FPoint SkeletonToLocal(const FPoint& point) const;
    // The bone's two matrices (position, then the turn about its rotation
    // point); with `flip` the animated angle turns the other way.
    void PushTransform(bool flip);
    void PopTransform();

    // The drawing walk: draws every bone of the name that it reaches, and
    // does not go below a bone that matched.
    void DrawNamed(const std::string& wanted);
    void ProgrammableCommandToChildren(const Message& message);
    bool HitTestPictures(const FPoint& point);
    void ApplyPose(const AnimationClip& clip);
    void UpdateTree(float dt);
    void RecordMouse(const FPoint& skeletonPoint);
    // Fills the map depth-first; the first bone of a name stays.
    void CollectBones(std::map<std::string, Bone*>& bones);

private:
    // The angle the bone turns by, in degrees.
    float Angle(bool flip) const;
    // The point in this bone's own frame, from its parent's frame.
    FPoint FromParent(const FPoint& point) const;
    bool SubtreeHasName(const std::string& wanted) const;

    float extraAngle = 0.0f;
    float alpha = 1.0f;
    float alphaRate = 1.0f;
    float yBound = 0.0f;
    std::vector<std::unique_ptr<Bone>> children;
    Bone* parent = nullptr;
    std::string name;
    std::string group = "Common";
    std::unique_ptr<TextureChanger> changer;
    IPoint position;
    IPoint rotationPoint;
    FPoint offset;
    float globalAngle = 0.0f;
    float animatedAngle = 0.0f;
    IPoint lastMouse;
    bool programmable = false;
    // Every bone name of this bone and its descendants, sorted, so that the
    // drawing walk skips branches without the wanted name.
    std::vector<std::string> subtreeNames;
};

class SkeletalAnimation
{
public:
    SkeletalAnimation();
    ~SkeletalAnimation();
    SkeletalAnimation(const SkeletalAnimation&) = delete;
    SkeletalAnimation& operator=(const SkeletalAnimation&) = delete;

    // Builds the figure from the document's root element. The flag is
    // accepted for the owners that pass one; it changes nothing.
    void Load(const rapidxml::xml_node<char>* root, int flag = 0);

    void Update(float dt);
    void Draw();
    void DrawGroup(const std::string& group);

    void SetAnimation(const std::string& name);
    void SetNextAnimation(const std::string& name);
    void SetNextAnimationIfExists(const std::string& name);
    void Resume() { stopped = false; }
    bool IsAnimationFinished() const;
    float GetProgress() const;
    std::string GetAnimationName() const;
    bool HasAnimation() const { return current != nullptr; }
    bool HasAnimationNamed(const std::string& name) const { return clips.count(name) != 0; }
    bool IsStopped() const { return stopped; }

    Bone* FindBone(const std::string& name) const;
    std::vector<std::string> GetBoneChain(const std::string& name) const;
    void PushBoneTransform(const std::string& name, bool flip);
    void PopBoneTransform(const std::string& name);

    bool HitTestPictures(const IPoint& point);
    bool HitTest(const IPoint& point);
    void AcceptMessage(const Message& message);
    void MouseMove(const IPoint& point);
    int GetRootWidth() const;
    int GetRootHeight() const;

    // The order the bones are drawn in; the owner may replace it at any time.
    // The animations keep the tracks they were built with.
    const std::vector<DrawOrderEntry>& GetDrawOrder() const { return drawOrder; }
    void SetDrawOrder(const std::vector<DrawOrderEntry>& order) { drawOrder = order; }

    Bone* GetRootBone() const { return root.get(); }
    AnimationClip* GetCurrentClip() const { return current; }

private:
    void Clear();
    const std::vector<std::string>& CachedChain(const std::string& name);

    std::map<std::string, Bone*> bones;
    std::unique_ptr<Bone> root;
    AnimationClip* current = nullptr;
    bool stopped = true;
    std::string nextName;
    // Set by SetNextAnimation until the switch: a clip without tracks has no
    // blend to wait for and switches at the next update.
    bool nextPending = false;
    std::map<std::string, std::vector<std::string>> chains;
    std::vector<DrawOrderEntry> drawOrder;
    std::map<std::string, std::unique_ptr<AnimationClip>> clips;
};

// A skeleton file read whole from disk and parsed, for owners of figures.
// Files that are too large or nested too deeply are refused before parsing
// (logged). Keep it alive while the skeleton loads from Root().
class SkeletonDocument
{
public:
    SkeletonDocument();
    ~SkeletonDocument();
    // False (logged) when the file cannot be read or parsed.
    bool LoadFile(const std::string& path);
    // The same from text in memory; `name` names it in the log.
    bool Parse(const std::string& text, const std::string& name);
    // The root element, or none.
    const rapidxml::xml_node<char>* Root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
