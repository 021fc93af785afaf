// The floating life bar over an enemy: the fill jumps to the new value and a second fill behind
// it follows with a short animation, so a hit shows what it took.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

class HealthBar final : public engine::Component {
public:
    /// Seconds the following fill takes to catch up.
    static constexpr float FollowDuration = 0.15f;

    /// `value` 0..1: the fill jumps there; the following fill animates there when `anim`, else
    /// jumps too. Stops the following fill's running animation first.
    void UpdateValue(float value, bool anim);

    // --- authored references ---
    void SetBarFill(engine::Image& image) { _barFill = image; }
    void SetBarFillProgress(engine::Image& image) { _barFillProgress = image; }
    engine::Image* BarFill() const { return _barFill.Get(); }
    engine::Image* BarFillProgress() const { return _barFillProgress.Get(); }

private:
    engine::Ref<engine::Image> _barFill;
    engine::Ref<engine::Image> _barFillProgress;
};
