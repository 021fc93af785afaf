#include "ui/TutorialWindow.h"

#include <glm/vec3.hpp>

#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

void TutorialWindow::Init() {
    WindowImpl::Init();
    _tutoRect->GetTransform().SetLocalScale(glm::vec3(0.0f));
}

void TutorialWindow::OpenInternal() {
    engine::Tweens& tweens = GetTweens();
    engine::Transform& hand = _handTransform->GetTransform();
    // A pulse left running by a closing that came before the panel had grown would otherwise
    // keep shaking the hand and skew the new pulse's base size.
    tweens.Kill(&hand);
    hand.SetLocalScale(glm::vec3(1.0f));
    WindowOpened();
    const engine::Ref<engine::Transform> handRef(hand);
    tweens.Scale(_tutoRect->GetTransform(), 1.0f, ScaleDuration).OnComplete([handRef] {
        engine::Transform* target = handRef.Get();
        if (target == nullptr)
            return;
        engine::Tweens::Of(target->GetWorld())
            .PunchScale(*target, glm::vec3(PulsePunch), PulseDuration, 0, 1.0f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Restart);
    });
}

void TutorialWindow::CloseInternal() {
    engine::Tweens& tweens = GetTweens();
    tweens.Kill(&_handTransform->GetTransform());
    const engine::Ref<TutorialWindow> self(this);
    tweens.Scale(_tutoRect->GetTransform(), 0.0f, ScaleDuration).OnComplete([self] {
        if (TutorialWindow* window = self.Get())
            window->WindowClosed();
    });
}
