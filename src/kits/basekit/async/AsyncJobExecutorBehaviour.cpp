#include "kits/basekit/async/AsyncJobExecutorBehaviour.h"

#include "kits/basekit/utils/Precondition.h"

namespace KOZ::Kit::BaseKit::Async {

void AsyncJobExecutorBehaviour::Execute(const std::shared_ptr<AsyncJob>& asyncJob) {
    Utils::Precondition::CheckNotNull(asyncJob);
    if (_asyncJobLinker.contains(asyncJob))
        return;
    std::vector<std::shared_ptr<RunningJob>> runningJobs;
    runningJobs.reserve(asyncJob->GetTasks().size());
    for (const AsyncTask& task : asyncJob->GetTasks()) {
        auto runningJob = std::make_shared<RunningJob>(
            task, [asyncJob](bool success) { asyncJob->NotifyCallback(success); });
        // Entered before the start: a task that ends within its first step removes its entry
        // there, and must not be left behind as running.
        _startedRoutines.emplace(runningJob, engine::RoutineHandle{});
        const engine::RoutineHandle handle = StartRoutine(TaskRunner(runningJob));
        if (auto it = _startedRoutines.find(runningJob); it != _startedRoutines.end()) {
            it->second = handle;
        }
        runningJobs.push_back(std::move(runningJob));
    }
    _asyncJobLinker.emplace(asyncJob, std::move(runningJobs));
}

void AsyncJobExecutorBehaviour::Cancel(const std::shared_ptr<AsyncJob>& asyncJob) {
    Utils::Precondition::CheckNotNull(asyncJob);
    const auto linked = _asyncJobLinker.find(asyncJob);
    if (linked == _asyncJobLinker.end())
        return;
    // The callback may execute or cancel jobs; walk a copy of this job's list.
    const std::vector<std::shared_ptr<RunningJob>> runningJobs = linked->second;
    for (const std::shared_ptr<RunningJob>& runningJob : runningJobs) {
        const auto started = _startedRoutines.find(runningJob);
        if (started == _startedRoutines.end())
            continue;
        const engine::RoutineHandle handle = started->second;
        _startedRoutines.erase(started);
        StopRoutine(handle);
        asyncJob->NotifyCallback(false);
    }
    _asyncJobLinker.erase(asyncJob);
}

engine::Routine AsyncJobExecutorBehaviour::TaskRunner(std::shared_ptr<RunningJob> runningJob) {
    co_await runningJob->task();
    // Answered already when the job was cancelled while the task was finishing.
    if (_startedRoutines.erase(runningJob) == 0)
        co_return;
    runningJob->callback(true);
}

}  // namespace KOZ::Kit::BaseKit::Async
