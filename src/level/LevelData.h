// One entry of the level list: a fixed, authored list of chunks, or a number of chunks drawn by
// weighted difficulty from a shared chunk set, covering several consecutive level numbers.
#pragma once

#include <vector>

#include "level/LevelChunkSet.h"
#include "level/LevelChunkTemplate.h"

namespace engine {
class Random;
class Scene;
}  // namespace engine

namespace KOZ::PrototypeTemplate {

class LevelComposed;

/// How an entry's chunks are obtained.
enum class LevelType : int { Fixed = 0, Random = 1 };

/// The relative weight of one difficulty value in a random draw.
struct LevelDifficulty {
    int Difficulty = 0;  ///< the value chunks are matched against
    int Weight = 0;      ///< relative weight of this difficulty
};

/// Inclusive range of the number of chunks of a random entry.
struct LevelChunkCount {
    int Min = 1;
    int Max = 3;
};

class LevelData {
public:
    /// A fixed entry without chunks, one difficulty (0, 0).
    LevelData() = default;

    ::KOZ::PrototypeTemplate::LevelType LevelType() const { return _levelType; }
    /// Level numbers a random entry covers (a fixed entry covers one, whatever this says).
    int LevelCount() const { return _levelCount; }
    const std::vector<LevelChunkTemplatePtr>& FixedChunks() const { return _fixedChunks; }
    const LevelChunkCount& ChunkCount() const { return _chunkCount; }
    const std::vector<LevelDifficulty>& LevelDifficulties() const { return _levelDifficulties; }

    void SetLevelType(::KOZ::PrototypeTemplate::LevelType type) { _levelType = type; }
    void SetLevelCount(int count) { _levelCount = count; }
    void SetChunkCount(LevelChunkCount count) { _chunkCount = count; }
    void SetLevelDifficulties(std::vector<LevelDifficulty> difficulties) {
        _levelDifficulties = std::move(difficulties);
    }
    /// Replaces the fixed chunks.
    void Init(std::vector<LevelChunkTemplatePtr> chunks) { _fixedChunks = std::move(chunks); }

    /// The fixed chunks, or a fresh random draw for a random entry (which needs `chunkSet`).
    std::vector<LevelChunkTemplatePtr> GetChunks(const LevelChunkSet* chunkSet,
                                                 engine::Random& random) const;
    /// A chunk count in the inclusive range, then for each slot a difficulty and one chunk of
    /// it. Throws std::runtime_error without a chunk set or for a difficulty the set lacks.
    std::vector<LevelChunkTemplatePtr> GetRandomChunks(const LevelChunkSet* chunkSet,
                                                       engine::Random& random) const;
    /// A new object "Level <levelId>" with a LevelComposed, holding copies of the entry's chunks
    /// chained end point to start point from the origin. Throws std::runtime_error (and leaves
    /// nothing behind) when there is no chunk or a template lacks its tiles.
    LevelComposed& BuildLevel(engine::Scene& scene, const LevelChunkSet* chunkSet, int levelId,
                              engine::Random& random) const;

    // --- steps of the random draw ---
    /// Sum of the weights.
    int GetTotalWeight() const;
    /// r drawn from 0 to the total weight inclusive; the first entry takes r up to its weight,
    /// the next the following weight's worth, and so on; 0 when the walk ends without a result.
    int GetRandomChunkDifficulty(engine::Random& random) const;
    /// The set's chunks of that difficulty, in set order.
    std::vector<LevelChunkTemplatePtr> GetAllChunksForDifficulty(const LevelChunkSet& chunkSet,
                                                                 int difficulty) const;
    /// One of them, drawn uniformly; std::runtime_error when there is none.
    LevelChunkTemplatePtr GetLevelChunkForDifficulty(const LevelChunkSet& chunkSet, int difficulty,
                                                     engine::Random& random) const;

private:
    ::KOZ::PrototypeTemplate::LevelType _levelType = ::KOZ::PrototypeTemplate::LevelType::Fixed;
    std::vector<LevelChunkTemplatePtr> _fixedChunks;
    int _levelCount = 0;
    LevelChunkCount _chunkCount;
    std::vector<LevelDifficulty> _levelDifficulties{LevelDifficulty{0, 0}};
};

}  // namespace KOZ::PrototypeTemplate
