// The scene component that runs asynchronous jobs: each task runs as a routine on it, so the
// tasks end when the component is destroyed or its object switched off.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kits/basekit/async/AsyncJob.h"
#include "kits/basekit/async/AsyncJobExecutor.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineScheduler.h"

namespace KOZ::Kit::BaseKit::Async {

class AsyncJobExecutorBehaviour final : public engine::Component, public AsyncJobExecutor {
public:
    /// One task of an executed job and where its answer goes.
    struct RunningJob {
        RunningJob(AsyncTask task, AsyncJobCallback cb)
            : task(std::move(task)), callback(std::move(cb)) {}
        const AsyncTask task;
        const AsyncJobCallback callback;
    };

    /// Null jobs fail with "Object is null".
    void Execute(const std::shared_ptr<AsyncJob>& asyncJob) override;
    void Cancel(const std::shared_ptr<AsyncJob>& asyncJob) override;

    /// The job was executed and not cancelled since (diagnostics and tests).
    bool IsLinked(const std::shared_ptr<AsyncJob>& asyncJob) const {
        return _asyncJobLinker.contains(asyncJob);
    }
    /// Tasks started and not yet answered (diagnostics and tests).
    std::size_t RunningTaskCount() const { return _startedRoutines.size(); }

private:
    engine::Routine TaskRunner(std::shared_ptr<RunningJob> runningJob);

    std::unordered_map<std::shared_ptr<RunningJob>, engine::RoutineHandle> _startedRoutines;
    std::unordered_map<std::shared_ptr<AsyncJob>, std::vector<std::shared_ptr<RunningJob>>>
        _asyncJobLinker;
};

}  // namespace KOZ::Kit::BaseKit::Async
