/*
 * Holds a perk's level and works out its value and cost from it on demand. Init, LevelUp and Reset
 * all go through SetLevel, which checks the range, notifies listeners and then writes to the store
 * if there is one.
 */
#include "template/PerkImpl.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "template/IDataManager.h"
#include "template/TemplateUtils.h"

namespace KOZ::PrototypeTemplate {

PerkImpl::PerkImpl(std::string perkName, float baseValue, float valuePerLevel, int baseCost,
                   int costPerLevel, int maxLevel)
    : PerkImpl("Perks_", std::move(perkName), baseValue, valuePerLevel, baseCost, costPerLevel,
               maxLevel) {}

PerkImpl::PerkImpl(std::string keyPrefix, std::string perkName, float baseValue,
                   float valuePerLevel, int baseCost, int costPerLevel, int maxLevel)
    : _perkName(std::move(perkName)),
      _baseValue(baseValue),
      _valuePerLevel(valuePerLevel),
      _baseCost(baseCost),
      _costPerLevel(costPerLevel),
      _maxLevel(maxLevel),
      _keyPrefix(std::move(keyPrefix)) {}

std::string PerkImpl::DataKey() const {
    std::string key = _keyPrefix;
    for (const char c : _perkName) {
        // Only A to Z change, and the prefix stays as given: "Perks_" with "Speed" gives
        // "Perks_speed_level". Names that differ only in case share one key.
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    key += "_level";
    return key;
}

float PerkImpl::Value() const {
    return _baseValue + _valuePerLevel * static_cast<float>(_level);
}

int PerkImpl::Cost() const {
    // 32-bit wrap-around instead of undefined behaviour on overflow.
    const auto product =
        static_cast<std::uint32_t>(_level) * static_cast<std::uint32_t>(_costPerLevel);
    // A base of 100 with 25 per level costs 175 at level 3.
    return static_cast<int>(static_cast<std::uint32_t>(_baseCost) + product);
}

void PerkImpl::Init(IDataManager* dataManager) {
    _dataManager = dataManager;
    // A negative stored level can only come from a damaged file; it reads as no level.
    const int stored = TryReadInt32(_dataManager, DataKey()).value_or(0);
    // Going through SetLevel caps a stored level above the maximum, writes the result back and
    // notifies listeners even on load.
    SetLevel(stored < 0 ? 0 : stored);
}

void PerkImpl::SetLevel(int level) {
    // Throws before anything changes, so the previous level stays in force.
    if (level < 0) {
        throw std::out_of_range("Cannot set a negative level for the perk " + _perkName);
    }
    const int result = level > _maxLevel ? _maxLevel : level;
    _level = result;
    _onPerkLevelChanged.Invoke(result);
    if (_dataManager != nullptr)
        _dataManager->SetData(DataKey(), _level);
}

void PerkImpl::LevelUp() {
    // At the maximum the level stays put, yet listeners are still called. Saturating keeps the sum
    // from turning negative, which SetLevel rejects.
    SetLevel(TemplateUtils::SaturatingAdd(_level, 1));
}

void PerkImpl::Reset() {
    SetLevel(0);
}

}  // namespace KOZ::PrototypeTemplate
