// The level widget: the current and next level numbers (1-based) and the progress bar, kept up
// to date from the level value's events.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "ui/DisplayUI.h"
#include "ui/ProgressBarUI.h"

namespace KOZ::PrototypeTemplate {

class ILevel;

class LevelProgressUI : public engine::Component {
public:
    /// Shows the level and follows its changes; a null level is refused with "Object is null".
    void Init(ILevel* level);

    void SetTexts();
    /// Handler of the level's OnLevelChanged: the texts are read again from the level.
    void LevelChanged(int level);
    /// Handler of the level's OnProgressionChanged.
    void UpdateProgression(float progression);

    engine::RectTransform& Rect() const { return *_rect; }

    // Authored references.
    void SetRect(engine::RectTransform& rect) { _rect = rect; }
    void SetCurrentLevelText(DisplayUI& text) { _currentLevelText = text; }
    void SetNextLevelText(DisplayUI& text) { _nextLevelText = text; }
    void SetProgressBar(ProgressBarUI& bar) { _progressBar = bar; }

private:
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<DisplayUI> _currentLevelText;
    engine::Ref<DisplayUI> _nextLevelText;
    engine::Ref<ProgressBarUI> _progressBar;
    ILevel* _level = nullptr;
};

}  // namespace KOZ::PrototypeTemplate
