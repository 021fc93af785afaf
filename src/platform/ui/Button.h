// A pressable interface control. A press (by the pointer through the interface hit test, or by
// Click()) raises OnClick when the button is interactable: its own flag, the canvas groups above
// it, and its object active.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace engine {

class Button : public Component {
public:
    /// Raised by every accepted press.
    Event<> OnClick;

    /// The button's own flag.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// Accepts presses now: own flag, enabled and active, and every enabled canvas group above
    /// interactable.
    bool IsInteractable() const;

    /// Presses the button as the pointer would; returns whether OnClick was raised.
    bool Click();

private:
    bool _interactable = true;
};

}  // namespace engine
