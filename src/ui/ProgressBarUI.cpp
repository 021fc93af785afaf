/*
 * Shows a progression on three fills and a percent text. SetProgessionRaw stops the running tweens
 * and writes the fills directly; SetProgression animates them, except for 0, which it hands to the
 * raw path. Both finish in ShowPercent, which compares whole percents before touching the text.
 */
#include "ui/ProgressBarUI.h"

#include <cmath>
#include <cstdio>

#include "platform/tween/Tweens.h"

namespace KOZ::PrototypeTemplate {

void ProgressBarUI::SetProgessionRaw(float progression) {
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    engine::Image& progressionImage = *_progressionImage;
    engine::Image& transparentFill = *_transparentImageFill;
    engine::Image& transparentEmpty = *_transparentImageEmpty;
    // Killed before the writes, since a tween still running would overwrite the fill on its next
    // step.
    tweens.Kill(&progressionImage);
    tweens.Kill(&transparentFill);
    tweens.Kill(&transparentEmpty);
    progressionImage.SetFillAmount(progression);
    transparentFill.SetFillAmount(progression);
    transparentEmpty.SetFillAmount(1.0f - progression);
    ShowPercent(progression);
}

void ProgressBarUI::SetProgression(float progression) {
    if (progression == 0.0f) {
        SetProgessionRaw(0.0f);
        return;
    }
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    engine::Image& progressionImage = *_progressionImage;
    engine::Image& transparentFill = *_transparentImageFill;
    engine::Image& transparentEmpty = *_transparentImageEmpty;
    // The progression changes every frame of play: the previous step is finished first, so the
    // bar never lags more than one step behind.
    tweens.Complete(&progressionImage);
    tweens.Complete(&transparentFill);
    tweens.Complete(&transparentEmpty);
    tweens.FillAmount(progressionImage, progression, FillDuration).SetEase(engine::Ease::Linear);
    tweens.FillAmount(transparentFill, progression, FillDuration).SetEase(engine::Ease::Linear);
    // The empty picture takes the remainder: at 0.3 the other two fill to 0.3 and this one to 0.7.
    tweens.FillAmount(transparentEmpty, 1.0f - progression, FillDuration)
        .SetEase(engine::Ease::Linear);
    ShowPercent(progression);
}

// For example, 0.426 gives 43, and 0.125 gives exactly 12.5, which rounds to 13.
double ProgressBarUI::WholePercent(float progression) {
    const float percent = progression * 100.0f;
    // A progression that is not a number (a zero-length level) reads as 0%. Adding 0 turns a
    // negative zero into 0, so -0.4% reads "0%".
    return (std::isfinite(percent) ? std::round(static_cast<double>(percent)) : 0.0) + 0.0;
}

std::string ProgressBarUI::FormatPercent(float progression) {
    // The largest finite float has 39 digits, so the text always fits.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f%%", WholePercent(progression));
    return text;
}

void ProgressBarUI::ShowPercent(float progression) {
    const double whole = WholePercent(progression);
    // The flag matters for the first call: a 0% would equal the initial _shownPercent and never
    // reach the text.
    if (_percentShown && whole == _shownPercent)
        return;
    _progressionText->SetText(FormatPercent(progression));
    _shownPercent = whole;
    _percentShown = true;
}

}  // namespace KOZ::PrototypeTemplate
