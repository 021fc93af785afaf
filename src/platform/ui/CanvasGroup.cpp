/*
 * Folds the enabled canvas groups on an object and its ancestors into one opacity and two input
 * flags, with Of recursing to the root first and applying Then on the way back down.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace engine {

CanvasGroupState CanvasGroupState::Then(const CanvasGroup& group) const {
    // Starting from a fresh state drops all that was gathered above; otherwise alphas multiply, so
    // 0.5 under 0.5 gives 0.25.
    const CanvasGroupState base = group.IgnoreParentGroups() ? CanvasGroupState{} : *this;
    return {base.Alpha * group.Alpha(), base.Interactable && group.Interactable(),
            base.BlocksRaycasts && group.BlocksRaycasts()};
}

CanvasGroupState CanvasGroupState::Of(const GameObject& object) {
    const Transform* parent = object.GetTransform().Parent();
    CanvasGroupState state = parent != nullptr ? Of(parent->GetGameObject()) : CanvasGroupState{};
    // Asked on every tap and raycast: the groups are read in place, never gathered.
    object.ForEachComponent<CanvasGroup>([&state](const CanvasGroup& group) {
        if (group.Enabled())
            state = state.Then(group);
    });
    return state;
}

}  // namespace engine
