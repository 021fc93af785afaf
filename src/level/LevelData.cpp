/*
 * Picks the chunks of one level entry and assembles them into a scene object. BuildLevel first
 * settles the whole chunk list through GetChunks, which hands back the fixed list or draws a
 * random one by count, difficulty and matching template. It then instantiates each template in
 * turn, carrying the end point of one copy forward as the place and rotation of the next. Entries
 * are not changed by building, so a random entry draws anew on each call, and its result depends
 * on the state of the generator passed in.
 */
#include "level/LevelData.h"

#include <stdexcept>
#include <string>

#include "level/LevelChunk.h"
#include "level/LevelComposed.h"
#include "level/LevelTile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace KOZ::PrototypeTemplate {

namespace {

std::runtime_error TemplateFault(const LevelChunkTemplate& chunk, const std::string& problem) {
    return std::runtime_error("Chunk template \"" + chunk.Name() + "\" " + problem);
}

}  // namespace

std::vector<LevelChunkTemplatePtr> LevelData::GetChunks(const LevelChunkSet* chunkSet,
                                                        engine::Random& random) const {
    if (_levelType == ::KOZ::PrototypeTemplate::LevelType::Random)
        return GetRandomChunks(chunkSet, random);
    return _fixedChunks;
}

std::vector<LevelChunkTemplatePtr> LevelData::GetRandomChunks(const LevelChunkSet* chunkSet,
                                                              engine::Random& random) const {
    if (chunkSet == nullptr)
        throw std::runtime_error("A random level entry needs a chunk set to draw from");
    // Range leaves out its upper bound, so the + 1 makes Max reachable: Min 1 and Max 3 give 1, 2
    // or 3 chunks.
    const int count = random.Range(_chunkCount.Min, _chunkCount.Max + 1);
    std::vector<LevelChunkTemplatePtr> chunks;
    // A negative count would turn into a huge size in the cast; it reserves nothing here and the
    // loop below does not run.
    chunks.reserve(count > 0 ? static_cast<std::size_t>(count) : 0u);
    for (int i = 0; i < count; ++i) {
        // Slots are drawn independently, so one template can appear several times in a level.
        const int difficulty = GetRandomChunkDifficulty(random);
        chunks.push_back(GetLevelChunkForDifficulty(*chunkSet, difficulty, random));
    }
    return chunks;
}

int LevelData::GetTotalWeight() const {
    int total = 0;
    for (const LevelDifficulty& d : _levelDifficulties)
        total += d.Weight;
    return total;
}

int LevelData::GetRandomChunkDifficulty(engine::Random& random) const {
    // With weights 1 and 3, r runs from 0 to 4: 0 and 1 select the first entry, while 2 to 4 drop
    // to 1 to 3 after the subtraction and select the second.
    int r = random.Range(0, GetTotalWeight() + 1);
    for (const LevelDifficulty& d : _levelDifficulties) {
        if (r <= d.Weight)
            return d.Difficulty;
        r -= d.Weight;
    }
    // With non-negative weights only an empty list gets here, since r never exceeds the total.
    return 0;
}

std::vector<LevelChunkTemplatePtr> LevelData::GetAllChunksForDifficulty(
    const LevelChunkSet& chunkSet, int difficulty) const {
    std::vector<LevelChunkTemplatePtr> matching;
    // Empty slots in the set are skipped, and a template listed twice is kept twice, which doubles
    // its chance in the draw.
    for (const LevelChunkTemplatePtr& chunk : chunkSet.LevelChunks()) {
        if (chunk != nullptr && chunk->Difficulty() == difficulty)
            matching.push_back(chunk);
    }
    return matching;
}

LevelChunkTemplatePtr LevelData::GetLevelChunkForDifficulty(const LevelChunkSet& chunkSet,
                                                            int difficulty,
                                                            engine::Random& random) const {
    const std::vector<LevelChunkTemplatePtr> matching =
        GetAllChunksForDifficulty(chunkSet, difficulty);
    // Must come before the draw, because an empty list has no valid index to return.
    if (matching.empty()) {
        throw std::runtime_error("The chunk set has no chunk of difficulty " +
                                 std::to_string(difficulty));
    }
    return matching[static_cast<std::size_t>(random.Range(0, static_cast<int>(matching.size())))];
}

LevelComposed& LevelData::BuildLevel(engine::Scene& scene, const LevelChunkSet* chunkSet,
                                     int levelId, engine::Random& random) const {
    // Drawn before anything is created, so a bad draw leaves the scene untouched.
    const std::vector<LevelChunkTemplatePtr> chunks = GetChunks(chunkSet, random);
    if (chunks.empty())
        throw std::runtime_error("Level " + std::to_string(levelId) + " has no chunks to build");
    for (const LevelChunkTemplatePtr& chunk : chunks) {
        if (chunk == nullptr)
            throw std::runtime_error("Level " + std::to_string(levelId) + " lists an empty chunk");
    }

    engine::GameObject& composedObject = scene.CreateGameObject("Level " + std::to_string(levelId));
    LevelComposed& composed = composedObject.AddComponent<LevelComposed>();
    engine::Transform& composedTransform = composedObject.GetTransform();

    glm::vec3 point{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    try {
        for (const LevelChunkTemplatePtr& chunk : chunks) {
            engine::GameObject& copy = scene.Instantiate(chunk->Prefab());
            engine::Transform& t = copy.GetTransform();
            // Parented first so a failure below is cleaned up with the composed object.
            t.SetParent(&composedTransform, true);
            copy.SetName(chunk->Name());

            // The lookup is on the copy, not the template, so the tile positions read below are
            // those of the placed object.
            const LevelChunk* levelChunk = copy.GetComponent<LevelChunk>();
            if (levelChunk == nullptr)
                throw TemplateFault(*chunk, "has no LevelChunk on its root");
            const LevelStartTile* startTile = levelChunk->StartTile();
            if (startTile == nullptr || startTile->StartPoint() == nullptr)
                throw TemplateFault(*chunk, "has no start tile with a start point");
            const LevelEndTile* endTile = levelChunk->EndTile();
            if (endTile == nullptr || endTile->EndPoint() == nullptr)
                throw TemplateFault(*chunk, "has no end tile with an end point");

            // Turn before measuring: rotating the root swings the start point around it, so an
            // offset taken earlier would put the chunk in the wrong place.
            t.SetRotation(rotation);
            // The start point's offset from the root, after the turn: the copy moves so that
            // its start point lands on the chaining point wherever the template's root lies.
            const glm::vec3 startOffset = startTile->StartPoint()->Position() - t.Position();
            // For an unrotated chunk with its start at z -5 and its end at z 5 from the root, a
            // chaining point at z 0 puts the root at z 5 and the next chaining point at z 10.
            t.SetPosition(point - startOffset);

            // Read only after the copy has been moved and turned, so bends add up along the chain.
            point = endTile->EndPoint()->Position();
            rotation = endTile->EndPoint()->Rotation();
        }
    } catch (...) {
        scene.Destroy(composedObject);
        throw;
    }

    composed.SetChunks(chunks);
    return composed;
}

}  // namespace KOZ::PrototypeTemplate
