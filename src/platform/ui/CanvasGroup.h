// Settings for a whole interface subtree: its opacity, whether its controls take input and
// whether it catches the pointer. A disabled group has no effect, as in game engines.
#pragma once

#include <algorithm>

#include "platform/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    /// Opacity multiplied into everything below, 0..1.
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = std::clamp(alpha, 0.0f, 1.0f); }
    /// The controls below accept input.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// The elements below can be hit by the pointer.
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    /// Groups above this one are not taken into account.
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

/// What the enabled groups above an object (and on it) add up to.
struct CanvasGroupState {
    float Alpha = 1.0f;
    bool Interactable = true;
    bool BlocksRaycasts = true;

    /// The state after one more group, walking from the root down.
    CanvasGroupState Then(const CanvasGroup& group) const;
    /// The state of an object found by walking its ancestors.
    static CanvasGroupState Of(const class GameObject& object);
};

}  // namespace engine
