#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::TweenState;

/// A scheduler and a float to tween, with counters for the callbacks of one tween.
class TweensTest : public ::testing::Test {
protected:
    engine::Object owner;  ///< owns the fields tweened here
    engine::CapturingLog log;
    engine::Tweens tweens{&log};
    float value = 0.0f;
    int starts = 0;
    int updates = 0;
    int completes = 0;

    /// A linear 0 -> 10 tween of `value` over one second with counting callbacks.
    Tween Counted(float duration = 1.0f) {
        return tweens.To(owner, value, 10.0f, duration)
            .SetEase(Ease::Linear)
            .OnStart([this] { ++starts; })
            .OnUpdate([this] { ++updates; })
            .OnComplete([this] { ++completes; });
    }

    void Steps(int count, float dt) {
        for (int i = 0; i < count; ++i)
            tweens.Update(dt);
    }
};

TEST_F(TweensTest, DefaultEaseIsOutQuadAndTheEndIsExact) {
    value = 0.1f;
    Tween t = tweens.To(owner, value, 0.3f, 1.0f);
    tweens.Update(0.5f);
    EXPECT_NEAR(value, 0.1f + 0.2f * 0.75f, 1e-6f);
    EXPECT_EQ(t.State(), TweenState::Running);
    tweens.Update(0.5f);
    EXPECT_EQ(value, 0.3f);
    EXPECT_EQ(t.State(), TweenState::Done);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweensTest, CallbacksRunInOrderStartOnceUpdateEachStepCompleteOnce) {
    std::vector<std::string> calls;
    tweens.To(owner, value, 10.0f, 1.0f)
        .OnStart([&] { calls.push_back("start " + std::to_string(value)); })
        .OnUpdate([&] { calls.push_back("update"); })
        .OnComplete([&] { calls.push_back("complete " + std::to_string(value)); });
    Steps(5, 0.25f);
    const std::vector<std::string> expected = {"start 0.000000", "update", "update",
                                               "update",         "update", "complete 10.000000"};
    EXPECT_EQ(calls, expected);
}

TEST_F(TweensTest, StartValueIsTakenWhenTheDelayEndsAndLeftoverTimeCounts) {
    Tween t = Counted().SetDelay(0.5f);
    tweens.Update(0.3f);
    EXPECT_EQ(t.State(), TweenState::Waiting);
    EXPECT_EQ(starts, 0);
    value = 4.0f;          // changed while the tween waits: this is where it starts from
    tweens.Update(0.45f);  // 0.2 s of delay left, 0.25 s of tween time
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(value, 4.0f + 6.0f * 0.25f, 1e-5f);
    tweens.Update(0.75f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweensTest, LoopsCarryTheTimePastEachEndIntoTheNextLoop) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        Ease ease;
        std::vector<float> steps;
        std::vector<float> values;  ///< value after each step
        bool done;
    };
    const Case cases[] = {
        {"restart",
         3,
         LoopType::Restart,
         Ease::Linear,
         {0.4f, 0.4f, 0.4f, 1.6f, 0.4f},
         {4.0f, 8.0f, 2.0f, 8.0f, 10.0f},
         true},
        {"yoyo", 2, LoopType::Yoyo, Ease::Linear, {0.4f, 0.8f, 0.7f}, {4.0f, 8.0f, 1.0f}, false},
        {"yoyo ends at start",
         2,
         LoopType::Yoyo,
         Ease::Linear,
         {0.4f, 0.8f, 0.9f},
         {4.0f, 8.0f, 0.0f},
         true},
        // Backward loops mirror the curve in time: OutQuad at 1 - 0.25.
        {"yoyo eased", 3, LoopType::Yoyo, Ease::OutQuad, {1.25f, 1.0f}, {9.375f, 4.375f}, false},
        {"one step over several loops", 4, LoopType::Restart, Ease::Linear, {2.5f}, {5.0f}, false},
        {"one step past every loop", 4, LoopType::Restart, Ease::Linear, {9.0f}, {10.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Tweens local;
        float v = 0.0f;
        int done = 0;
        Tween t = local.To(owner, v, 10.0f, 1.0f)
                      .SetEase(c.ease)
                      .SetLoops(c.loops, c.type)
                      .OnComplete([&] { ++done; });
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            local.Update(c.steps[i]);
            EXPECT_NEAR(v, c.values[i], 1e-4f) << "after step " << i;
        }
        EXPECT_EQ(done, c.done ? 1 : 0);
        EXPECT_EQ(t.IsActive(), !c.done);
    }
}

