// A currency whose name is authored data; it behaves exactly as CurrencyImpl.
#pragma once

#include <string>

#include "template/CurrencyImpl.h"

namespace KOZ::PrototypeTemplate {

/// Authored settings of a currency asset.
struct CurrencyAsset {
    std::string CurrencyName;
};

class CurrencySOImpl final : public CurrencyImpl {
public:
    explicit CurrencySOImpl(const CurrencyAsset& asset) : CurrencyImpl(asset.CurrencyName) {}
};

}  // namespace KOZ::PrototypeTemplate
