// A perk whose name and parameters are authored data; it stores its level under
// "<lower-case name>_level", without the "Perks_" prefix of PerkImpl.
#pragma once

#include <string>

#include "template/PerkImpl.h"

namespace KOZ::PrototypeTemplate {

/// Authored settings of a perk asset.
struct PerkAsset {
    std::string PerkName;
    float BaseValue = 0.0f;
    float ValuePerLevel = 0.0f;
    int BaseCost = 0;
    int CostPerLevel = 0;
    int MaxLevel = 0;
};

class PerkSOImpl final : public PerkImpl {
public:
    explicit PerkSOImpl(const PerkAsset& asset)
        : PerkImpl(std::string(), asset.PerkName, asset.BaseValue, asset.ValuePerLevel,
                   asset.BaseCost, asset.CostPerLevel, asset.MaxLevel) {}
};

}  // namespace KOZ::PrototypeTemplate