TEST_F(TweensTest, EndlessLoopsNeverComplete) {
    Counted().SetLoops(-1, LoopType::Yoyo);
    Steps(401, 0.25f);  // 100.25 s: loop 100 is forward again
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(updates, 401);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweensTest, KillStopsWhereItIsWithoutCallbacks) {
    Tween t = Counted();
    tweens.Update(0.3f);
    const int updatesBefore = updates;
    EXPECT_EQ(tweens.Kill(&value), 1);
    EXPECT_EQ(t.State(), TweenState::Killed);
    Steps(3, 0.5f);
    EXPECT_NEAR(value, 3.0f, 1e-5f);
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tweens.Kill(&value), 0);  // nothing left with that id
    EXPECT_EQ(tweens.Size(), 0u);       // removed after the walk
}

TEST_F(TweensTest, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    Counted();
    tweens.Update(0.3f);
    EXPECT_EQ(tweens.Kill(&value, true), 1);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
    Steps(2, 0.5f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweensTest, CompleteJumpsToTheEndAndCallsOnCompleteOnce) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float delay;
        float firstStep;
        float end;  ///< where completing leaves the value
    };
    const Case cases[] = {
        {"running", 1, LoopType::Restart, 0.0f, 0.3f, 10.0f},
        {"still in its delay: start taken now", 1, LoopType::Restart, 5.0f, 0.3f, 10.0f},
        {"never stepped", 1, LoopType::Restart, 0.0f, 0.0f, 10.0f},
        {"yoyo of two loops ends at its start", 2, LoopType::Yoyo, 0.0f, 0.3f, 2.0f},
        {"endless: the end of the current loop", -1, LoopType::Yoyo, 0.0f, 1.3f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Tweens local;
        float v = 2.0f;
        int done = 0;
        int started = 0;
        Tween t = local.To(owner, v, 10.0f, 1.0f)
                      .SetLoops(c.loops, c.type)
                      .SetDelay(c.delay)
                      .OnStart([&] { ++started; })
                      .OnComplete([&] { ++done; });
        if (c.firstStep > 0.0f)
            local.Update(c.firstStep);
        EXPECT_EQ(local.Complete(&v), 1);
        EXPECT_EQ(v, c.end);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(t.State(), TweenState::Done);
        EXPECT_EQ(local.Complete(&v), 0);
        local.Update(1.0f);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(v, c.end);
        EXPECT_LE(started, 1);
    }
}

