// The template's perk: a level capped at MaxLevel, stored under "Perks_<lower-case name>_level",
// with a value and a cost that grow linearly with it.
#pragma once

#include <string>

#include "template/IPerk.h"

namespace KOZ::PrototypeTemplate {

class PerkImpl : public IPerk {
public:
    PerkImpl(std::string perkName, float baseValue, float valuePerLevel, int baseCost,
             int costPerLevel, int maxLevel);

    PerkLevelEvent& OnPerkLevelChanged() override { return _onPerkLevelChanged; }
    const std::string& PerkName() const override { return _perkName; }
    float BaseValue() const override { return _baseValue; }
    float ValuePerLevel() const override { return _valuePerLevel; }
    int BaseCost() const override { return _baseCost; }
    int CostPerLevel() const override { return _costPerLevel; }
    int MaxLevel() const override { return _maxLevel; }
    int Level() const override { return _level; }
    float Value() const override;
    int Cost() const override;
    void Init(IDataManager* dataManager) override;
    void SetLevel(int level) override;
    void LevelUp() override;
    void Reset() override;
    bool IsMaxLevel() const override { return _level >= _maxLevel; }

    /// The store key, built from the current name (ASCII letters lower-cased).
    std::string DataKey() const;

protected:
    /// For authored perks, whose key carries a different prefix.
    PerkImpl(std::string keyPrefix, std::string perkName, float baseValue, float valuePerLevel,
             int baseCost, int costPerLevel, int maxLevel);

private:
    PerkLevelEvent _onPerkLevelChanged;
    std::string _perkName;
    float _baseValue;
    float _valuePerLevel;
    int _baseCost;
    int _costPerLevel;
    int _maxLevel;
    int _level = 0;
    IDataManager* _dataManager = nullptr;
    std::string _keyPrefix;
};

}  // namespace KOZ::PrototypeTemplate
