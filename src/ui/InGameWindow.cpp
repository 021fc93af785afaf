/*
 * Scales the hearts in and out around the base window's states: opening reports Opened before the
 * growth starts, while closing reports Closed only once the shrink completes, if the window still
 * exists.
 */
#include "ui/InGameWindow.h"

#include <glm/vec3.hpp>

#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

void InGameWindow::Init() {
    WindowImpl::Init();
    _playerLifeUi->GetTransform().SetLocalScale(glm::vec3(0.0f));
    _playerLifeUi->Init();
}

void InGameWindow::OpenInternal() {
    WindowOpened();
    GetTweens().Scale(_playerLifeUi->GetTransform(), 1.0f, ScaleDuration);
}

void InGameWindow::CloseInternal() {
    const engine::Ref<InGameWindow> self(this);
    GetTweens().Scale(_playerLifeUi->GetTransform(), 0.0f, ScaleDuration).OnComplete([self] {
        if (InGameWindow* window = self.Get())
            window->WindowClosed();
    });
}
