#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    Counted(const Counted&) { ++Alive; }
    ~Counted() { --Alive; }
};

class Host : public engine::Component {};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::Alive = 0; }
    void TearDown() override { world.CapturedLog().Clear(); }

    Journal journal;  // outlives the world: teardown ends routines that write to it
    engine::testing::World world;
    engine::GameObject& object = world.GetScene().CreateGameObject("Runner");
    Host& host = object.AddComponent<Host>();
};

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
    world.StepFor(5.0f, 0.5f);
    EXPECT_EQ(journal.size(), 1u);
}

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
    world.Step();
    EXPECT_THAT(journal, ElementsAre("parent begins", "child begins", "child ends",
                                     "parent continues", "child begins"));
    EXPECT_EQ(Counted::Alive, 2);  // the first child's frame is gone, the second lives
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
    EXPECT_EQ(Counted::Alive, 0);
    world.StepFrames(3);
    EXPECT_EQ(resumes, 0);
    EXPECT_EQ(world.Routines().StateOf(h), engine::RoutineState::Done);
    host.StopRoutine(h);  // stopping again is harmless
}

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
    EXPECT_EQ(Counted::Alive, 0);
    EXPECT_TRUE(world.CapturedLog().Contains("'Runner' is inactive", engine::LogType::Error));
}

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

// Routines that start and stop each other (and themselves) while the list is walked.
struct Crowd {
    engine::Component* Host = nullptr;
    Journal* J = nullptr;
    RoutineHandle Victim;
    RoutineHandle Self;
};

Routine StopsOthers(Crowd& c) {
    co_await engine::NextFrame{};
    c.J->push_back("killer runs");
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
        EXPECT_EQ(Counted::Alive, 1);
    }
    EXPECT_EQ(Counted::Alive, 0);
}

}  // namespace
