/*
 * Moves both fills to a life value; tweens keyed by the following image are killed first, so an
 * older animation cannot overwrite the new value.
 */
#include "ui/HealthBar.h"

#include "platform/tween/Tweens.h"

void HealthBar::UpdateValue(float value, bool anim) {
    engine::Image* progress = _barFillProgress.Get();
    if (progress != nullptr)
        engine::Tweens::Of(GetWorld()).Kill(progress);
    if (engine::Image* fill = _barFill.Get())
        fill->SetFillAmount(value);
    if (progress == nullptr)
        return;
    if (anim)
        engine::Tweens::Of(GetWorld()).FillAmount(*progress, value, FollowDuration);
    else
        progress->SetFillAmount(value);
}
