/*
 * Slides the end-of-level panel along y while scaling its button between 0 and 1. SetUp sets the
 * hidden state without tweens; Open and Close first kill what runs under the window's id, then
 * start two tweens of equal length. They return the button's tween, so a caller can hook one
 * completion.
 */
#include "ui/EndLevelWindowTweens.h"

#include <glm/vec3.hpp>

#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace KOZ::PrototypeTemplate::EndLevelWindowTweens {

void SetUp(engine::RectTransform& panel, ButtonUI& button) {
    panel.SetAnchoredPositionY(HiddenPanelY);
    button.GetTransform().SetLocalScale(glm::vec3(0.0f));
}

engine::Tween Open(engine::Tweens& tweens, const void* windowId, engine::RectTransform& panel,
                   ButtonUI& button) {
    tweens.Kill(windowId);
    tweens.AnchorPosY(panel, 0.0f, OpenDuration).SetId(windowId);
    engine::Tween pop = tweens.Scale(button.GetTransform(), 1.0f, OpenDuration);
    // OutBack overshoots full size before settling, which makes the pop.
    pop.SetEase(engine::Ease::OutBack).SetId(windowId);
    return pop;
}

engine::Tween Close(engine::Tweens& tweens, const void* windowId, engine::RectTransform& panel,
                    ButtonUI& button) {
    tweens.Kill(windowId);
    tweens.AnchorPosY(panel, HiddenPanelY, CloseDuration).SetId(windowId);
    engine::Tween shrink = tweens.Scale(button.GetTransform(), 0.0f, CloseDuration);
    shrink.SetId(windowId);
    return shrink;
}

}  // namespace KOZ::PrototypeTemplate::EndLevelWindowTweens
