// A group of routines (tasks) run side by side as one job, with one callback once every task has
// answered: finished (success) or cancelled while running (failure).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Routine.h"

namespace KOZ::Kit::BaseKit::Async {

/// Makes a task's routine; called once each time its job is executed.
using AsyncTask = std::function<engine::Routine()>;
/// Receives the success flag of the answer that completed the job.
using AsyncJobCallback = std::function<void(bool success)>;

class AsyncJob {
public:
    /// A job of one task.
    AsyncJob(AsyncTask task, AsyncJobCallback callback);
    /// Empty tasks or callback fail with "Object is null"; an empty list with
    /// "AsyncJob : Must be at least one Task" (both std::invalid_argument).
    AsyncJob(std::vector<AsyncTask> tasks, AsyncJobCallback callback);
    // The executor knows a job by its identity.
    AsyncJob(const AsyncJob&) = delete;
    AsyncJob& operator=(const AsyncJob&) = delete;

    const std::vector<AsyncTask>& GetTasks() const { return _tasks; }
    /// Counts one answer; the answer that makes the count equal the number of tasks calls the
    /// callback with `success`. The count is never reset, so the callback fires at most once.
    void NotifyCallback(bool success);
    /// Answers so far.
    int AnswersReceived() const { return _answerReceived; }

private:
    const std::vector<AsyncTask> _tasks;
    const AsyncJobCallback _callback;
    int _answerReceived = 0;
};

}  // namespace KOZ::Kit::BaseKit::Async
