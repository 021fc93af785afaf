// Routines: C++20 coroutines that the scheduler resumes once per frame (stage 5) or when their
// wait is due. A routine suspends only on the awaitables below; resuming never allocates, and a
// routine's frame comes from a pool of reused blocks, so starting one does not either once the
// pool has grown.
//
//   engine::Routine Blink(Light& light) {
//       for (;;) { light.Toggle(); co_await engine::NextFrame{}; }
//   }
//   host.StartRoutine(Blink(light));
//
// Every wait lasts at least until the next frame, so a loop of waits can never spin in one frame.
// An awaitable of a routine's own must leave the resuming to the scheduler (it is resumed at the
// next walk): a coroutine handle resumed from elsewhere bypasses the waits' bookkeeping.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class NestedAwaiter;

namespace detail {

/// What a suspended routine waits for.
enum class WaitKind : std::uint8_t {
    NextFrame,      ///< resumed at the next walk
    Other,          ///< not waiting yet, or on an awaitable of its own: resumed at the next walk
    ScaledSeconds,  ///< until `Seconds` (a clock value once armed) of game time
    RealSeconds,    ///< until `Seconds` of real time
    Predicate,      ///< until `Test(Predicate) == ResumeWhen`
    Ended,          ///< returned or failed
    Dead            ///< a removed place in the scheduler's lists
};

/// The record of one started routine, kept in the promise of its outermost routine so it lives
/// exactly as long as the routine's frames and never moves. The awaiters write the wait into it
/// with a few inlined stores; the scheduler's walk reads only these records. One record serves a
/// whole chain of nested routines.
struct WaitState {
    WaitKind Kind = WaitKind::Other;
    bool ResumeWhen = true;  ///< predicate value that ends the wait (WaitUntil: true)
    bool Stop = false;       ///< stopped while it ran: ends as soon as it suspends
    bool InLive = false;     ///< which of the scheduler's lists holds it (else the started one)
    std::uint32_t Slot = 0;  ///< handle slot in the scheduler
    std::uint32_t Pos = 0;   ///< place in that list
    double Seconds = 0.0;    ///< length of a timed wait, then the clock value when it is due
    bool (*Test)(void*) = nullptr;  ///< calls the predicate stored in the awaiter
    void* Predicate = nullptr;      ///< the awaiter's callable; lives in the suspended frame
    std::coroutine_handle<> Leaf;   ///< the routine that suspended, the one to resume
};

/// Blocks for coroutine frames, kept in free lists by size class (per thread) so a frame freed
/// is reused by the next routine of about its size.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;

}  // namespace detail

/// The coroutine return type of every routine. Owns its frame until handed to the scheduler;
/// move-only.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::WaitState Wait;  ///< the chain's record (used in the outermost routine)
        detail::WaitState* WaitTarget = &Wait;  ///< where this routine records its waits
        Handle Parent;                          ///< routine that awaits this one (nested), if any
        Handle Child;                           ///< routine this one awaits, if any
        std::exception_ptr Error;

        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeFrame(frame, size);
        }

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { Error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// True while this object owns a coroutine frame.
    bool Valid() const { return static_cast<bool>(_handle); }

    /// Awaiting a routine runs it nested (see NestedAwaiter).
    NestedAwaiter operator co_await() && noexcept;

private:
    friend class RoutineScheduler;
    friend class NestedAwaiter;
    explicit Routine(Handle handle) noexcept : _handle(handle) {}
    Handle Release() noexcept { return std::exchange(_handle, {}); }

    Handle _handle;
};

/// Awaiting a routine runs it nested: its first step runs at once, the awaiting routine
/// continues when it ends, and an exception inside it rethrows in the awaiting routine.
class NestedAwaiter {
public:
    explicit NestedAwaiter(Routine child) noexcept : _child(std::move(child)) {}
    bool await_ready() const noexcept { return !_child.Valid(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
    void await_resume();

private:
    Routine _child;
    Routine::Handle _parent;
};

inline NestedAwaiter Routine::operator co_await() && noexcept {
    return NestedAwaiter(std::move(*this));
}

namespace detail {
inline void BeginWait(Routine::Handle routine, WaitKind kind, double seconds) noexcept {
    WaitState& wait = *routine.promise().WaitTarget;
    wait.Kind = kind;
    wait.Seconds = seconds;
    wait.Leaf = routine;
}

inline void BeginPredicateWait(Routine::Handle routine, bool (*test)(void*), void* predicate,
                               bool resumeWhen) noexcept {
    WaitState& wait = *routine.promise().WaitTarget;
    wait.Kind = WaitKind::Predicate;
    wait.Test = test;
    wait.Predicate = predicate;
    wait.ResumeWhen = resumeWhen;
    wait.Leaf = routine;
}
}  // namespace detail

/// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        // The hot path of every routine: two stores.
        detail::WaitState& wait = *h.promise().WaitTarget;
        wait.Kind = detail::WaitKind::NextFrame;
        wait.Leaf = h;
    }
    void await_resume() const noexcept {}
};

/// Resumes once this many seconds of game time (scaled by timeScale) have passed.
struct WaitForSeconds {
    float Seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::BeginWait(h, detail::WaitKind::ScaledSeconds, Seconds);
    }
    void await_resume() const noexcept {}
};

/// Resumes once this many real seconds have passed, whatever the timeScale.
struct WaitForSecondsRealtime {
    float Seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::BeginWait(h, detail::WaitKind::RealSeconds, Seconds);
    }
    void await_resume() const noexcept {}
};

namespace detail {
template <typename F, bool ResumeWhen>
struct PredicateWait {
    F Predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        BeginPredicateWait(
            h, [](void* p) { return static_cast<bool>((*static_cast<F*>(p))()); },
            static_cast<void*>(std::addressof(Predicate)), ResumeWhen);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes in the first frame (after this one) in which the predicate is true. The predicate
/// is checked at stage 5 of each frame; an exception from it ends the routine.
template <typename F>
struct WaitUntil : detail::PredicateWait<F, true> {
    explicit WaitUntil(F predicate) : detail::PredicateWait<F, true>{std::move(predicate)} {}
};
template <typename F>
WaitUntil(F) -> WaitUntil<F>;

/// Resumes in the first frame (after this one) in which the predicate is false.
template <typename F>
struct WaitWhile : detail::PredicateWait<F, false> {
    explicit WaitWhile(F predicate) : detail::PredicateWait<F, false>{std::move(predicate)} {}
};
template <typename F>
WaitWhile(F) -> WaitWhile<F>;

}  // namespace engine
