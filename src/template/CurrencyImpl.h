// The template's currency: an amount stored under "Currency_<name>_value".
#pragma once

#include <string>

#include "template/ICurrency.h"

namespace KOZ::PrototypeTemplate {

// Init connects the purse to a store and loads its amount; until then, changes live only in
// memory.
class CurrencyImpl : public ICurrency {
public:
    // The name becomes part of the store key, so two currencies with the same name share one
    // stored amount.
    explicit CurrencyImpl(std::string currencyName);

    CurrencyEvent& OnValueChanged() override { return _onValueChanged; }
    const std::string& CurrencyName() const override { return _currencyName; }
    int Value() const override { return _value; }
    void Init(IDataManager* dataManager) override;
    void SetCurrency(int value) override;
    void GainCurrency(int gain) override;
    bool SpendCurrency(int spend) override;
    bool CanSpendCurrency(int spend) const override;
    void Reset() override;

    /// The store key, built from the current name.
    std::string DataKey() const { return "Currency_" + _currencyName + "_value"; }

private:
    CurrencyEvent _onValueChanged;
    std::string _currencyName;
    int _value = 0;
    // Not owned: it must outlive this object's use of it. Null means nothing is stored.
    IDataManager* _dataManager = nullptr;
};

}  // namespace KOZ::PrototypeTemplate
