// The game's level list: maps a level number onto its entry (looping past the end when asked)
// and holds the chunk set that random entries draw from.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "level/LevelChunkSet.h"
#include "level/LevelData.h"

namespace engine {
class Random;
class Scene;
}  // namespace engine

namespace KOZ::PrototypeTemplate {

class LevelComposed;

using LevelDataPtr = std::shared_ptr<const LevelData>;

class LevelDataSet {
public:
    LevelDataSet() = default;
    LevelDataSet(std::vector<LevelDataPtr> levelData,
                 std::shared_ptr<const ::KOZ::PrototypeTemplate::LevelChunkSet> chunkSet)
        : _levelData(std::move(levelData)), _levelChunkSet(std::move(chunkSet)) {}

    /// The entries in level order.
    const std::vector<LevelDataPtr>& LevelData() const { return _levelData; }
    /// nullptr when the set has none (then no entry may be random).
    const ::KOZ::PrototypeTemplate::LevelChunkSet* LevelChunkSet() const {
        return _levelChunkSet.get();
    }

    /// The entry for a level number: a fixed entry covers one number, a random one its level
    /// count. Past the last number: the last entry, or with `loop` the number modulo the total.
    /// A negative number gives the first entry. Throws std::runtime_error when there are no
    /// entries.
    const LevelDataPtr& GetLevelData(int levelId, bool loop) const;
    /// The entry for `levelId` (without loop) composed into a new level object.
    LevelComposed& BuildLevel(engine::Scene& scene, int levelId, engine::Random& random) const;

private:
    std::vector<LevelDataPtr> _levelData;
    std::shared_ptr<const ::KOZ::PrototypeTemplate::LevelChunkSet> _levelChunkSet;
};

}  // namespace KOZ::PrototypeTemplate
