/*
 * Keeps a level number and its progression; changes after Init go through SetLevel, which tells
 * listeners, writes to the store if there is one, and then zeroes the progression.
 */
#include "template/LevelImpl.h"

#include <utility>

#include "template/IDataManager.h"
#include "template/TemplateUtils.h"

namespace KOZ::PrototypeTemplate {

LevelImpl::LevelImpl(std::string levelName) : _levelName(std::move(levelName)) {}

void LevelImpl::Init(IDataManager* dataManager) {
    _dataManager = dataManager;
    // Assigned directly, so loading sends no event and writes nothing back.
    _level = TryReadInt32(_dataManager, DataKey()).value_or(0);
    _progression = 0.0f;
}

void LevelImpl::SetLevel(int level) {
    _level = level;
    // Level listeners run before the store write and the reset, so they still see the old
    // progression.
    _onLevelChanged.Invoke(level);
    if (_dataManager != nullptr)
        _dataManager->SetData(DataKey(), _level);
    SetProgression(0.0f);
}

void LevelImpl::LevelUp() {
    // The last level number stays the last one rather than wrapping around.
    SetLevel(TemplateUtils::SaturatingAdd(_level, 1));
}

void LevelImpl::SetProgression(float progression) {
    _progression = progression;
    _onProgressionChanged.Invoke(progression);
}

void LevelImpl::ResetCurrentLevel() {
    SetProgression(0.0f);
}

void LevelImpl::Reset() {
    SetLevel(0);
}

}  // namespace KOZ::PrototypeTemplate
