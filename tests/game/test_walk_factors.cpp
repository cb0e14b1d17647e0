// The dog's and the turkey's walk step: the step is divided by the speed
// factor at the direction's index in the settings' list, however long the
// list is; only a missing or unusable entry reads 1.0, reported once.
#include "fauna/Dog.h"
#include "fauna/Induk.h"
#include "BlankFrames.h"

#include "GameTestSupport.h"
#include "../core/FilesTestUtil.h"

#include "render/StreamingAnimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a table of cases, each with a fresh dog or turkey, five looping animations and its own log.
// One SetMoveAnim call advances the animations, so the frame they reach reveals which factor
// divided the step. A second, tiny step then shows whether an unusable factor is reported again.
TEST(WalkFactors, TheStepIsDividedByTheFactorAtTheIndex)
{
    // moveKind 2 is a walk and 3 a run; the frame follows from 1.35 / factor / 0.1, cut to a whole
    // number.
    struct Case {
        const char* what;
        bool dog;
        std::vector<float> walk, run;
        int moveKind, direction;
        int frame;          // after a step of 1.35 s over frames of 0.1 s
        const char* report; // reported once when the factor is not usable
    };
    // Index 1 of {2, 3, 4, 5} gives 1.35 / 3 = 0.45 s, frame 4; direction 7 shares that index. An
    // unusable entry leaves 1.35 s undivided, frame 13.
    const Case cases[] = {
        {"dog, four walk factors, index 1", true, {2, 3, 4, 5}, {}, 2, 1, 4, nullptr},
        {"dog, four walk factors, mirrored index 1", true, {2, 3, 4, 5}, {}, 2, 7, 4, nullptr},
        {"dog, one run factor", true, {}, {2.5f}, 3, 0, 5, nullptr},
        {"dog, five walk factors", true, {5, 4, 3, 3, 2}, {}, 2, 4, 6, nullptr},
        {"dog, a missing walk factor", true, {2, 3, 4, 5}, {}, 2, 4, 13, "No usable walk speed factor 4"},
        {"dog, a zero run factor", true, {}, {2, 0}, 3, 1, 13, "No usable run speed factor 1"},
        {"turkey, four walk factors, index 1", false, {2, 3, 4, 5}, {}, 2, 1, 4, nullptr},
        {"turkey, two walk factors, mirrored index 1", false, {2, 3}, {}, 2, 7, 4, nullptr},
        {"turkey, a run steps by the walk factors", false, {2}, {}, 3, 0, 6, nullptr},
        {"turkey, a missing walk factor", false, {2, 3}, {}, 2, 3, 13, "No usable walk speed factor 3"},
        {"turkey, no walk factors", false, {}, {}, 2, 0, 13, "No usable walk speed factor 0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Captured anew for each case, or the report of an earlier one would fail a case that
        // expects none.
        filestest::LogCapture log;
        gametest::ErrorBoxCapture boxes;
        std::unique_ptr<PeopleParent> person;
        if (k.dog)
            person.reset(new Dog());
        else
            person.reset(new Induk());
        const std::string base = std::string(k.dog ? "Dog_" : "Induk_") + (k.moveKind == 3 ? "Run" : "Walk");
        std::vector<Render::StreamingAnimation*> walks;
        // All five directions are registered and checked, since the step must reach each of them
        // and not just the one being shown.
        for (int d = 0; d < 5; ++d) {
            auto animation =
                std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(48));
            animation->SetFrameTime(0.1f);
            animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
            animation->Play(true);
            animation->Update(0.0f);
            person->walkAnimations[base + std::to_string(d)] = animation;
            // A plain pointer is enough here: the person's map shares ownership and outlives the
            // checks.
            walks.push_back(animation.get());
        }
        person->walkAnimRates = k.walk;
        person->runAnimRates = k.run;
        person->moveKind = k.moveKind;
        person->SetMoveAnim(k.direction, 1.35f);
        for (Render::StreamingAnimation* walk : walks)
            EXPECT_EQ(walk->GetCurrentFrame() - walk->GetFirstFrame(), k.frame);

        // A second step reports nothing new.
        person->SetMoveAnim(k.direction, 0.01f);
        // Read only after both steps, so that a repeated report would be in the text.
        const std::string text = log.Text();
        if (k.report) {
            const std::size_t at = text.find(k.report);
            EXPECT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find(k.report, at + 1), std::string::npos) << text;
        } else {
            // These words are common to the walk and the run report, so neither may appear.
            EXPECT_EQ(text.find("speed factor"), std::string::npos) << text;
        }
    }
}

} // namespace
