#include "ui/TutoSwerveUI.h"

#include <glm/vec2.hpp>

#include "platform/tween/Tweens.h"

namespace KOZ::PrototypeTemplate {

void TutoSwerveUI::Show() {
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    // A sweep left from an earlier Show would fight the new one over the same x.
    tweens.Kill(&*_rect);
    _rect->SetAnchoredPosition(glm::vec2(StartX, 0.0f));
    tweens.AnchorPosX(*_rect, EndX, SweepDuration)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
    _trail->Show();
}

void TutoSwerveUI::Hide() {
    _trail->Hide();
    engine::Tweens::Of(GetWorld()).Kill(&*_rect);
}

}  // namespace KOZ::PrototypeTemplate
