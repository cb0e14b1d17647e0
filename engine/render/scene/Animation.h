// Animations of a model's nodes. An animation has a play state, a speed, a
// weight, a direction, an action at its end and a table of channels by
// node; a key-framed animation adds a duration, a tick rate and its time.
// Each model update resets the nodes to their bind pose, then every
// animation adds its weighted pose at its current time, so several
// animations can act on one model at once.
#pragma once

#include "core/Math.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SceneGraph {

class SceneNode;
class Animation;

struct AnimationStartedEventArgs
{
};

struct AnimationFinishedEventArgs
{
    int atEnd = 1;       // 1 past the end running forwards, 0 past the start running backwards
    int endAction = 0;   // handlers may change what happens next
};

struct AnimationStateChangedEventArgs
{
    int oldState = 0;
    int newState = 0;
};

struct AnimationAdvanceTimeEventArgs
{
    float step = 0.0f;
};

// Handlers called in the order added. One added while the event fires is
// called in the same firing.
template <class Args>
class Event
{
public:
    typedef std::function<void(Animation& sender, Args& args)> Handler;

    void Add(const Handler& handler) { handlers.push_back(handler); }
    void Fire(Animation& sender, Args& args)
    {
        for (size_t i = 0; i < handlers.size(); ++i) {
            // A copy, as a handler that adds handlers may move the list.
            Handler handler = handlers[i];
            handler(sender, args);
        }
    }
    size_t Count() const { return handlers.size(); }

private:
    std::vector<Handler> handlers;
};

class AnimationChannel
{
public:
    explicit AnimationChannel(const std::string& name) : name(name) {}
    virtual ~AnimationChannel();
    virtual std::shared_ptr<AnimationChannel> Clone() const = 0;
    virtual void Apply(const std::shared_ptr<SceneNode>& node, float step) = 0;

    const std::string& GetName() const { return name; }

protected:
    std::string name;
};

typedef std::shared_ptr<AnimationChannel> ChannelPtr;

class Animation
{
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2 };
    enum EndAction { EndStop = 0, EndPause = 1, EndLoop = 2, EndReverse = 3 };

    typedef std::multimap<std::weak_ptr<SceneNode>, ChannelPtr, std::owner_less<std::weak_ptr<SceneNode>>>
        ChannelTable;

    explicit Animation(const std::string& name);
    virtual ~Animation();

    // Same name, state, end action, speed, weight and direction, with clones
    // of the channels on the same nodes. Event handlers are not copied.
    virtual std::shared_ptr<Animation> Clone() const;
    virtual void Play();
    virtual void Pause();
    virtual void Stop();
    virtual void AdvanceTime(float dt);

    // A node may have several channels; each adds its pose.
    void AddChannel(const std::weak_ptr<SceneNode>& node, const ChannelPtr& channel);
    // Pairs every channel whose node lives with the node `find` gives for
    // it; channels of dead nodes, or that `find` has no node for, are dropped.
    void RebindChannels(const std::function<std::shared_ptr<SceneNode>(const std::shared_ptr<SceneNode>&)>& find);

    const std::string& GetName() const { return name; }
    const ChannelTable& GetChannels() const { return channels; }
    int GetState() const { return state; }

    Event<AnimationStartedEventArgs> started;
    Event<AnimationFinishedEventArgs> finished;
    Event<AnimationStateChangedEventArgs> stateChanged;
    Event<AnimationAdvanceTimeEventArgs> advanceTime;

    int endAction = EndLoop;
    float speed = 1.0f;
    float weight = 1.0f;
    bool reversed = false;

protected:
    void CopySettingsTo(Animation& copy) const;
    void ApplyChannels(float step);
    void ChangeState(int newState);

    std::string name;
    ChannelTable channels;
    int state = Stopped;
};

typedef std::shared_ptr<Animation> AnimationPtr;

class KeyFramedAnimation : public Animation
{
public:
    KeyFramedAnimation(const std::string& name, double duration, double ticksPerSecond);

    std::shared_ptr<Animation> Clone() const override;
    // Also rewinds the time to 0, even when already stopped.
    void Stop() override;
    // Moves the time while playing, acts at the ends, and in every state
    // adds the channels' poses at the current time.
    void AdvanceTime(float dt) override;

    // Length in seconds.
    double GetLength() const { return duration / ticksPerSecond; }

    double duration;         // ticks
    double ticksPerSecond;
    double time = 0.0;       // seconds

private:
    // Acts on the end action after the finished event.
    void PassedEnd(bool atEnd);
};

class KeyFramedAnimationChannel : public AnimationChannel
{
public:
    struct VectorKey
    {
        double time;
        float x, y, z;
    };
    struct QuaternionKey
    {
        double time;
        float x, y, z, w;
    };
    struct TransformKey
    {
        double time;
        Matrix4 matrix;
    };

    KeyFramedAnimationChannel(const std::string& nodeName, const std::weak_ptr<Animation>& animation);

    // Shares the key lists.
    ChannelPtr Clone() const override;
    // Adds the weighted difference between the pose at the animation's time
    // and the node's bind matrix to the node's local matrix.
    void Apply(const std::shared_ptr<SceneNode>& node, float unused) override;

    void SetAnimation(const std::weak_ptr<Animation>& a) { animation = a; }
    // Sorts each list by time, keys of equal time keeping their order.
    void SortKeys();

    std::vector<VectorKey>& Positions() { return *positions; }
    std::vector<QuaternionKey>& Rotations() { return *rotations; }
    std::vector<VectorKey>& Scalings() { return *scalings; }
    std::vector<TransformKey>& Transforms() { return *transforms; }

private:
    std::weak_ptr<Animation> animation;
    std::shared_ptr<std::vector<VectorKey>> positions;
    std::shared_ptr<std::vector<QuaternionKey>> rotations;
    std::shared_ptr<std::vector<VectorKey>> scalings;
    std::shared_ptr<std::vector<TransformKey>> transforms;
};

// The pair of keys around tick t in a list of n ≥ 1 keys sorted by time: i
// is the last key at or before t (0 before the first), j the next one,
// wrapping to 0 with the span measured across the end of an animation of
// the given duration. `factor` is how far t lies from key i towards key j
// (not clamped); `interpolate` is false when the span is not positive, and
// key i's value then holds.
struct KeySpan
{
    size_t i = 0, j = 0;
    double factor = 0.0;
    bool interpolate = false;
};

template <class Key>
KeySpan FindKeySpan(const std::vector<Key>& keys, double t, double duration)
{
    KeySpan span;
    const size_t n = keys.size();
    while (span.i + 1 < n && t >= keys[span.i + 1].time)
        ++span.i;
    span.j = (span.i + 1) % n;
    double width = keys[span.j].time - keys[span.i].time;
    if (width < 0.0)
        width += duration;
    if (width > 0.0) {
        span.interpolate = true;
        span.factor = (t - keys[span.i].time) / width;
    }
    return span;
}

} // namespace SceneGraph
