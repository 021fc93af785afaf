#include "platform/ui/CanvasGroup.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace engine {

CanvasGroupState CanvasGroupState::Then(const CanvasGroup& group) const {
    const CanvasGroupState base = group.IgnoreParentGroups() ? CanvasGroupState{} : *this;
    return {base.Alpha * group.Alpha(), base.Interactable && group.Interactable(),
            base.BlocksRaycasts && group.BlocksRaycasts()};
}

CanvasGroupState CanvasGroupState::Of(const GameObject& object) {
    const Transform* parent = object.GetTransform().Parent();
    CanvasGroupState state = parent != nullptr ? Of(parent->GetGameObject()) : CanvasGroupState{};
    if (object.GetComponent<CanvasGroup>() == nullptr)
        return state;
    // Asked on every tap and raycast: the list is gathered into a reused buffer (filled and read
    // after the recursion above, so the calls never share it).
    thread_local std::vector<CanvasGroup*> groups;
    groups.clear();
    object.GetComponents(groups);
    for (const CanvasGroup* group : groups) {
        if (group->Enabled())
            state = state.Then(*group);
    }
    return state;
}

}  // namespace engine
