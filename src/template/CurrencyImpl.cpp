/*
 * Keeps an amount in memory and mirrors it to the data manager. Changes go through SetCurrency,
 * which notifies listeners and then stores the amount.
 */
#include "template/CurrencyImpl.h"

#include <utility>

#include "template/IDataManager.h"
#include "template/TemplateUtils.h"

namespace KOZ::PrototypeTemplate {

CurrencyImpl::CurrencyImpl(std::string currencyName) : _currencyName(std::move(currencyName)) {}

void CurrencyImpl::Init(IDataManager* dataManager) {
    _dataManager = dataManager;
    // A missing amount starts at 0; listeners are not notified.
    _value = TryReadInt32(_dataManager, DataKey()).value_or(0);
}

void CurrencyImpl::SetCurrency(int value) {
    _value = value;
    _onValueChanged.Invoke(value);
    // Stores _value rather than the argument, so an amount set by a listener during Invoke is not
    // overwritten.
    if (_dataManager != nullptr)
        _dataManager->SetData(DataKey(), _value);
}

void CurrencyImpl::GainCurrency(int gain) {
    // Held at the int limits: a huge gain fills the purse instead of emptying it.
    SetCurrency(TemplateUtils::SaturatingAdd(_value, gain));
}

bool CurrencyImpl::SpendCurrency(int spend) {
    // A refused spend changes nothing and notifies nobody.
    if (_value < spend)
        return false;
    SetCurrency(TemplateUtils::SaturatingSubtract(_value, spend));
    return true;
}

bool CurrencyImpl::CanSpendCurrency(int spend) const {
    return _value >= spend;
}

void CurrencyImpl::Reset() {
    SetCurrency(0);
}

}  // namespace KOZ::PrototypeTemplate
