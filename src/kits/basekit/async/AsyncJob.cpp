/*
 * Checks a job's tasks and callback at construction, then counts answers until the callback is
 * due.
 */
#include "kits/basekit/async/AsyncJob.h"

#include <stdexcept>
#include <utility>

#include "kits/basekit/utils/Precondition.h"

namespace KOZ::Kit::BaseKit::Async {

namespace {

using Utils::Precondition;

// Runs while _tasks is initialised. _tasks is declared before _callback, so the callback is still
// intact here; swapping the two fields would check a moved-from one.
std::vector<AsyncTask> CheckedTasks(std::vector<AsyncTask> tasks,
                                    const AsyncJobCallback& callback) {
    Precondition::CheckNotNull(callback);
    if (tasks.empty())
        throw std::invalid_argument("AsyncJob : Must be at least one Task");
    for (const AsyncTask& task : tasks)
        Precondition::CheckNotNull(task);
    return tasks;
}

}  // namespace

AsyncJob::AsyncJob(AsyncTask task, AsyncJobCallback callback)
    : AsyncJob(std::vector<AsyncTask>{std::move(task)}, std::move(callback)) {}

AsyncJob::AsyncJob(std::vector<AsyncTask> tasks, AsyncJobCallback callback)
    : _tasks(CheckedTasks(std::move(tasks), callback)), _callback(std::move(callback)) {}

void AsyncJob::NotifyCallback(bool success) {
    ++_answerReceived;
    // Only the completing answer's flag is passed on: with two tasks, false then true gives
    // callback(true).
    if (_answerReceived == static_cast<int>(_tasks.size()))
        _callback(success);
}

}  // namespace KOZ::Kit::BaseKit::Async
