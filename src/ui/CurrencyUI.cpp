#include "ui/CurrencyUI.h"

#include <string>

#include "kits/basekit/utils/Precondition.h"
#include "template/ICurrency.h"

namespace KOZ::PrototypeTemplate {

void CurrencyUI::Init(ICurrency* currency) {
    Kit::BaseKit::Utils::Precondition::CheckNotNull(currency);
    _currency = currency;
    SetCurrencyText(currency->Value());
    // The currency may outlive the widget (a scene reload): the handler checks the widget.
    const engine::Ref<CurrencyUI> self(this);
    currency->OnValueChanged().Add([self](int value) {
        if (CurrencyUI* ui = self.Get())
            ui->SetCurrencyText(value);
    });
}

void CurrencyUI::SetCurrencyText(int value) {
    _text->SetText(std::to_string(value));
}

}  // namespace KOZ::PrototypeTemplate
