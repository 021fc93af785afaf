// A named upgrade level, capped at a maximum, whose value and cost grow linearly per level.
#pragma once

#include <string>

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

class IDataManager;

using PerkLevelEvent = engine::Event<int>;

class IPerk {
public:
    virtual ~IPerk() = default;

    virtual PerkLevelEvent& OnPerkLevelChanged() = 0;
    virtual const std::string& PerkName() const = 0;
    virtual float BaseValue() const = 0;
    virtual float ValuePerLevel() const = 0;
    virtual int BaseCost() const = 0;
    virtual int CostPerLevel() const = 0;
    virtual int MaxLevel() const = 0;
    virtual int Level() const = 0;
    /// BaseValue + ValuePerLevel × Level.
    virtual float Value() const = 0;
    /// BaseCost + Level × CostPerLevel (32-bit, wrapping).
    virtual int Cost() const = 0;
    /// Applies the stored level (0 when missing) through SetLevel, which raises and stores it.
    virtual void Init(IDataManager* dataManager) = 0;
    /// Refuses a negative level (std::out_of_range); a level above MaxLevel becomes MaxLevel.
    virtual void SetLevel(int level) = 0;
    virtual void LevelUp() = 0;
    virtual void Reset() = 0;
    virtual bool IsMaxLevel() const = 0;
};

}  // namespace KOZ::PrototypeTemplate
