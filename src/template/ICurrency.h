// A named integer amount that can be gained and spent, kept in a data store.
#pragma once

#include <string>

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

class IDataManager;

using CurrencyEvent = engine::Event<int>;

class ICurrency {
public:
    virtual ~ICurrency() = default;

    virtual CurrencyEvent& OnValueChanged() = 0;
    virtual const std::string& CurrencyName() const = 0;
    virtual int Value() const = 0;
    /// Reads the stored amount; `dataManager` may be null (values stay in memory).
    virtual void Init(IDataManager* dataManager) = 0;
    virtual void SetCurrency(int value) = 0;
    /// Unbounded: a negative gain lowers the amount.
    virtual void GainCurrency(int gain) = 0;
    /// False, and nothing changes, when the amount is below `spend`.
    virtual bool SpendCurrency(int spend) = 0;
    virtual bool CanSpendCurrency(int spend) const = 0;
    virtual void Reset() = 0;
};

}  // namespace KOZ::PrototypeTemplate
