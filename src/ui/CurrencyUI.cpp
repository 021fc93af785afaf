#include "ui/CurrencyUI.h"

#include <memory>
#include <string>

#include "kits/basekit/utils/Precondition.h"
#include "template/ICurrency.h"

namespace KOZ::PrototypeTemplate {

void CurrencyUI::Init(ICurrency* currency) {
    Kit::BaseKit::Utils::Precondition::CheckNotNull(currency);
    _currency = currency;
    SetCurrencyText(currency->Value());
    // The currency may outlive the widget (a scene reload): the handler checks the widget and,
    // once it is gone, takes itself off the currency's event.
    const engine::Ref<CurrencyUI> self(this);
    auto token = std::make_shared<engine::EventToken>(0);
    *token = currency->OnValueChanged().Add([self, currency, token](int value) {
        if (CurrencyUI* ui = self.Get())
            ui->SetCurrencyText(value);
        else
            currency->OnValueChanged().Remove(*token);
    });
}

void CurrencyUI::SetCurrencyText(int value) {
    _text->SetText(std::to_string(value));
}

}  // namespace KOZ::PrototypeTemplate
