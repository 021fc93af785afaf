/*
 * Works out interactability afresh on each click, so no cached answer can go stale.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
    // Canvas groups are looked up only after both earlier checks pass.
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
