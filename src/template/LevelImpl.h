// The template's level value: a number stored under "Level_<name>_level" and an in-memory
// progression that every level change resets to 0.
#pragma once

#include <string>

#include "template/ILevel.h"

namespace KOZ::PrototypeTemplate {

class LevelImpl final : public ILevel {
public:
    explicit LevelImpl(std::string levelName);

    LevelEvent& OnLevelChanged() override { return _onLevelChanged; }
    ProgressionEvent& OnProgressionChanged() override { return _onProgressionChanged; }
    const std::string& LevelName() const override { return _levelName; }
    int Level() const override { return _level; }
    float Progression() const override { return _progression; }
    void Init(IDataManager* dataManager) override;
    void SetLevel(int level) override;
    void LevelUp() override;
    void SetProgression(float progression) override;
    void ResetCurrentLevel() override;
    void Reset() override;

    /// The store key, built from the current name.
    std::string DataKey() const { return "Level_" + _levelName + "_level"; }

private:
    LevelEvent _onLevelChanged;
    ProgressionEvent _onProgressionChanged;
    std::string _levelName;
    int _level = 0;
    float _progression = 0.0f;
    IDataManager* _dataManager = nullptr;
};

}  // namespace KOZ::PrototypeTemplate
