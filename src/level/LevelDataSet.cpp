/*
 * Maps a level number to the entry that covers it and builds that entry's level. Entries cover
 * consecutive numbers from 0, so the lookup adds up their counts until the sum passes the number.
 */
#include "level/LevelDataSet.h"

#include <cstdint>
#include <stdexcept>

#include "level/LevelComposed.h"

namespace KOZ::PrototypeTemplate {

namespace {

std::int64_t CountOf(const LevelData& entry) {
    return entry.LevelType() == LevelType::Fixed ? 1 : entry.LevelCount();
}

// The entry at which the running count first exceeds `levelId`, or nullptr.
const LevelDataPtr* Walk(const std::vector<LevelDataPtr>& entries, std::int64_t levelId) {
    // For a fixed entry, a random one covering 3 and another fixed one, the sums are 1, 4 and 5:
    // level 3 falls in the second entry and level 5 in none.
    std::int64_t count = 0;
    for (const LevelDataPtr& entry : entries) {
        count += CountOf(*entry);
        if (count > levelId)
            return &entry;
    }
    return nullptr;
}

}  // namespace

const LevelDataPtr& LevelDataSet::GetLevelData(int levelId, bool loop) const {
    if (_levelData.empty())
        throw std::runtime_error("The level data set has no level entries");
    for (const LevelDataPtr& entry : _levelData) {
        if (entry == nullptr)
            throw std::runtime_error("The level data set holds an empty entry");
    }
    if (levelId < 0)
        return _levelData.front();
    if (const LevelDataPtr* found = Walk(_levelData, levelId))
        return *found;
    std::int64_t total = 0;
    for (const LevelDataPtr& entry : _levelData)
        total += CountOf(*entry);
    // A total of 0 (random entries covering no number) has nothing to loop over.
    if (loop && total > 0) {
        // With that total of 5, level 7 wraps to 2.
        if (const LevelDataPtr* found = Walk(_levelData, levelId % total))
            return *found;
    }
    return _levelData.back();
}

LevelComposed& LevelDataSet::BuildLevel(engine::Scene& scene, int levelId,
                                        engine::Random& random) const {
    // Without looping, numbers past the end reuse the last entry, but the built level keeps the
    // requested number.
    return GetLevelData(levelId, false)->BuildLevel(scene, _levelChunkSet.get(), levelId, random);
}

}  // namespace KOZ::PrototypeTemplate
