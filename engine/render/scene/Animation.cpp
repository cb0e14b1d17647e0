/*
 * Plays animations on scene nodes. An Animation keeps a table from weakly held nodes to channels,
 * and AdvanceTime runs the live ones. A KeyFramedAnimation also keeps a clock; its channels reach
 * that clock through a weak pointer to their owner, look up the keys around the time and add the
 * weighted pose to the node's local matrix. State changes and passing an end are announced through
 * events.
 */
#include "render/scene/Animation.h"

#include "render/scene/SceneNode.h"

#include <algorithm>
#include <cmath>

namespace SceneGraph {

AnimationChannel::~AnimationChannel() = default;

// ---- animation -------------------------------------------------------------------

Animation::Animation(const std::string& name_) : name(name_) {}

Animation::~Animation() = default;

// Channels are cloned but stay under the same nodes, so a copy drives the original's nodes until
// RebindChannels is called. The state is copied without firing events.
void Animation::CopySettingsTo(Animation& copy) const
{
    copy.state = state;
    copy.endAction = endAction;
    copy.speed = speed;
    copy.weight = weight;
    copy.reversed = reversed;
    for (const auto& item : channels)
        copy.channels.emplace(item.first, item.second->Clone());
}

std::shared_ptr<Animation> Animation::Clone() const
{
    auto copy = std::make_shared<Animation>(name);
    CopySettingsTo(*copy);
    return copy;
}

// Only announces the change. Callers assign state afterwards, so listeners still see the old state
// on the animation, and a state they set themselves is overwritten.
void Animation::ChangeState(int newState)
{
    AnimationStateChangedEventArgs args;
    args.oldState = state;
    args.newState = newState;
    stateChanged.Fire(*this, args);
}

void Animation::Play()
{
    if (state == Playing)
        return;
    ChangeState(Playing);
    // Still the old state here: started fires when playing begins from Stopped, not when it
    // resumes from Paused.
    if (state == Stopped) {
        AnimationStartedEventArgs args;
        started.Fire(*this, args);
    }
    state = Playing;
}

void Animation::Pause()
{
    if (state != Playing)
        return;
    ChangeState(Paused);
    state = Paused;
}

void Animation::Stop()
{
    if (state == Stopped)
        return;
    ChangeState(Stopped);
    state = Stopped;
}

void Animation::ApplyChannels(float step)
{
    // Nodes are not kept alive by the table; channels whose node is gone are skipped.
    for (const auto& item : channels)
        if (std::shared_ptr<SceneNode> node = item.first.lock())
            item.second->Apply(node, step);
}

void Animation::AdvanceTime(float dt)
{
    if (state != Playing)
        return;
    const float step = dt * speed;
    ApplyChannels(step);
    AnimationAdvanceTimeEventArgs args;
    args.step = step;
    advanceTime.Fire(*this, args);
}

void Animation::AddChannel(const std::weak_ptr<SceneNode>& node, const ChannelPtr& channel)
{
    // ApplyChannels calls through the pointer without a check, so null must not enter the table.
    if (channel)
        channels.emplace(node, channel);
}

// Moves each channel to the node that find returns for its present one. Channels whose node is
// gone or has no counterpart are dropped; the channel objects themselves are kept, not cloned.
void Animation::RebindChannels(
    const std::function<std::shared_ptr<SceneNode>(const std::shared_ptr<SceneNode>&)>& find)
{
    ChannelTable rebound;
    for (const auto& item : channels) {
        std::shared_ptr<SceneNode> node = item.first.lock();
        if (!node)
            continue;
        if (std::shared_ptr<SceneNode> found = find(node))
            rebound.emplace(found, item.second);
    }
    channels.swap(rebound);
}

// ---- key-framed animation ------------------------------------------------------------

KeyFramedAnimation::KeyFramedAnimation(const std::string& name_, double duration_, double ticksPerSecond_)
    : Animation(name_), duration(duration_), ticksPerSecond(ticksPerSecond_)
{
}

std::shared_ptr<Animation> KeyFramedAnimation::Clone() const
{
    auto copy = std::make_shared<KeyFramedAnimation>(name, duration, ticksPerSecond);
    CopySettingsTo(*copy);
    copy->time = time;
    // Cloned channels must be pointed at the copy, or they would go on reading the original's
    // clock.
    for (auto& item : copy->channels)
        if (auto keyed = std::dynamic_pointer_cast<KeyFramedAnimationChannel>(item.second))
            keyed->SetAnimation(copy);
    return copy;
}

void KeyFramedAnimation::Stop()
{
    Animation::Stop();
    time = 0.0;
}

// Fires finished, then applies the end action held in args. atEnd is true when time ran past the
// length, false when a reversed run fell below zero.
void KeyFramedAnimation::PassedEnd(bool atEnd)
{
    AnimationFinishedEventArgs args;
    args.atEnd = atEnd ? 1 : 0;
    args.endAction = endAction;
    finished.Fire(*this, args);

    const double length = GetLength();
    switch (args.endAction) {
    case EndStop:
        Stop();
        break;
    case EndPause:
        Pause();
        break;
    case EndLoop:
        // An animation without a positive length has nowhere to wrap to.
        if (!(length > 0.0) || !std::isfinite(time)) {
            time = 0.0;
            break;
        }
        // Far past the end (a huge step), jump close before counting down.
        if (std::fabs(time) / length > 1e6)
            time = std::fmod(time, length);
        // Subtracting whole lengths keeps the overshoot: with length 2, time 5.5 goes to 3.5 and
        // then 1.5. A reversed run at -0.5 becomes 1.5.
        if (atEnd) {
            while (!reversed && time > length)
                time -= length;
        } else {
            while (reversed && time < 0.0)
                time += length;
        }
        break;
    case EndReverse:
        // Time stays slightly out of range. The end just passed is not tested in the new
        // direction, so the next steps walk back into the range.
        reversed = !reversed;
        break;
    default:
        break;
    }
}

// Unlike the base version, this fires advanceTime before the channels run and applies them even
// when paused or stopped, so the pose is held. The clock is wrapped or rewound first, so the pose
// uses the corrected time.
void KeyFramedAnimation::AdvanceTime(float dt)
{
    if (state == Playing) {
        const float step = dt * speed;
        AnimationAdvanceTimeEventArgs args;
        args.step = step;
        advanceTime.Fire(*this, args);

        const double length = GetLength();
        time = reversed ? time - step : time + step;
        if (!reversed && time > length)
            PassedEnd(true);
        else if (reversed && time < 0.0)
            PassedEnd(false);
    }
    ApplyChannels(dt);
}

// ---- key-framed channel ------------------------------------------------------------------

KeyFramedAnimationChannel::KeyFramedAnimationChannel(const std::string& nodeName,
                                                     const std::weak_ptr<Animation>& animation_)
    : AnimationChannel(nodeName),
      animation(animation_),
      positions(std::make_shared<std::vector<VectorKey>>()),
      rotations(std::make_shared<std::vector<QuaternionKey>>()),
      scalings(std::make_shared<std::vector<VectorKey>>()),
      transforms(std::make_shared<std::vector<TransformKey>>())
{
}

ChannelPtr KeyFramedAnimationChannel::Clone() const
{
    return std::make_shared<KeyFramedAnimationChannel>(*this);
}

namespace {

template <class Key>
void SortByTime(std::vector<Key>& keys)
{
    // A stable sort, so keys with equal times keep their order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

Vector3 LerpKeys(const KeyFramedAnimationChannel::VectorKey& a, const KeyFramedAnimationChannel::VectorKey& b,
                 const KeySpan& span)
{
    const Vector3 from(a.x, a.y, a.z);
    if (!span.interpolate)
        return from;
    return Lerp(from, Vector3(b.x, b.y, b.z), float(span.factor));
}

} // namespace

void KeyFramedAnimationChannel::SortKeys()
{
    SortByTime(*positions);
    SortByTime(*rotations);
    SortByTime(*scalings);
    SortByTime(*transforms);
}

// The step is ignored, as the pose depends only on the owner's clock. Nothing happens when the
// owner is gone or is not key-framed.
void KeyFramedAnimationChannel::Apply(const std::shared_ptr<SceneNode>& node, float)
{
    std::shared_ptr<Animation> owner = animation.lock();
    const KeyFramedAnimation* keyed = dynamic_cast<const KeyFramedAnimation*>(owner.get());
    if (!keyed || !node)
        return;
    // Key times are in ticks: 2 seconds at 25 ticks per second look up tick 50.
    const double t = keyed->time * keyed->ticksPerSecond;

    Matrix4 pose;
    // Whole-matrix keys take precedence; the separate lists are then not consulted.
    if (!transforms->empty()) {
        const KeySpan span = FindKeySpan(*transforms, t, keyed->duration);
        const Matrix4& from = (*transforms)[span.i].matrix;
        pose = span.interpolate ? Matrix4::Lerp(from, (*transforms)[span.j].matrix, float(span.factor)) : from;
    } else {
        // A part without keys keeps the node's own value.
        Vector3 translation = node->translation;
        Quaternion rotation = node->rotation;
        Vector3 scale = node->scale;
        if (!positions->empty()) {
            const KeySpan span = FindKeySpan(*positions, t, keyed->duration);
            translation = LerpKeys((*positions)[span.i], (*positions)[span.j], span);
        }
        if (!rotations->empty()) {
            const KeySpan span = FindKeySpan(*rotations, t, keyed->duration);
            const QuaternionKey& a = (*rotations)[span.i];
            const QuaternionKey& b = (*rotations)[span.j];
            rotation = Quaternion(a.x, a.y, a.z, a.w);
            if (span.interpolate)
                rotation = Quaternion::Slerp(rotation, Quaternion(b.x, b.y, b.z, b.w), float(span.factor));
        }
        if (!scalings->empty()) {
            const KeySpan span = FindKeySpan(*scalings, t, keyed->duration);
            scale = LerpKeys((*scalings)[span.i], (*scalings)[span.j], span);
        }
        pose = Matrix4::FromScaleRotationTranslation(rotation, scale, translation);
    }
    // Adds only the weighted difference from the bind pose, so animations blend in any order.
    // Starting from the bind matrix, poses A and B at weight 0.5 each give 0.5A + 0.5B. The sum
    // builds up, so the local matrix has to be reset between frames.
    node->localMatrix += (pose - node->bindMatrix) * keyed->weight;
}

} // namespace SceneGraph
