#include "ui/LevelProgressUI.h"

#include <string>

#include "kits/basekit/utils/Precondition.h"
#include "template/ILevel.h"

namespace KOZ::PrototypeTemplate {

void LevelProgressUI::Init(ILevel* level) {
    Kit::BaseKit::Utils::Precondition::CheckNotNull(level);
    _level = level;
    SetTexts();
    // The level value may outlive this widget (a scene reload): the handlers check that the
    // widget still exists instead of relying on an unsubscription that could not reach a value
    // destroyed first.
    const engine::Ref<LevelProgressUI> self(this);
    level->OnProgressionChanged().Add([self](float progression) {
        if (LevelProgressUI* ui = self.Get())
            ui->UpdateProgression(progression);
    });
    level->OnLevelChanged().Add([self](int value) {
        if (LevelProgressUI* ui = self.Get())
            ui->LevelChanged(value);
    });
}

void LevelProgressUI::SetTexts() {
    // The stored level counts from 0; the player counts from 1. Wide arithmetic, so a level
    // entered near the int limit in the debug panel does not overflow.
    const long long level = _level->Level();
    _currentLevelText->SetDisplay(std::to_string(level + 1));
    _nextLevelText->SetDisplay(std::to_string(level + 2));
    _progressBar->SetProgessionRaw(_level->Progression());
}

void LevelProgressUI::LevelChanged(int level) {
    (void)level;
    SetTexts();
}

void LevelProgressUI::UpdateProgression(float progression) {
    _progressBar->SetProgression(progression);
}

}  // namespace KOZ::PrototypeTemplate