TEST_F(TweensTest, IdDefaultsToTheTargetAndSetIdReplacesIt) {
    float other = 0.0f;
    int group = 0;
    tweens.To(owner, value, 1.0f, 1.0f);
    tweens.To(owner, other, 1.0f, 1.0f).SetId(&group);
    tweens.To(
        owner, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);  // no target, no id

    EXPECT_EQ(tweens.ActiveCount(&value), 1);
    EXPECT_EQ(tweens.Kill(&other), 0);  // its id is the group now
    EXPECT_EQ(tweens.Kill(nullptr), 0);
    EXPECT_EQ(tweens.Kill(&group), 1);
    EXPECT_EQ(tweens.Kill(&value), 1);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweensTest, CallbacksMayKillTheirOwnAndOtherTweens) {
    float second = 0.0f;
    int secondUpdates = 0;
    int group = 0;
    tweens.To(owner, value, 10.0f, 1.0f).SetId(&group).OnUpdate([&] {
        if (value > 2.0f)
            tweens.Kill(&group);  // itself and the one behind it, mid-walk
    });
    tweens.To(owner, second, 10.0f, 1.0f).SetId(&group).OnUpdate([&] { ++secondUpdates; });
    tweens.Update(0.1f);
    EXPECT_EQ(secondUpdates, 1);
    tweens.Update(0.2f);  // first passes 2 and kills both before the second steps
    EXPECT_EQ(secondUpdates, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_EQ(tweens.Size(), 0u);
}

TEST_F(TweensTest, KillingItselfInOnUpdateOfTheLastStepSkipsCompletion) {
    Tween t;
    t = Counted().OnUpdate([&] { t.Kill(); });
    tweens.Update(2.0f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(t.State(), TweenState::Killed);
}

TEST_F(TweensTest, TweensMadeInCallbacksStartNextFrameAndSurviveListGrowth) {
    // Each update makes many tweens, so the list reallocates while the callback runs.
    std::vector<std::unique_ptr<float>> fields;
    tweens.To(owner, value, 10.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        for (int i = 0; i < 200; ++i) {
            fields.push_back(std::make_unique<float>(0.0f));
            tweens.To(owner, *fields.back(), 1.0f, 0.5f).SetEase(Ease::Linear);
        }
    });
    tweens.Update(0.25f);
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(*fields.front(), 0.0f);  // not stepped in the frame it was made
    tweens.Update(0.25f);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(*fields.front(), 0.5f);
    EXPECT_EQ(*fields.back(), 0.0f);
    EXPECT_EQ(tweens.ActiveCount(), 401);
}

TEST_F(TweensTest, ChainedCompletionIsNotCompletedByTheSameCall) {
    // Each completion starts the next leg with the same id, as walk cycles do.
    int group = 0;
    int legs = 0;
    std::function<void()> next = [&] {
        ++legs;
        tweens.To(owner, value, static_cast<float>(legs) * 10.0f, 1.0f)
            .SetId(&group)
            .OnComplete(next);
    };
    next();
    EXPECT_EQ(tweens.Complete(&group), 1);
    EXPECT_EQ(legs, 2);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(tweens.ActiveCount(&group), 1);
}

TEST_F(TweensTest, NewerTweensOfOneFieldWriteLastAfterRemovalsAndSlotReuse) {
    float field = 0.0f;
    tweens.To(owner, field, 100.0f, 1.0f).SetId(&value);           // killed before it runs
    tweens.To(owner, field, 100.0f, 1.0f).SetEase(Ease::Linear);   // older
    tweens.To(owner, field, -100.0f, 1.0f).SetEase(Ease::Linear);  // newer: writes after the older
    tweens.Kill(&value);
    tweens.Update(0.1f);  // older at 10; newer starts there: 10 - 110 * 0.1
    EXPECT_NEAR(field, -1.0f, 1e-4f);
    tweens.Update(0.1f);  // the removal in front of them keeps their order
    EXPECT_NEAR(field, 10.0f - 110.0f * 0.2f, 1e-4f);
    // The newest takes the freed slot but still runs last, from the value the others left.
    tweens.To(owner, field, 0.0f, 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.5f);  // older 70, newer 10 - 110 * 0.7 = -67, newest halfway to 0
    EXPECT_NEAR(field, -33.5f, 1e-3f);
}

TEST_F(TweensTest, ACallbackMayReplaceItselfWhileItRuns) {
    std::vector<std::string> seen;
    Tween t;
    const std::string first = "first callback with a capture too long for small storage";
    t = tweens.To(owner, value, 10.0f, 1.0f).OnUpdate([&seen, &t, first] {
        t.OnUpdate([&seen] { seen.push_back("second"); });
        seen.push_back(first);  // its own capture is still alive after the replacement
    });
    tweens.Update(0.1f);
    tweens.Update(0.1f);
    const std::vector<std::string> expected = {first, "second"};
    EXPECT_EQ(seen, expected);
}

TEST_F(TweensTest, ZeroDurationEndsOnTheFirstStepAndEndlessOnesDoNotHang) {
    Tween once = Counted(0.0f);
    float spin = 0.0f;
    Tween endless = tweens.To(owner, spin, 1.0f, 0.0f).SetLoops(-1);
    tweens.Update(0.016f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(once.IsActive());
    EXPECT_TRUE(endless.IsActive());
}

TEST_F(TweensTest, UnscaledTweensUseRealTime) {
    float real = 0.0f;
    tweens.To(owner, value, 10.0f, 1.0f).SetEase(Ease::Linear);
    tweens.To(owner, real, 10.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    tweens.Update(0.0f, 0.5f);  // game time paused
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(real, 5.0f);
}

/// An object that owns a field and a value reached through accessors. `Release` ends its life
/// as every reference sees it while its memory stays, so that a late write can be seen.
struct Owner : engine::Object {
    float Field = 0.0f;
    float Mirror = 0.0f;
    void Release() { ReleaseId(); }
};

TEST_F(TweensTest, TweensOfADestroyedOwnerEndWithoutWritingOrCallingBack) {
    enum class Gone { BeforeTheFirstStep, BetweenSteps, InAnEarlierCallbackOfTheWalk, Deleted };
    struct Case {
        const char* name;
        Gone gone;
        int starts;   ///< OnStart calls of the accessor tween before its owner went
        int updates;  ///< and OnUpdate calls
    };
    const Case cases[] = {
        {"released before the first step", Gone::BeforeTheFirstStep, 0, 0},
        {"released between steps", Gone::BetweenSteps, 1, 1},
        {"released by an earlier tween's callback in the walk", Gone::InAnEarlierCallbackOfTheWalk,
         1, 1},
        {"deleted between steps (memory gone: a write is a use after free)", Gone::Deleted, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::CapturingLog localLog;
        engine::Tweens local{&localLog};
        auto victim = std::make_unique<Owner>();
        Owner* const v = victim.get();
        int starts = 0;
        int updates = 0;
        int completes = 0;
        // Made first, so it runs first in every walk: ends the owner's life on its second step.
        float clock = 0.0f;
        int clockSteps = 0;
        if (c.gone == Gone::InAnEarlierCallbackOfTheWalk) {
            local.To(owner, clock, 1.0f, 10.0f).OnUpdate([&] {
                if (++clockSteps == 2)
                    v->Release();
            });
        }
        // No callback on update: the field tween takes the fast run.
        Tween field = local.To(*v, v->Field, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            ++completes;
        });
        Tween access =
            local
                .To(
                    *v, [v] { return v->Mirror; }, [v](float x) { v->Mirror = x; }, 10.0f, 1.0f)
                .SetEase(Ease::Linear)
                .OnStart([&] { ++starts; })
                .OnUpdate([&] { ++updates; })
                .OnComplete([&] { ++completes; });
        if (c.gone == Gone::BeforeTheFirstStep)
            v->Release();
        local.Update(0.25f);
        if (c.gone == Gone::BetweenSteps)
            v->Release();
        if (c.gone == Gone::Deleted)
            victim.reset();
        const float fieldBefore = c.gone == Gone::Deleted ? 0.0f : v->Field;
        const float mirrorBefore = c.gone == Gone::Deleted ? 0.0f : v->Mirror;
        local.Update(0.25f);
        local.Update(1.0f);  // past the end: a live tween would complete here

        if (c.gone != Gone::Deleted) {
            EXPECT_EQ(v->Field, fieldBefore);
            EXPECT_EQ(v->Mirror, mirrorBefore);
        }
        EXPECT_EQ(field.State(), TweenState::Killed);
        EXPECT_EQ(access.State(), TweenState::Killed);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(completes, 0);
        EXPECT_EQ(local.Complete(v), 0);
        EXPECT_TRUE(localLog.Entries().empty());
    }
}

TEST_F(TweensTest, RestartPlaysAgainFromTheValueNowInPlaceAndKeepsItsSettings) {
    Tween t = Counted(1.0f).SetDelay(0.5f);
    Steps(3, 0.5f);  // delay, then 1 s of tween time
    ASSERT_EQ(value, 10.0f);
    ASSERT_EQ(completes, 1);
    EXPECT_FALSE(t.Restart());  // ended: a new tween is needed
    value = 0.0f;
    t = Counted(1.0f).SetDelay(0.5f);
    tweens.Update(0.75f);  // 0.25 s in
    ASSERT_NEAR(value, 2.5f, 1e-5f);
    const engine::TweenHandle handle = t.Handle();

    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(t.Restart());
        EXPECT_EQ(t.State(), TweenState::Created);
        tweens.Update(0.75f);  // the delay counts again; the start is the value left behind
    }
    EXPECT_NEAR(value, 10.0f - 7.5f * std::pow(0.75f, 50.0f), 1e-4f);
    EXPECT_EQ(t.Handle(), handle);  // the same entry, not one per restart
    EXPECT_EQ(tweens.Size(), 1u);
    EXPECT_EQ(starts, 2 + 50);
    EXPECT_EQ(completes, 1);
    tweens.Update(1.0f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 2);
}

TEST_F(TweensTest, ARestartDuringAWalkFirstStepsInTheNextWalk) {
    // The restarted tween comes after the restarting one, so the walk has yet to reach it.
    float follower = 0.0f;
    Tween second;
    tweens.To(owner, value, 10.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        if (value > 2.0f && value < 3.0f) {
            EXPECT_TRUE(second.Restart());
        }
    });
    second = tweens.To(owner, follower, 10.0f, 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.125f);
    ASSERT_NEAR(follower, 1.25f, 1e-5f);
    tweens.Update(0.125f);  // restarted at 2.5 by the first one's update
    EXPECT_NEAR(follower, 1.25f, 1e-5f);
    EXPECT_EQ(second.State(), TweenState::Created);
    tweens.Update(0.125f);  // starts again from where it was left
    EXPECT_NEAR(follower, 1.25f + 8.75f * 0.125f, 1e-5f);
}

TEST_F(TweensTest, AThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
    const auto boom = [] { throw std::runtime_error("boom"); };
    struct Case {
        const char* hook;
        std::function<Tween(engine::Tweens&, engine::Object&, float&)> make;
        TweenState end;  ///< a completion that throws has completed all the same
    };
    const Case cases[] = {
        {"OnStart",
         [&](engine::Tweens& t, engine::Object& o, float& v) {
             return t.To(o, v, 10.0f, 1.0f).OnStart(boom);
         },
         TweenState::Killed},
        {"OnUpdate",
         [&](engine::Tweens& t, engine::Object& o, float& v) {
             return t.To(o, v, 10.0f, 1.0f).OnUpdate(boom);
         },
         TweenState::Killed},
        {"OnComplete",
         [&](engine::Tweens& t, engine::Object& o, float& v) {
             return t.To(o, v, 10.0f, 0.25f).OnComplete(boom);
         },
         TweenState::Done},
        {"getter",
         [](engine::Tweens& t, engine::Object& o, float&) {
             return t.To(
                 o, []() -> float { throw std::runtime_error("boom"); }, [](float) {}, 10.0f, 1.0f);
         },
         TweenState::Killed},
        {"setter",
         [](engine::Tweens& t, engine::Object& o, float&) {
             return t.To(
                 o, [] { return 0.0f; }, [](float) { throw std::runtime_error("boom"); }, 10.0f,
                 1.0f);
         },
         TweenState::Killed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        engine::CapturingLog localLog;
        engine::Tweens local{&localLog};
        float field = 0.0f;
        float other = 0.0f;
        Tween bad = c.make(local, owner, field);
        Tween good = local.To(owner, other, 10.0f, 1.0f).SetEase(Ease::Linear);
        local.Update(0.5f);
        EXPECT_EQ(bad.State(), c.end);
        // One policy for user code: the line names the tween's owner and the hook.
        EXPECT_TRUE(localLog.Contains(
            std::string("Exception in tween of engine::Object.") + c.hook + ": boom",
            engine::LogType::Error));
        EXPECT_EQ(other, 5.0f);
        EXPECT_TRUE(good.IsActive());
        local.Update(0.5f);
        EXPECT_EQ(other, 10.0f);
        EXPECT_EQ(local.ActiveCount(), 0);
    }
}

TEST_F(TweensTest, GetterIsReadOnceAtStartAndSetterReceivesEveryValue) {
    int reads = 0;
    std::vector<float> written;
    tweens
        .To(
            owner,
            [&] {
                ++reads;
                return 2.0f;
            },
            [&](float v) { written.push_back(v); }, 4.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);
    Steps(4, 0.5f);
    EXPECT_EQ(reads, 1);
    const std::vector<float> expected = {2.0f, 3.0f, 4.0f};
    EXPECT_EQ(written, expected);
    EXPECT_THROW(tweens.To(
                     owner, nullptr, [](float) {}, 1.0f, 1.0f),
                 std::invalid_argument);
}

TEST_F(TweensTest, StaleHandlesIgnoreSettingsAndKeepTheirFinalState) {
    Tween first = Counted(0.5f);
    tweens.Update(1.0f);
    EXPECT_EQ(first.State(), TweenState::Done);
    float reuse = 0.0f;
    Tween second = tweens.To(owner, reuse, 1.0f, 1.0f);  // takes the freed slot
    first.SetDelay(9.0f).SetEase(Ease::InExpo).Kill();
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(Tween().State(), TweenState::Killed);
}

TEST_F(TweensTest, UpdateFromInsideACallbackIsRefused) {
    Counted().OnUpdate([&] { tweens.Update(0.1f); });
    tweens.Update(0.1f);
    EXPECT_TRUE(log.Contains("inside a tween callback", engine::LogType::Error));
}

}  // namespace

// A callback's capture is destroyed while the sweep releases the tween's slot; whatever its
// destructor asks of the tween must be answered from the final state, not from a swept entry.
TEST_F(TweensTest, ATweenAskedFromItsCallbacksDestructionReadsItsFinalState) {
    struct AsksOnDestruction {
        AsksOnDestruction(const Tween& asked, std::vector<TweenState>& seen)
            : Asked(asked), Seen(seen) {}
        ~AsksOnDestruction() {
            Seen.push_back(Asked.State());
            Seen.push_back(Asked.IsActive() ? TweenState::Running : TweenState::Done);
        }
        const Tween& Asked;
        std::vector<TweenState>& Seen;
    };
    std::vector<TweenState> seen;
    Tween t;
    auto capture = std::make_shared<AsksOnDestruction>(t, seen);
    t = tweens.To(owner, value, 1.0f, 0.1f).OnComplete([capture] {});
    capture.reset();
    tweens.Update(0.2f);
    EXPECT_EQ(seen, (std::vector<TweenState>{TweenState::Done, TweenState::Done}));
    EXPECT_EQ(t.State(), TweenState::Done);
}
