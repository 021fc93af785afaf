// The currency counter: shows a currency's amount and follows its changes.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace KOZ::PrototypeTemplate {

class ICurrency;

class CurrencyUI : public engine::Component {
public:
    /// Shows the amount and follows OnValueChanged; a null currency is refused with
    /// "Object is null" before anything changes.
    void Init(ICurrency* currency);
    /// Shows the amount in plain decimal digits.
    void SetCurrencyText(int value);

    ICurrency* Currency() const { return _currency; }
    engine::RectTransform& Rect() const { return *_rect; }
    const std::string& Shown() const { return _text->GetText(); }

    // Authored references.
    void SetRect(engine::RectTransform& rect) { _rect = rect; }
    void SetText(engine::Text& text) { _text = text; }

private:
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::Text> _text;
    ICurrency* _currency = nullptr;
};

}  // namespace KOZ::PrototypeTemplate
