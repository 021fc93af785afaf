#include "platform/core/Routine.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QV_POISON(p, n) ((void)(p), (void)(n))
#define QV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace detail {

namespace {

// Frames are a few hundred bytes; larger ones are rare enough to go to the heap each time.
constexpr std::size_t Granule = 32;
constexpr std::size_t Classes = 64;  // blocks up to 2 KiB

struct FreeBlock {
    FreeBlock* Next;
};

/// Set once this thread's pool is gone: frames freed later (by objects that outlive it) go
/// straight back to the heap.
thread_local bool tPoolGone = false;

/// Free blocks by size class. Blocks stay in the pool until the thread ends; a freed block is
/// poisoned under AddressSanitizer, so a frame used after its routine ended is still caught.
struct FramePool {
    std::array<FreeBlock*, Classes> Free{};

    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool() {
        tPoolGone = true;
        for (std::size_t c = 0; c < Classes; ++c) {
            while (FreeBlock* block = Free[c]) {
                QV_UNPOISON(block, (c + 1) * Granule);
                Free[c] = block->Next;
                ::operator delete(block);
            }
        }
    }
};

FramePool& Pool() {
    static thread_local FramePool pool;
    return pool;
}

std::size_t ClassOf(std::size_t size) {
    return (size + Granule - 1) / Granule - 1;
}

}  // namespace

void* AllocateFrame(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= Classes || tPoolGone)
        return ::operator new(size);
    FramePool& pool = Pool();
    if (FreeBlock* block = pool.Free[c]) {
        QV_UNPOISON(block, (c + 1) * Granule);
        pool.Free[c] = block->Next;
        return block;
    }
    return ::operator new((c + 1) * Granule);
}

void FreeFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= Classes || tPoolGone) {
        ::operator delete(frame);
        return;
    }
    FramePool& pool = Pool();
    auto* block = static_cast<FreeBlock*>(frame);
    block->Next = pool.Free[c];
    pool.Free[c] = block;
    QV_POISON(block, (c + 1) * Granule);
}

}  // namespace detail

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
    finished.promise().Wait.Kind = detail::WaitKind::Ended;
    return std::noop_coroutine();
}

std::coroutine_handle<> NestedAwaiter::await_suspend(Routine::Handle parent) noexcept {
    Routine::Handle child = _child._handle;
    child.promise().Parent = parent;
    child.promise().WaitTarget = parent.promise().WaitTarget;
    parent.promise().Child = child;
    _parent = parent;
    // Whatever the chain waited for before is over; the child records its own wait.
    parent.promise().WaitTarget->Kind = detail::WaitKind::Other;
    return child;  // the child's first step runs now
}

void NestedAwaiter::await_resume() {
    if (_parent) {
        _parent.promise().Child = {};
        // The child's frame goes with this awaiter: the chain's record must not name it.
        detail::WaitState& wait = *_parent.promise().WaitTarget;
        wait.Kind = detail::WaitKind::Other;
        wait.Leaf = _parent;
    }
    if (_child.Valid()) {
        if (std::exception_ptr error = _child._handle.promise().Error) {
            _child._handle.promise().Error = nullptr;
            std::rethrow_exception(error);
        }
    }
}

}  // namespace engine
