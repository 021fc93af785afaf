#include "ui/HeartUI.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"

void HeartUI::Init(bool state) {
    _currentlyAvailable = state;
    _heartFull->GetGameObject().SetActive(state);
}

void HeartUI::SetState(bool available) {
    // Every call stops the running animation where it is, also for a repeated state: a heart
    // hit again while it shrinks keeps showing at the scale it reached.
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    const void* id = &GetGameObject();
    tweens.Kill(id);
    if (available == _currentlyAvailable)
        return;
    engine::Image& full = *_heartFull;
    if (_currentlyAvailable) {
        const engine::Ref<engine::Image> picture(full);
        tweens.Scale(full.GetTransform(), 0.0f, AnimationDuration).SetId(id).OnComplete([picture] {
            if (engine::Image* image = picture.Get())
                image->GetGameObject().SetActive(false);
        });
    } else {
        full.GetGameObject().SetActive(true);
        tweens.Scale(full.GetTransform(), 1.0f, AnimationDuration).SetId(id);
    }
    _currentlyAvailable = available;
}
