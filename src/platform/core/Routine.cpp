#include "platform/core/Routine.h"

#include "platform/core/RoutineScheduler.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle)
            _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle)
        _handle.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    // A nested routine hands control straight back to the one awaiting it.
    if (Handle parent = finished.promise().Parent)
        return parent;
    return std::noop_coroutine();
}

std::coroutine_handle<> NestedAwaiter::await_suspend(Routine::Handle parent) noexcept {
    Routine::Handle child = _child._handle;
    child.promise().Parent = parent;
    child.promise().Scheduler = parent.promise().Scheduler;
    parent.promise().Child = child;
    parent.promise().Wait.Kind = detail::WaitKind::Nested;
    _parent = parent;
    return child;  // the child's first step runs now
}

void NestedAwaiter::await_resume() {
    if (_parent) {
        _parent.promise().Child = {};
        _parent.promise().Wait.Kind = detail::WaitKind::None;
    }
    if (_child.Valid()) {
        if (std::exception_ptr error = _child._handle.promise().Error) {
            _child._handle.promise().Error = nullptr;
            std::rethrow_exception(error);
        }
    }
}

namespace detail {

void BeginWait(Routine::Handle routine, WaitKind kind, double seconds) noexcept {
    auto& p = routine.promise();
    p.Wait.Kind = kind;
    p.Wait.Predicate = nullptr;
    p.Wait.Test = nullptr;
    if (p.Scheduler == nullptr)
        return;
    p.Wait.Frame = p.Scheduler->Frame();
    if (kind == WaitKind::ScaledSeconds)
        p.Wait.ResumeAt = p.Scheduler->ScaledNow() + seconds;
    if (kind == WaitKind::RealSeconds)
        p.Wait.ResumeAt = p.Scheduler->RealNow() + seconds;
}

void BeginPredicateWait(Routine::Handle routine, bool (*test)(void*), void* predicate,
                        bool resumeWhen) noexcept {
    auto& p = routine.promise();
    p.Wait.Kind = WaitKind::Predicate;
    p.Wait.Test = test;
    p.Wait.Predicate = predicate;
    p.Wait.ResumeWhen = resumeWhen;
    if (p.Scheduler != nullptr)
        p.Wait.Frame = p.Scheduler->Frame();
}

void EndWait(Routine::Handle routine) noexcept {
    routine.promise().Wait.Kind = WaitKind::None;
}

}  // namespace detail

}  // namespace engine
