// The level progress bar: two pictures filled to the progression, one filled to the rest, and
// the progression in percent.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace KOZ::PrototypeTemplate {

class ProgressBarUI : public engine::Component {
public:
    /// Seconds of the fill animation of SetProgression.
    static constexpr float FillDuration = 0.1f;

    /// Shows `progression` at once, stopping any fill animation where it is.
    void SetProgessionRaw(float progression);
    /// Animates the fills to `progression` (0 resets the bar at once); a running animation is
    /// first jumped to its end.
    void SetProgression(float progression);

    /// Progression × 100 rounded to a whole number (halves away from zero), then "%".
    static std::string FormatPercent(float progression);

    engine::RectTransform& Rect() const { return *_rect; }

    // Authored references.
    void SetRect(engine::RectTransform& rect) { _rect = rect; }
    void SetProgressionImage(engine::Image& image) { _progressionImage = image; }
    void SetTransparentImageFill(engine::Image& image) { _transparentImageFill = image; }
    void SetTransparentImageEmpty(engine::Image& image) { _transparentImageEmpty = image; }
    void SetProgressionText(engine::Text& text) { _progressionText = text; }

private:
    /// The progression × 100 that FormatPercent shows, as a whole number.
    static double WholePercent(float progression);
    /// Sets the percent text, formatting it only when the number shown changes (the progression
    /// is set every frame of play).
    void ShowPercent(float progression);

    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::Image> _progressionImage;
    engine::Ref<engine::Image> _transparentImageFill;
    engine::Ref<engine::Image> _transparentImageEmpty;
    engine::Ref<engine::Text> _progressionText;
    double _shownPercent = 0.0;
    bool _percentShown = false;  ///< _shownPercent is what the text holds
};

}  // namespace KOZ::PrototypeTemplate
