/*
 * Exercises jobs made of several coroutine tasks, run and cancelled through an executor component
 * in a test world. Execute starts a job's tasks, stepping the world advances them, and each ended
 * or cancelled task gives the job an answer; the callback fires once all answers are in, with true
 * only if no task was cancelled. The fixture's task factories and callback write to a shared log
 * and answer lists, which the tests compare after a chosen number of frames.
 */
#include "kits/basekit/async/AsyncJob.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kits/basekit/async/AsyncJobExecutorBehaviour.h"
#include "support/TestWorld.h"

namespace {

using KOZ::Kit::BaseKit::Async::AsyncJob;
using KOZ::Kit::BaseKit::Async::AsyncJobCallback;
using KOZ::Kit::BaseKit::Async::AsyncJobExecutorBehaviour;
using KOZ::Kit::BaseKit::Async::AsyncTask;

// Counts task routines made, finished and whose frames went away (stopped ones included).
struct TaskLog {
    int made = 0;
    int finished = 0;
    int framesDestroyed = 0;
};

struct FrameGuard {
    int* destroyed;
    // Runs both when the routine reaches its end and when its suspended frame is destroyed, so a
    // stopped task is counted too.
    ~FrameGuard() { ++*destroyed; }
};

engine::Routine WaitFrames(int frames, TaskLog* log) {
    FrameGuard guard{&log->framesDestroyed};
    // With zero frames the loop never suspends, so the routine can end as soon as it is started.
    for (int i = 0; i < frames; ++i)
        co_await engine::NextFrame{};
    ++log->finished;
}

engine::Routine FailAfterAFrame() {
    // Suspending first makes the throw happen while the world steps, not inside Execute.
    co_await engine::NextFrame{};
    throw std::runtime_error("task broke");
}

struct AsyncJobTest : ::testing::Test {
    // Returns a factory: no routine exists until the job's task is called, so `made` shows how
    // often tasks were really started.
    AsyncTask Task(int frames) {
        return [this, frames] {
            ++log.made;
            return WaitFrames(frames, &log);
        };
    }
    std::shared_ptr<AsyncJob> Job(std::vector<AsyncTask> tasks) {
        // The callback captures the fixture, so the answer and the frame it came in are recorded
        // side by side.
        return std::make_shared<AsyncJob>(std::move(tasks), [this](bool ok) {
            answers.push_back(ok);
            callbackFrames.push_back(world.GetTime().frameCount());
        });
    }

