#pragma once
// A person for tests, walking and standing the way a character does: the
// five walk animations advance together by the distance walked (scaled by
// the walk animation rate of the direction), the walk frame of a direction
// is drawn mirrored for 5..7 at its drawing offset, and a stand takes the
// direction's variant of the stand animation. Every message it is sent is
// recorded with the person's direction and clock at that moment, then given
// to the test's handler, if any.

#include "people/PeopleParent.h"

#include "render/StreamingAnimation.h"

#include <functional>
#include <string>
#include <vector>

namespace persontest {

class TestPerson : public PeopleParent
{
public:
    explicit TestPerson(const std::string& personName = "Linda", const std::string& stand = "Linda_Ochki",
                        const std::string& walk = "Linda_Walk")
        : PeopleParent(personName, 1), walkBase(walk)
    {
        standAnimBase = stand;
        currentAnim = stand + "0";
    }

    void AcceptMessage(const Message& message) override
    {
        received.push_back(message.publisher);
        directions.push_back(direction);
        times.push_back(clock);
        if (onMessage)
            onMessage(message);
    }

    void Step(float dt)
    {
        clock += dt;
        Update(dt);
    }

    void SetMoveAnim(int dir, float advance) override
    {
        if (dir < 0)
            return;
        const int d = dir < 5 ? dir : 8 - dir;
        const float rate = d < static_cast<int>(walkAnimRates.size()) && walkAnimRates[std::size_t(d)] > 0.0f
                               ? walkAnimRates[std::size_t(d)]
                               : 1.0f;
        for (int k = 0; k < 5; ++k)
            if (Render::StreamingAnimation* animation = FindAnimation(walkBase + std::to_string(k)))
                animation->Update(advance / rate);
    }

    void DrawWalkFrame(int dir) override
    {
        drawnWalkFrames.push_back(dir);
        if (dir < 0)
            return;
        const std::string animName = walkBase + std::to_string(MirrorDirection(dir));
        if (Render::StreamingAnimation* animation = FindAnimation(animName)) {
            animation->SetMirrored(mirrored);
            animation->DrawAt(GetAnimOffset(animName, mirrored));
        }
    }

    void StartStandAnim(float) override
    {
        stayAnimSpeed = 1.0f;
        currentAnim = GetAnimName(standAnimBase, MirrorDirection(direction));
        if (Render::StreamingAnimation* animation = FindAnimation(currentAnim)) {
            animation->SetMirrored(mirrored);
            animation->SetPlayback(reversed ? Render::StreamingAnimation::PlayBackwards : 0);
            animation->Play(true);
        }
        moveKind = 0;
    }

    std::string walkBase;
    std::function<void(const Message&)> onMessage;
    std::vector<std::string> received;
    std::vector<int> directions;
    std::vector<float> times;
    std::vector<int> drawnWalkFrames;
    float clock = 0.0f;
};

} // namespace persontest
