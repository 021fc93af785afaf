// Runs and cancels asynchronous jobs.
#pragma once

#include <memory>

#include "kits/basekit/async/AsyncJob.h"

namespace KOZ::Kit::BaseKit::Async {

class AsyncJobExecutor {
public:
    virtual ~AsyncJobExecutor() = default;
    /// Starts every task of the job; a job already executed (and not cancelled) is ignored.
    virtual void Execute(const std::shared_ptr<AsyncJob>& asyncJob) = 0;
    /// Stops the job's running tasks, each answering false; an unknown job is ignored.
    virtual void Cancel(const std::shared_ptr<AsyncJob>& asyncJob) = 0;
};

}  // namespace KOZ::Kit::BaseKit::Async
