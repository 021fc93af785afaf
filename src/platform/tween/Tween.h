// A checked handle to one tween of a `Tweens` scheduler, with the fluent settings (ease, delay,
// loops, id, callbacks). A handle whose tween has ended reads as inactive and ignores settings.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Handle.h"
#include "platform/tween/Ease.h"

namespace engine {

class Tweens;

/// How a tween with several loops plays each loop after the first.
enum class LoopType : std::uint8_t {
    Restart,  ///< every loop runs from the start value to the end value
    Yoyo,     ///< loops alternate forward and backward
};

/// How a rotation tween reaches its end angles.
enum class RotateMode : std::uint8_t {
    Fast,           ///< each Euler difference wrapped into -180..180 (the short way per axis)
    FastBeyond360,  ///< the plain difference of the Euler angles, turns of more than 360 kept
};

/// Life of a tween in its scheduler.
enum class TweenState : std::uint8_t {
    Created,  ///< made, not yet stepped
    Waiting,  ///< counting down its delay
    Running,  ///< started: start value captured, value moving
    Done,     ///< reached its end (or was completed); removed after the current walk
    Killed,   ///< stopped where it was, or its target was destroyed; removed after the walk
};

/// Kind tag of tween handles.
struct TweenTag;
/// A tween's slot and generation in its scheduler.
using TweenHandle = Handle<TweenTag>;

/// Handle to a tween: a scheduler and a slot handle, checked on every use. Copyable; valid as
/// long as the scheduler that made it lives.
class Tween {
public:
    /// A handle to no tween.
    Tween() = default;

    /// True while the tween is created, waiting or running.
    bool IsActive() const;
    /// The tween's state; an ended tween keeps its final state until a new tween takes its slot,
    /// then reads as `Killed`.
    TweenState State() const;

    /// Curve applied to the tween's time; the default is `Ease::OutQuad`.
    Tween& SetEase(Ease ease);
    /// Seconds to wait before starting; only before the first step.
    Tween& SetDelay(float seconds);
    /// Number of plays (1 = once, -1 = forever) and how loops after the first play.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Groups the tween for `Tweens::Kill` and `Tweens::Complete`; the target is the default.
    Tween& SetId(const void* id);
    /// True: advanced by unscaled (real) time instead of game time.
    Tween& SetUpdate(bool unscaled);
    /// Called once when the tween starts (after its delay, once its start value is captured).
    Tween& OnStart(std::function<void()> callback);
    /// Called after every step that moved the value.
    Tween& OnUpdate(std::function<void()> callback);
    /// Called once when the tween reaches its end or is completed; not when it is killed.
    Tween& OnComplete(std::function<void()> callback);

    /// Stops the tween where it is (no callbacks); with `complete`, completes it first.
    void Kill(bool complete = false);
    /// Jumps the tween to its end value and runs its completion.
    void Complete();
    /// Plays an active tween again from the beginning, in place: its start value is taken
    /// afresh at its next step and its delay counts again; ease, loops, id, owner and callbacks
    /// are kept, and it keeps its place in the walk. Made during a walk, it first steps in the
    /// next one. Costs no allocation. False (and nothing done) when the tween has ended.
    bool Restart();

    /// The slot handle (none for a handle to no tween).
    TweenHandle Handle() const { return _handle; }

    friend bool operator==(const Tween&, const Tween&) = default;

private:
    friend class Tweens;
    Tween(Tweens* owner, TweenHandle handle) : _owner(owner), _handle(handle) {}

    Tweens* _owner = nullptr;
    TweenHandle _handle;
};

}  // namespace engine
