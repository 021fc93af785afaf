/*
 * Forwards handle calls to the scheduler that made the tween. Slot and generation are checked on
 * each use, so a handle to no tween, or to one already removed, changes nothing, and the settings
 * still return it for chaining. Settings the update walk needs go into the tween's per-frame
 * record, the others into its extra data. Pointers to that record are used at once and not kept,
 * because making a tween can move the list.
 */
#include "platform/tween/Tween.h"

#include <utility>

#include "platform/tween/Tweens.h"

namespace engine {

bool Tween::IsActive() const {
    const TweenState state = State();
    return state == TweenState::Created || state == TweenState::Waiting ||
           state == TweenState::Running;
}

TweenState Tween::State() const {
    return _owner != nullptr ? _owner->StateOf(_handle) : TweenState::Killed;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* h = _owner != nullptr ? _owner->HotOf(*this) : nullptr)
        h->Curve = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    auto* h = _owner != nullptr ? _owner->HotOf(*this) : nullptr;
    if (h != nullptr && h->State == TweenState::Created) {
        Tweens::Extra& extra = _owner->ExtraOf(*this);
        extra.Delay = seconds > 0.0f ? seconds : 0.0f;
        // Delay itself is counted down, so Restart refills it from this copy.
        extra.DelayTotal = extra.Delay;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* h = _owner != nullptr ? _owner->HotOf(*this) : nullptr) {
        // Any negative count becomes -1 (endless), and 0 becomes 1 (a single play).
        h->Loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        if (type == LoopType::Yoyo)
            h->Bits |= Tweens::kYoyo;
        else
            h->Bits &= static_cast<std::uint8_t>(~Tweens::kYoyo);
    }
    return *this;
}

Tween& Tween::SetId(const void* id) {
    if (_owner != nullptr && _owner->HotOf(*this) != nullptr)
        _owner->SetIdAt(_handle.Index, id);
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    if (auto* h = _owner != nullptr ? _owner->HotOf(*this) : nullptr) {
        if (unscaled)
            h->Bits |= Tweens::kUnscaled;
        else
            h->Bits &= static_cast<std::uint8_t>(~Tweens::kUnscaled);
    }
    return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
    if (_owner != nullptr && _owner->HotOf(*this) != nullptr)
        _owner->ExtraOf(*this).OnStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto* h = _owner != nullptr ? _owner->HotOf(*this) : nullptr) {
        // Fast runs make no callbacks, so this tween must take the general step. An empty callback
        // leaves the bit alone, as custom and getter tweens need it anyway.
        if (callback)
            h->Bits |= Tweens::kSlow;
        _owner->ExtraOf(*this).OnUpdate = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (_owner != nullptr && _owner->HotOf(*this) != nullptr)
        _owner->ExtraOf(*this).OnComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (_owner == nullptr)
        return;
    std::uint32_t index = _owner->Resolve(*this);
    if (index == Tweens::kNone)
        return;
    if (complete) {
        _owner->CompleteAt(index);
        // Completion runs user code that can add or end tweens, so the index is looked up again. A
        // setter that restarted the tween leaves it active, and it is then killed below.
        index = _owner->Resolve(*this);
    }
    if (index != Tweens::kNone && IsActive())
        _owner->End(_owner->_hot[index], TweenState::Killed);
}

void Tween::Complete() {
    if (_owner == nullptr)
        return;
    const std::uint32_t index = _owner->Resolve(*this);
    if (index != Tweens::kNone)
        _owner->CompleteAt(index);
}

bool Tween::Restart() {
    return _owner != nullptr && _owner->RestartAt(_owner->Resolve(*this));
}

}  // namespace engine
