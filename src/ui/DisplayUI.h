// A text display of the interface (the level numbers): shows the string it is given.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class DisplayUI : public engine::Component {
public:
    void SetDisplay(std::string display);

    engine::RectTransform& Rect() const { return *_rect; }
    const std::string& Display() const { return _displayText->GetText(); }

    // Authored references.
    void SetRect(engine::RectTransform& rect) { _rect = rect; }
    void SetDisplayText(engine::Text& text) { _displayText = text; }

private:
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::Text> _displayText;
};