    engine::testing::World world;
    // Its initialiser uses `world`, and members initialise in declaration order, so `world` must
    // stay declared above it.
    AsyncJobExecutorBehaviour& executor =
        world.GetScene().CreateGameObject("Jobs").AddComponent<AsyncJobExecutorBehaviour>();
    TaskLog log;
    std::vector<bool> answers;
    std::vector<int> callbackFrames;
};

TEST_F(AsyncJobTest, CallbackFiresOnceWithTrueAfterTheSlowestTask) {
    auto job = Job({Task(1), Task(5), Task(3)});
    executor.Execute(job);
    EXPECT_EQ(log.made, 3);
    world.StepFrames(4);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(log.finished, 2);
    // Frame 8 is well past the slowest task, so the recorded frame 5 shows the callback fired when
    // that task ended and not at some later step.
    world.StepFrames(4);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(callbackFrames, std::vector<int>{5});
    EXPECT_EQ(executor.RunningTaskCount(), 0u);
    EXPECT_TRUE(executor.IsLinked(job));  // stays linked: executing it again is ignored
    executor.Execute(job);
    world.StepFrames(6);
    EXPECT_EQ(log.made, 3);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(AsyncJobTest, ExecutingARunningJobAgainDoesNothing) {
    auto job = Job({Task(2), Task(2)});
    executor.Execute(job);
    executor.Execute(job);
    EXPECT_EQ(log.made, 2);
    EXPECT_EQ(executor.RunningTaskCount(), 2u);
    world.StepFrames(3);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(job->AnswersReceived(), 2);
}

TEST_F(AsyncJobTest, CancelAfterOneOfThreeEndedStopsTheOthersAndAnswersFalse) {
    auto job = Job({Task(1), Task(10), Task(10)});
    executor.Execute(job);
    world.StepFrames(2);
    ASSERT_EQ(log.finished, 1);
    executor.Cancel(job);
    EXPECT_EQ(answers, std::vector<bool>{false});
    // One frame went when the first task finished, two when Cancel stopped the others, and no
    // further step was needed.
    EXPECT_EQ(log.framesDestroyed, 3);  // the two stopped tasks' frames are gone at once
    EXPECT_FALSE(executor.IsLinked(job));
    world.StepFrames(12);
    EXPECT_EQ(log.finished, 1);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(AsyncJobTest, CancelOfAFinishedJobOnlyUnlinksIt) {
    auto job = Job({Task(1), Task(2)});
    executor.Execute(job);
    world.StepFrames(3);
    ASSERT_EQ(answers, std::vector<bool>{true});
    executor.Cancel(job);
    // All answers were already in, so cancelling adds no second callback.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(executor.IsLinked(job));
    executor.Cancel(job);  // unknown now: ignored
    EXPECT_EQ(job->AnswersReceived(), 2);
}

TEST_F(AsyncJobTest, CallbackFiresAtMostOnceAlsoWhenExecutedAgainAfterCancel) {
    auto job = Job({Task(3), Task(3)});
    executor.Execute(job);
    world.Step();
    executor.Cancel(job);
    ASSERT_EQ(answers, std::vector<bool>{false});
    executor.Execute(job);  // unlinked, so the tasks run again from a fresh start
    // Two routines from the first run plus two from the second.
    EXPECT_EQ(log.made, 4);
    world.StepFrames(4);
    // Only the second run's tasks finish, since the first pair was stopped after one frame. The
    // job has already called back with false, so their ending does not call it again.
    EXPECT_EQ(log.finished, 2);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(AsyncJobTest, TaskEndingInsideExecuteIsAnsweredOnce) {
    // The zero-frame task ends during Execute, leaving one answer and one running task. Cancel
    // then answers for the four-frame task alone, and that single false makes the whole result
    // false.
    auto job = Job({Task(0), Task(4)});
    executor.Execute(job);
    EXPECT_EQ(job->AnswersReceived(), 1);
    EXPECT_EQ(executor.RunningTaskCount(), 1u);
    executor.Cancel(job);
    EXPECT_EQ(job->AnswersReceived(), 2);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(AsyncJobTest, FailingTaskGivesNoAnswerUntilTheJobIsCancelled) {
    auto job = Job({AsyncTask([] { return FailAfterAFrame(); }), Task(1)});
    executor.Execute(job);
    world.StepFrames(3);
    // The one-frame task has ended, but the thrown exception is only logged and counts as no
    // answer, so the job stays open until Cancel supplies it.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(world.CapturedLog().Contains("task broke", engine::LogType::Error));
    executor.Cancel(job);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(AsyncJobTest, StoppingTheExecutorEndsItsTasks) {
    auto job = Job({Task(5)});
    executor.Execute(job);
    // Deactivating the object destroys the suspended routine at once but leaves the job unanswered
    // and linked, which is why the later Cancel can still report false.
    executor.GetGameObject().SetActive(false);
    EXPECT_EQ(log.framesDestroyed, 1);
    world.StepFrames(6);
    EXPECT_EQ(log.finished, 0);
    EXPECT_TRUE(answers.empty());
    executor.Cancel(job);  // the stopped task still answers
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(AsyncJobConstructionTest, AbsentPartsAndEmptyListsAreRefused) {
    const AsyncJobCallback callback = [](bool) {};
    const AsyncTask task = [] { return engine::Routine{}; };
    struct Case {
        std::string Name;
        std::function<void()> Make;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"no callback", [&] { AsyncJob(task, AsyncJobCallback{}); }, "Object is null"},
        {"no tasks", [&] { AsyncJob(std::vector<AsyncTask>{}, callback); },
         "AsyncJob : Must be at least one Task"},
        {"empty task", [&] { AsyncJob(AsyncTask{}, callback); }, "Object is null"},
        {"empty task in a list",
         [&] {
             // One valid task does not excuse an empty one beside it; every entry is checked.
             AsyncJob({task, AsyncTask{}}, callback);
         },
         "Object is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Make();
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Other exception types are not caught here and would fail the test, so both type and
            // text are fixed.
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
    // The single-task constructor stores its task as a list of one.
    AsyncJob one(task, callback);
    EXPECT_EQ(one.GetTasks().size(), 1u);
}

TEST(AsyncJobExecutorTest, NullJobsAreRefused) {
    engine::testing::World world;
    auto& executor =
        world.GetScene().CreateGameObject("Jobs").AddComponent<AsyncJobExecutorBehaviour>();
    EXPECT_THROW(executor.Execute(nullptr), std::invalid_argument);
    EXPECT_THROW(executor.Cancel(nullptr), std::invalid_argument);
}

}  // namespace
