// A pressable button of a window: binds click actions to the authored button.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace KOZ::PrototypeTemplate {

class ButtonUI : public engine::Component {
public:
    /// Adds one more listener that calls `callback` on every click; an empty callback is refused
    /// with "Object is null".
    void Init(std::function<void()> callback);

    engine::RectTransform& Rect() const { return *_rect; }
    /// The authored button (the headless runner presses it with Click()).
    engine::Button& GetButton() const { return *_button; }

    // Authored references.
    void SetRect(engine::RectTransform& rect) { _rect = rect; }
    void SetButton(engine::Button& button) { _button = button; }

private:
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::Button> _button;
};

}  // namespace KOZ::PrototypeTemplate
