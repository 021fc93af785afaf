// Owns the current level: keeps the stored level number, turns it into a level object under the
// level holder, places the end marker, measures the character's progress every frame while a
// level is played and tells the flow when the end is reached. Also answers the debug panel's
// level override.
#pragma once

#include <memory>

#include "level/ILevelFlow.h"
#include "level/LevelDataSet.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "template/ILevel.h"

namespace KOZ::PrototypeTemplate {
class IDataManager;
}

class LevelManager final : public engine::Component {
public:
    /// Name of the level value (its store key is "Level_quorvane_level").
    static constexpr const char* LevelName = "quorvane";
    /// The end marker stands this far before the end tile.
    static constexpr float EndMarkerOffset = 2.0f;

    // --- authored references ---
    void SetLevelDataSet(std::shared_ptr<const KOZ::PrototypeTemplate::LevelDataSet> dataSet) {
        _levelDataSet = std::move(dataSet);
    }
    void SetLevelHolder(engine::Transform* holder) { _levelHolder = holder; }
    /// The start marker; kept for the scene, never moved or read here.
    void SetTileStart(engine::Transform* tile) { _tileStart = tile; }
    void SetTileEnd(engine::Transform* tile) { _tileEnd = tile; }
    /// The game around the manager (non-owning; must outlive it). Without one nothing is
    /// measured, and a debug override reloads the level by itself.
    void SetFlow(ILevelFlow* flow) { _flow = flow; }
    /// The game around the manager; nullptr when unset.
    ILevelFlow* Flow() const { return _flow; }

    // --- accessors ---
    /// The entry of the level being played; nullptr before the first load.
    const KOZ::PrototypeTemplate::LevelData* CurrentLevelData() const {
        return _currentLevelData.get();
    }
    engine::Transform* LevelHolder() const { return _levelHolder.Get(); }
    engine::Transform* TileStart() const { return _tileStart.Get(); }
    engine::Transform* TileEnd() const { return _tileEnd.Get(); }
    /// The object created by the last load; nullptr before it or once destroyed.
    engine::GameObject* CurrentLevelObject() const { return _currentLevelObj.Get(); }
    /// The level value; nullptr before Init.
    KOZ::PrototypeTemplate::ILevel* Level() const { return _level.get(); }
    /// The stored level number, counted from 0. Throws std::runtime_error before Init.
    int LevelId() const;
    /// z of the end tile progress is measured against (holder space); 0 before the first load.
    float EndTileZ() const { return _endTileZ; }

    // --- operations ---
    /// Creates the level value "quorvane" from the store, hands it to the interface and
    /// subscribes to the debug level and reset hooks. Called once by the flow.
    void Init(KOZ::PrototypeTemplate::IDataManager& dataManager);
    /// Replaces the level object with the one for the stored level number (looping past the
    /// last entry) and places the end marker. Throws std::runtime_error for an entry that cannot
    /// be built; the previous level is gone by then.
    void LoadLevel();
    /// Moves the end marker to (0, 0, end tile z - 2).
    void SetEndTile();
    /// The stored level number grows by one.
    void LevelUp();
    /// Debug hook: `level` counted from 1 is stored, the data store written, the level reloaded.
    void OverrideLevel(int level);
    /// Debug reset hook: stops answering level overrides.
    void ResetAll();

    /// Progress measuring.
    void Update() override;
    void OnDestroy() override;

private:
    KOZ::PrototypeTemplate::ILevel& RequireLevel() const;
    void DestroyPreviousLevel(engine::Transform& holder);
    float LoadFixed(const KOZ::PrototypeTemplate::LevelData& entry, engine::Transform& holder);
    float LoadRandom(const KOZ::PrototypeTemplate::LevelData& entry, engine::Transform& holder);

    std::shared_ptr<const KOZ::PrototypeTemplate::LevelDataSet> _levelDataSet;
    engine::Ref<engine::Transform> _levelHolder;
    engine::Ref<engine::Transform> _tileStart;
    engine::Ref<engine::Transform> _tileEnd;
    KOZ::PrototypeTemplate::LevelDataPtr _currentLevelData;
    std::unique_ptr<KOZ::PrototypeTemplate::ILevel> _level;
    engine::Ref<engine::GameObject> _currentLevelObj;
    ILevelFlow* _flow = nullptr;
    float _endTileZ = 0.0f;
    bool _endReported = false;  ///< the end of the current level has been handed to the flow
};
