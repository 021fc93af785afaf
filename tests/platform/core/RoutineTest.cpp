/*
 * Tests the coroutine scheduler: a routine belongs to a component, runs its first step inside
 * StartRoutine and is resumed by later world steps. Routine bodies write to a journal, and a
 * Counted guard held in a coroutine frame shows whether that frame has been destroyed, so a test
 * can compare output, handle state and live frames. The later tests start, stop and throw from
 * inside steps and predicates, while the scheduler is still at work on its list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "support/TestWorld.h"

using engine::Routine;
using engine::RoutineHandle;
using ::testing::ElementsAre;

namespace {

using Journal = std::vector<std::string>;

/// Counts live instances: a coroutine frame holding one shows whether the frame was destroyed.
struct Counted {
    static inline int Alive = 0;
    Counted() { ++Alive; }
    // Copies have to count as well, since each of them will run the destructor; otherwise the
    // number would drop too low.
    Counted(const Counted&) { ++Alive; }
    ~Counted() { --Alive; }
};

class Host : public engine::Component {};

class RoutineTest : public ::testing::Test {
protected:
    // The counter is shared by all tests of the binary, so each one starts it from zero.
    void SetUp() override { Counted::Alive = 0; }
    void TearDown() override { world.CapturedLog().Clear(); }

    Journal journal;  // outlives the world: teardown ends routines that write to it
    engine::testing::World world;
    // Both references point to things the scene owns, and both depend on the world above being
    // built first.
    engine::GameObject& object = world.GetScene().CreateGameObject("Runner");
    Host& host = object.AddComponent<Host>();
};

// With a count of 2, "step 0" is written at the start, "step 1" after one frame and "end" after
// two. With a count of 0 it ends without ever suspending. The journal is held by reference and
// must outlive the frame.
Routine Steps(Journal& j, int count) {
    Counted guard;
    for (int i = 0; i < count; ++i) {
        j.push_back("step " + std::to_string(i));
        co_await engine::NextFrame{};
    }
    j.push_back("end");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
    const RoutineHandle h = host.StartRoutine(Steps(journal, 2));
    EXPECT_THAT(journal, ElementsAre("step 0"));
    EXPECT_EQ(world.Routines().StateOf(h), engine::RoutineState::Waiting);
    world.Step();
    EXPECT_THAT(journal, ElementsAre("step 0", "step 1"));
    world.Step();
    EXPECT_THAT(journal, ElementsAre("step 0", "step 1", "end"));
    EXPECT_FALSE(world.Routines().IsAlive(h));
    EXPECT_EQ(Counted::Alive, 0);
}

TEST_F(RoutineTest, StartedInUpdateResumesFromTheNextFrame) {
    struct Starter : engine::Component {
        Journal* J = nullptr;
        // Runs during the world's first step, so the routine writes "step 0" in that frame and is
        // not resumed a second time within it.
        void Start() override { StartRoutine(Steps(*J, 3)); }
    };
    object.AddComponent<Starter>().J = &journal;
    world.Step();
    EXPECT_THAT(journal, ElementsAre("step 0"));
    world.Step();
    EXPECT_THAT(journal, ElementsAre("step 0", "step 1"));
}

Routine Timed(Journal& j, engine::Time& time, float seconds, bool realtime) {
    if (realtime) {
        co_await engine::WaitForSecondsRealtime{seconds};
    } else {
        co_await engine::WaitForSeconds{seconds};
    }
    j.push_back("done at frame " + std::to_string(time.frameCount()));
}

// Each step lasts 0.1 s. The realtime wait of one second is over after ten steps; at half speed a
// step adds only 0.05 s of game time, so the scaled wait needs twenty.
TEST_F(RoutineTest, WaitForSecondsFollowsScaledTimeAndRealtimeIgnoresIt) {
    world.GetTime().SetTimeScale(0.5f);
    host.StartRoutine(Timed(journal, world.GetTime(), 1.0f, false));
    host.StartRoutine(Timed(journal, world.GetTime(), 1.0f, true));
    world.StepFor(0.9f, 0.1f);
    EXPECT_TRUE(journal.empty());
    world.Step(0.1f);  // 1.0 s real
    EXPECT_THAT(journal, ElementsAre("done at frame 10"));
    world.StepFor(0.9f, 0.1f);
    EXPECT_EQ(journal.size(), 1u);
    world.Step(0.1f);  // 1.0 s of game time at half speed
    EXPECT_THAT(journal, ElementsAre("done at frame 10", "done at frame 20"));
}

TEST_F(RoutineTest, PausedGameTimeHoldsScaledWaits) {
    world.GetTime().SetTimeScale(0.0f);
    host.StartRoutine(Timed(journal, world.GetTime(), 0.0f, false));
    world.StepFor(5.0f, 0.5f);
    // A zero wait still lasts until the next frame, paused or not.
    EXPECT_THAT(journal, ElementsAre("done at frame 1"));
    host.StartRoutine(Timed(journal, world.GetTime(), 0.1f, false));
    // Ten more frames pass, but at scale 0 they add no game time, so even a wait of 0.1 s does not
    // end.
    world.StepFor(5.0f, 0.5f);
    EXPECT_EQ(journal.size(), 1u);
}

// Both branches wait for the flag to become true; WaitWhile gets the opposite predicate. The flag
// is read through a reference, so the test can change it between steps.
Routine Until(Journal& j, const bool& flag, bool until) {
    if (until) {
        co_await engine::WaitUntil{[&] { return flag; }};
    } else {
        co_await engine::WaitWhile{[&] { return !flag; }};
    }
    j.push_back(until ? "until" : "while");
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileCheckEachFrameFromTheNext) {
    bool flag = true;
    host.StartRoutine(Until(journal, flag, true));
    EXPECT_TRUE(journal.empty());  // even a true predicate waits for the next frame
    world.Step();
    EXPECT_THAT(journal, ElementsAre("until"));

    flag = false;
    journal.clear();
    host.StartRoutine(Until(journal, flag, true));
    host.StartRoutine(Until(journal, flag, false));
    world.StepFrames(3);
    EXPECT_TRUE(journal.empty());
    flag = true;
    world.Step();
    EXPECT_THAT(journal, ElementsAre("until", "while"));
}

// The counter rises only after the suspension, which tells a child that was resumed from one that
// merely began.
Routine Child(Journal& j, int& resumeCount) {
    Counted guard;
    j.push_back("child begins");
    co_await engine::NextFrame{};
    ++resumeCount;
    j.push_back("child ends");
}

Routine Parent(Journal& j, int& resumeCount) {
    Counted guard;
    j.push_back("parent begins");
    co_await Child(j, resumeCount);
    j.push_back("parent continues");
    co_await Child(j, resumeCount);
    co_await engine::NextFrame{};
    j.push_back("parent ends");
}

TEST_F(RoutineTest, NestedRoutineRunsInsideItsParent) {
    int resumes = 0;
    host.StartRoutine(Parent(journal, resumes));
    EXPECT_THAT(journal, ElementsAre("parent begins", "child begins"));
    EXPECT_EQ(Counted::Alive, 2);
    // One step finishes the first child, returns to the parent and begins the second child.
    // Awaiting a nested routine costs no frame of its own.
    world.Step();
    EXPECT_THAT(journal, ElementsAre("parent begins", "child begins", "child ends",
                                     "parent continues", "child begins"));
    EXPECT_EQ(Counted::Alive, 2);  // the first child's frame is gone, the second lives
    // The first of these steps ends the second child and brings the parent to its own one-frame
    // wait; the second step ends the parent.
    world.StepFrames(2);
    EXPECT_EQ(journal.back(), "parent ends");
    EXPECT_EQ(resumes, 2);
    EXPECT_EQ(Counted::Alive, 0);
}

TEST_F(RoutineTest, StoppingTheOuterRoutineDestroysTheNestedOne) {
    int resumes = 0;
    const RoutineHandle h = host.StartRoutine(Parent(journal, resumes));
    EXPECT_EQ(Counted::Alive, 2);
    host.StopRoutine(h);
    // Both frames are gone as soon as StopRoutine returns, without waiting for a step, because the
    // routine was suspended at the time.
    EXPECT_EQ(Counted::Alive, 0);
    world.StepFrames(3);
    EXPECT_EQ(resumes, 0);
    EXPECT_EQ(world.Routines().StateOf(h), engine::RoutineState::Done);
    host.StopRoutine(h);  // stopping again is harmless
}

// The name is taken by value so that the coroutine frame owns a copy. A reference to the caller's
// temporary would dangle from the second step on.
Routine Forever(Journal& j, std::string name) {
    Counted guard;
    for (;;) {
        j.push_back(name);
        co_await engine::NextFrame{};
    }
}

TEST_F(RoutineTest, StopAllEndsOnlyThatHostsRoutines) {
    Host& other = world.GetScene().CreateGameObject("Other").AddComponent<Host>();
    host.StartRoutine(Forever(journal, "a"));
    host.StartRoutine(Forever(journal, "b"));
    other.StartRoutine(Forever(journal, "c"));
    host.StopAllRoutines();
    EXPECT_EQ(Counted::Alive, 1);
    journal.clear();
    world.Step();
    EXPECT_THAT(journal, ElementsAre("c"));
    EXPECT_EQ(world.Routines().AliveCount(host), 0u);
}

TEST_F(RoutineTest, RoutinesEndWhenTheHostIsSwitchedOffOrDestroyed) {
    host.StartRoutine(Forever(journal, "a"));
    // Switching the object off ends its routines at once, unlike the destruction further down,
    // which waits for the step.
    object.SetActive(false);
    EXPECT_EQ(Counted::Alive, 0);
    object.SetActive(true);  // they do not come back
    world.Step();
    EXPECT_THAT(journal, ElementsAre("a"));

    host.StartRoutine(Forever(journal, "b"));
    world.GetScene().Destroy(object);
    EXPECT_EQ(Counted::Alive, 1);  // destruction waits for the end of the frame
    world.Step();
    EXPECT_EQ(Counted::Alive, 0);
    EXPECT_EQ(world.Routines().AliveCount(), 0u);
}

// Disabling the component is not the same as switching off its object: the routine goes on and
// writes a second "a".
TEST_F(RoutineTest, DisablingTheHostKeepsItsRoutines) {
    host.StartRoutine(Forever(journal, "a"));
    host.SetEnabled(false);
    world.Step();
    EXPECT_THAT(journal, ElementsAre("a", "a"));
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefusedAndLogged) {
    object.SetActive(false);
    const RoutineHandle h = host.StartRoutine(Forever(journal, "a"));
    EXPECT_FALSE(h);
    EXPECT_TRUE(journal.empty());
    // The body never began, so its guard was never built and the counter stays at zero.
    EXPECT_EQ(Counted::Alive, 0);
    EXPECT_TRUE(world.CapturedLog().Contains("'Runner' is inactive", engine::LogType::Error));
}

// With 0 frames it throws inside StartRoutine itself. The caller does not see that exception: the
// scheduler logs it and ends the routine.
Routine Fails(Journal& j, int afterFrames) {
    Counted guard;
    for (int i = 0; i < afterFrames; ++i)
        co_await engine::NextFrame{};
    j.push_back("throws");
    throw std::runtime_error("broken step");
}

Routine CatchesChild(Journal& j) {
    try {
        co_await Fails(j, 1);
    } catch (const std::runtime_error& e) {
        j.push_back(std::string("caught ") + e.what());
    }
}

TEST_F(RoutineTest, ExceptionIsLoggedWithItsHostAndEndsOnlyThatRoutine) {
    host.StartRoutine(Fails(journal, 0));  // throws inside the first step
    const RoutineHandle later = host.StartRoutine(Fails(journal, 1));
    host.StartRoutine(Forever(journal, "survivor"));
    world.Step();
    world.Step();
    // The first "throws" and the first "survivor" come from the two starts. The first step adds
    // another "throws" and "survivor", and the second step adds only "survivor".
    EXPECT_THAT(journal, ElementsAre("throws", "survivor", "throws", "survivor", "survivor"));
    EXPECT_FALSE(world.Routines().IsAlive(later));
    const auto errors = world.CapturedLog().Messages(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("'Runner'"), std::string::npos);
    EXPECT_NE(errors[0].find("Host"), std::string::npos);
    EXPECT_NE(errors[0].find("broken step"), std::string::npos);
    EXPECT_EQ(Counted::Alive, 1);  // only the survivor's frame
}

TEST_F(RoutineTest, NestedExceptionReachesTheAwaitingRoutine) {
    host.StartRoutine(CatchesChild(journal));
    world.Step();
    EXPECT_THAT(journal, ElementsAre("throws", "caught broken step"));
    // The awaiting routine caught the exception, so nothing is left for the scheduler to log.
    EXPECT_TRUE(world.CapturedLog().Messages(engine::LogType::Error).empty());
    EXPECT_EQ(Counted::Alive, 0);
}

Routine PredicateThrows() {
    co_await engine::WaitUntil{[]() -> bool { throw std::logic_error("bad predicate"); }};
}

TEST_F(RoutineTest, ThrowingPredicateEndsItsRoutine) {
    const RoutineHandle h = host.StartRoutine(PredicateThrows());
    world.Step();
    EXPECT_FALSE(world.Routines().IsAlive(h));
    EXPECT_TRUE(world.CapturedLog().Contains("bad predicate", engine::LogType::Error));
}

// Carries no guard, so these routines show up in AliveCount but not in Counted.
Routine Idle() {
    for (;;)
        co_await engine::NextFrame{};
}

/// Waits on a predicate that starts `spawn` routines each time it is asked, enough to move the
/// scheduler's storage, then gives the answer that ends the wait.
Routine WaitsOnCrowdingPredicate(engine::Component& host, Journal& j, bool until, int spawn) {
    auto crowd = [&host, until, spawn] {
        for (int i = 0; i < spawn; ++i)
            host.StartRoutine(Idle());
        return until;  // WaitUntil ends on true, WaitWhile on false
    };
    if (until) {
        co_await engine::WaitUntil{crowd};
    } else {
        co_await engine::WaitWhile{crowd};
    }
    j.push_back(until ? "until" : "while");
}

TEST_F(RoutineTest, PredicateThatStartsRoutinesEndsItsWaitSoundly) {
    for (const bool until : {true, false}) {
        SCOPED_TRACE(until ? "WaitUntil" : "WaitWhile");
        journal.clear();
        // Ends the neighbour and the 300 idle routines left by the first pass, so that the count
        // below starts from nothing again.
        world.Routines().StopEverything();
        host.StartRoutine(WaitsOnCrowdingPredicate(host, journal, until, 300));
        host.StartRoutine(Forever(journal, "neighbour"));
        // The neighbour already wrote once when it was started; clearing leaves only what the step
        // adds.
        journal.clear();
        world.Step();
        EXPECT_THAT(journal, ElementsAre(until ? "until" : "while", "neighbour"));
        // The waiter ended; the neighbour and the 300 started by the predicate remain.
        EXPECT_EQ(world.Routines().AliveCount(), 301u);
        // The waiter has ended, so its predicate is not asked again and the only new entry is the
        // neighbour's.
        world.Step();
        EXPECT_THAT(journal, ElementsAre(until ? "until" : "while", "neighbour", "neighbour"));
    }
}

/// Waits on a predicate that stops the routine it belongs to, from inside the check.
Routine StopsItselfFromItsPredicate(engine::Component& host, RoutineHandle& self, bool& checked) {
    // The handle comes in by reference because it is not known until StartRoutine has returned. By
    // the time of the step that asks the predicate, the test has filled it in.
    Counted guard;
    co_await engine::WaitUntil{[&host, &self, &checked] {
        host.StopRoutine(self);
        checked = true;  // the predicate's own frame must still be there
        return true;
    }};
    // The predicate answered true, which would normally resume the routine; having been stopped
    // during the check must outweigh that answer.
    ADD_FAILURE() << "a stopped routine resumed";
}

TEST_F(RoutineTest, PredicateThatStopsItsOwnRoutineEndsItAfterTheCheck) {
    RoutineHandle self;
    bool checked = false;
    self = host.StartRoutine(StopsItselfFromItsPredicate(host, self, checked));
    world.Step();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(world.Routines().IsAlive(self));
    EXPECT_EQ(Counted::Alive, 0);
}

/// Started from inside another routine's step; stops that outer routine, which is still running
/// underneath it.
Routine StopsTheOneBelow(engine::Component& host, RoutineHandle& below, Journal& j) {
    // The outer routine is still on the call stack, inside its own call to StartRoutine, so its
    // frame cannot be destroyed yet.
    host.StopRoutine(below);
    j.push_back("inner stopped the outer");
    co_await engine::NextFrame{};
    j.push_back("inner goes on");
}

Routine StartsAStopper(engine::Component& host, RoutineHandle& self, Journal& j) {
    Counted guard;
    co_await engine::NextFrame{};
    // The inner routine's first step runs right here and stops this one. This one still runs on to
    // its next co_await, where it ends and its frame is destroyed.
    host.StartRoutine(StopsTheOneBelow(host, self, j));
    j.push_back("outer runs to its suspension");
    co_await engine::NextFrame{};
    j.push_back("never");
}

TEST_F(RoutineTest, RoutineStoppedFromARoutineItStartedEndsAtItsSuspension) {
    RoutineHandle outer;
    outer = host.StartRoutine(StartsAStopper(host, outer, journal));
    world.Step();
    EXPECT_THAT(journal, ElementsAre("inner stopped the outer", "outer runs to its suspension"));
    EXPECT_FALSE(world.Routines().IsAlive(outer));
    EXPECT_EQ(Counted::Alive, 0);
    world.StepFrames(2);
    EXPECT_THAT(journal, ElementsAre("inner stopped the outer", "outer runs to its suspension",
                                     "inner goes on"));
}

TEST_F(RoutineTest, HandleOfAnEndedRoutineNeverReachesItsSuccessor) {
    // With no steps to take it ends inside StartRoutine, so the handle is already dead when it is
    // returned.
    const RoutineHandle ended = host.StartRoutine(Steps(journal, 0));
    EXPECT_FALSE(world.Routines().IsAlive(ended));
    // The successor may take the same slot; the old handle must not name it.
    const RoutineHandle successor = host.StartRoutine(Forever(journal, "successor"));
    EXPECT_NE(successor, ended);
    // Stopping through the old handle must do nothing, even if the successor now sits in the same
    // slot.
    host.StopRoutine(ended);
    EXPECT_TRUE(world.Routines().IsAlive(successor));
    EXPECT_EQ(world.Routines().StateOf(ended), engine::RoutineState::Done);
    journal.clear();
    world.Step();
    EXPECT_THAT(journal, ElementsAre("successor"));
}

Routine ForeignChild(Journal& j) {
    j.push_back("child before");
    // A plain awaitable from the standard library gives the scheduler no condition to wait for, so
    // the routine is simply resumed at the next step.
    co_await std::suspend_always{};
    j.push_back("child after");
}

Routine ForeignWaits(Journal& j) {
    Counted guard;
    co_await engine::NextFrame{};
    j.push_back("a");
    co_await std::suspend_always{};  // right after a one-frame wait
    j.push_back("b");
    co_await ForeignChild(j);  // inside a nested routine
    j.push_back("c");
}

TEST_F(RoutineTest, AwaitableOfItsOwnResumesAtTheNextWalkInnermostFirst) {
    const RoutineHandle h = host.StartRoutine(ForeignWaits(journal));
    world.Step();
    EXPECT_THAT(journal, ElementsAre("a"));
    // Resumes after the foreign wait, writes "b" and enters the child, all in one step. The next
    // step has to resume the child and not the parent, which continues only when the child has
    // ended.
    world.Step();
    EXPECT_THAT(journal, ElementsAre("a", "b", "child before"));
    world.Step();
    EXPECT_THAT(journal, ElementsAre("a", "b", "child before", "child after", "c"));
    EXPECT_FALSE(world.Routines().IsAlive(h));
    EXPECT_EQ(Counted::Alive, 0);
}

// Many routines of every kind of wait, started and stopped from outside and from inside each
// other's steps: after every frame exactly the live routines still have their frames.
struct Churn {
    engine::Component* Host = nullptr;
    engine::Random* Rng = nullptr;
    // May hold handles of routines that have ended, since the test drops them only after each
    // step. Stopping one of those again has to be harmless.
    std::vector<RoutineHandle> Handles;
    bool Flag = false;
    // Counts the steps in which a routine interfered with others, so that the test can show this
    // really took place.
    int Meddles = 0;
};

// Has no guard, so that Counted stays equal to the number of routines started on the host.
Routine Leafish(int frames) {
    for (int i = 0; i < frames; ++i)
        co_await engine::NextFrame{};
}

// Declared ahead because StartSome starts this routine and the routine in turn calls StartSome.
Routine ChurnRoutine(Churn& c, int kind, int frames);

void StartSome(Churn& c, int count) {
    for (int i = 0; i < count; ++i) {
        // Range leaves out its upper bound, as its use for picking an index shows. The kind is 0
        // to 4, where 4 takes the default branch, and the frames are 0 to 5.
        const int kind = c.Rng->Range(0, 5);
        c.Handles.push_back(c.Host->StartRoutine(ChurnRoutine(c, kind, c.Rng->Range(0, 6))));
    }
}

Routine ChurnRoutine(Churn& c, int kind, int frames) {
    Counted guard;  // one per started routine: nested children carry none
    switch (kind) {
        case 0:
            for (int i = 0; i < frames; ++i)
                co_await engine::NextFrame{};
            break;
        case 1:
            co_await engine::WaitForSeconds{0.02f * static_cast<float>(frames)};
            break;
        case 2:
            co_await engine::WaitUntil{[&c] { return c.Flag; }};
            break;
        case 3:
            co_await Leafish(frames);
            co_await engine::NextFrame{};
            break;
        default:  // meddles with the others while it runs
            for (int i = 0; i < frames; ++i) {
                ++c.Meddles;
                if (!c.Handles.empty()) {
                    // The pick may be an ended routine or this very one. In the latter case the
                    // loop runs on to the co_await and ends there.
                    const int pick = c.Rng->Range(0, static_cast<int>(c.Handles.size()));
                    c.Host->StopRoutine(c.Handles[static_cast<std::size_t>(pick)]);
                }
                // The new routine runs its first step at once and may itself be of this kind, so
                // starts can nest within one step.
                StartSome(c, 1);
                co_await engine::NextFrame{};
            }
            break;
    }
}

TEST_F(RoutineTest, ChurnOfStartsAndStopsLeavesFramesOnlyForLiveRoutines) {
    Churn churn{&host, &world.Rng(), {}, false, 0};
    for (int frame = 0; frame < 120; ++frame) {
        StartSome(churn, churn.Rng->Range(0, 6));
        for (int stops = churn.Rng->Range(0, 3); stops > 0 && !churn.Handles.empty(); --stops) {
            const int pick = churn.Rng->Range(0, static_cast<int>(churn.Handles.size()));
            host.StopRoutine(churn.Handles[static_cast<std::size_t>(pick)]);
        }
        // True in frames 0, 7, 14 and so on, so the routines waiting for the flag pile up in
        // between and then end together.
        churn.Flag = frame % 7 == 0;
        world.Step();
        // Ended handles are dropped before the sizes are compared. Routines started from inside a
        // step are covered too, because StartSome adds them to the same list.
        std::erase_if(churn.Handles, [&](RoutineHandle h) { return !world.Routines().IsAlive(h); });
        // Too many guards would mean that an ended routine kept its frame, too few that a live one
        // lost it.
        ASSERT_EQ(static_cast<std::size_t>(Counted::Alive), world.Routines().AliveCount())
            << "frame " << frame;
        ASSERT_EQ(churn.Handles.size(), world.Routines().AliveCount()) << "frame " << frame;
    }
    EXPECT_GT(churn.Meddles, 50);
    // Ends the remaining routines here, while the local state that they hold by reference still
    // exists.
    world.Routines().StopEverything();
    EXPECT_EQ(Counted::Alive, 0);
    EXPECT_EQ(world.Routines().AliveCount(), 0u);
}

// Routines that start and stop each other (and themselves) while the list is walked.
struct Crowd {
    engine::Component* Host = nullptr;
    Journal* J = nullptr;
    // Both handles are filled in after the routine has started. It reads them only after its first
    // wait, when they are set.
    RoutineHandle Victim;
    RoutineHandle Self;
};

Routine StopsOthers(Crowd& c) {
    co_await engine::NextFrame{};
    c.J->push_back("killer runs");
    // The victim was started later, so its turn in this walk is still to come; once stopped here
    // it must be skipped.
    c.Host->StopRoutine(c.Victim);
    c.Host->StartRoutine(Forever(*c.J, "newcomer"));  // first step now, then from next frame
    c.Host->StopRoutine(c.Self);                      // ends when it next suspends
    c.J->push_back("killer still runs until it suspends");
    co_await engine::NextFrame{};
    c.J->push_back("never");
}

TEST_F(RoutineTest, StartAndStopDuringTheWalkAreSafe) {
    Crowd crowd{&host, &journal, {}, {}};
    crowd.Self = host.StartRoutine(StopsOthers(crowd));
    crowd.Victim = host.StartRoutine(Forever(journal, "victim"));
    // Drops the entry that the victim wrote in its first step, so any "victim" found below would
    // come from the walk.
    journal.clear();
    world.Step();
    EXPECT_THAT(journal,
                ElementsAre("killer runs", "newcomer", "killer still runs until it suspends"));
    journal.clear();
    world.Step();
    EXPECT_THAT(journal, ElementsAre("newcomer"));
    EXPECT_EQ(world.Routines().AliveCount(), 1u);
    EXPECT_EQ(Counted::Alive, 1);
}

TEST_F(RoutineTest, RoutineSwitchingOffItsOwnObjectEndsAtItsNextSuspension) {
    struct Ctx {
        engine::GameObject* Object;
        Journal* J;
    };
    // The context is a parameter because parameters are copied into the coroutine frame. Captures
    // would stay in the lambda object, and the frame would depend on that object's lifetime.
    auto selfOff = [](Ctx c) -> Routine {
        Counted guard;
        c.J->push_back("before");
        c.Object->SetActive(false);
        c.J->push_back("after");
        co_await engine::NextFrame{};
        c.J->push_back("never");
    };
    host.StartRoutine(selfOff(Ctx{&object, &journal}));
    EXPECT_THAT(journal, ElementsAre("before", "after"));
    // The object was switched off during the first step, so the routine ended at its first
    // co_await and the frame was gone when StartRoutine returned.
    EXPECT_EQ(Counted::Alive, 0);
    world.Step();
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(RoutineTest, TeardownDestroysWaitingFrames) {
    {
        engine::testing::World other;
        Host& h = other.GetScene().CreateGameObject("x").AddComponent<Host>();
        h.StartRoutine(Forever(journal, "x"));
        h.StartRoutine(Timed(journal, other.GetTime(), 100.0f, false));
        // Two routines are waiting, but only Forever holds a guard.
        EXPECT_EQ(Counted::Alive, 1);
    }
    // Leaving the block destroyed the other world along with its suspended routines. Their journal
    // belongs to the fixture and is still valid at that point.
    EXPECT_EQ(Counted::Alive, 0);
}

}  // namespace
