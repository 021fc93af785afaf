#include "platform/core/Routine.h"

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
    child.promise().WaitTarget = parent.promise().WaitTarget;
    parent.promise().Child = child;
    _parent = parent;
    return child;  // the child's first step runs now
}

void NestedAwaiter::await_resume() {
    if (_parent) {
        _parent.promise().Child = {};
        // The child's frame goes with this awaiter: the chain's record must not name it.
        detail::WaitState& wait = *_parent.promise().WaitTarget;
        wait.Kind = detail::WaitKind::None;
        wait.Leaf = {};
    }
    if (_child.Valid()) {
        if (std::exception_ptr error = _child._handle.promise().Error) {
            _child._handle.promise().Error = nullptr;
            std::rethrow_exception(error);
        }
    }
}

}  // namespace engine
