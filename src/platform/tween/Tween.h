// A checked handle to one tween of a `Tweens` scheduler, with the fluent settings (ease, delay,
// loops, id, callbacks). A handle whose tween has ended reads as inactive and ignores settings.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/Ease.h"

namespace engine {

class Object;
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

/// Handle to a tween: a scheduler, a slot and the slot's generation, checked on every use.
/// Copyable; valid as long as the scheduler that made it lives.
class Tween {
public:
    /// A handle to no tween.
    Tween() = default;

    /// True while the tween is created, waiting or running.
    bool IsActive() const;
    /// The tween's state; a tween ended long ago (its slot reused) reads as `Killed`.
    TweenState State() const;

    /// Curve applied to the tween's time; the default is `Ease::OutQuad`.
    Tween& SetEase(Ease ease);
    /// Seconds to wait before starting; only before the first step.
    Tween& SetDelay(float seconds);
    /// Number of plays (1 = once, -1 = forever) and how loops after the first play.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Groups the tween for `Tweens::Kill` and `Tweens::Complete`; the target is the default.
    Tween& SetId(const void* id);
    /// Ends the tween quietly (no callbacks) once `owner` is destroyed; for fields and setters
    /// of scene objects. Transform and interface tweens are linked to their target already.
    Tween& SetLink(const Object& owner);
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

    friend bool operator==(const Tween&, const Tween&) = default;

private:
    friend class Tweens;
    Tween(Tweens* owner, std::uint32_t slot, std::uint32_t generation)
        : _owner(owner), _slot(slot), _generation(generation) {}

    Tweens* _owner = nullptr;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;  ///< 0 means none
};

}  // namespace engine
