// A named level number with the progression through the current level; the number is kept in
// a data store, the progression only in memory.
#pragma once

#include <string>

#include "platform/core/Event.h"

namespace KOZ::PrototypeTemplate {

class IDataManager;

using LevelEvent = engine::Event<int>;
using ProgressionEvent = engine::Event<float>;

class ILevel {
public:
    virtual ~ILevel() = default;

    virtual LevelEvent& OnLevelChanged() = 0;
    virtual ProgressionEvent& OnProgressionChanged() = 0;
    virtual const std::string& LevelName() const = 0;
    virtual int Level() const = 0;
    /// Fraction of the current level covered; not bounded.
    virtual float Progression() const = 0;
    /// Reads the stored level; `dataManager` may be null (values stay in memory).
    virtual void Init(IDataManager* dataManager) = 0;
    virtual void SetLevel(int level) = 0;
    virtual void LevelUp() = 0;
    virtual void SetProgression(float progression) = 0;
    virtual void ResetCurrentLevel() = 0;
    virtual void Reset() = 0;
};

}  // namespace KOZ::PrototypeTemplate
