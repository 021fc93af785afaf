#include "ui/HeartUI.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"

void HeartUI::Init(bool state) {
    _currentlyAvailable = state;
    _heartFull->GetGameObject().SetActive(state);
}

void HeartUI::SetState(bool available) {
    // Stopping the animation for a repeated state would freeze a heart half-shrunk (two hits
    // within the shrink) and leave a lost life point on screen; only a change stops it.
    if (available == _currentlyAvailable)
        return;
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    const void* id = &GetGameObject();
    tweens.Kill(id);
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
