/*
 * Lets a click through to OnClick only while flag, active state and canvas groups all agree, and
 * reports whether it did.
 */
#include "platform/render/Button.h"

#include "platform/core/GameObject.h"
#include "platform/render/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() &&
           CanvasGroupState::Of(GetGameObject()).Interactable;
}

bool Button::Click() {
    if (!IsInteractable())
        return false;
    OnClick.Invoke();
    return true;
}

}  // namespace engine
