// A chunk template: the prefab that builds a chunk (a root carrying a LevelChunk, with a start
// tile and an end tile below it) and the facts of that chunk that are read without a copy.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "platform/core/Prefab.h"

namespace KOZ::PrototypeTemplate {

class LevelChunkTemplate {
public:
    /// `difficulty` and `endTilePosition` must describe what the prefab builds: the difficulty
    /// of its root's LevelChunk and where its LevelEndTile object stands when the copy stands
    /// at the prefab's own placement with no parent.
    LevelChunkTemplate(engine::Prefab prefab, int difficulty, glm::vec3 endTilePosition)
        : _prefab(std::move(prefab)), _difficulty(difficulty), _endTilePosition(endTilePosition) {}

    const engine::Prefab& Prefab() const { return _prefab; }
    const std::string& Name() const { return _prefab.Name(); }
    int Difficulty() const { return _difficulty; }
    /// World position of the end tile (the tile object, not its point) at the own placement.
    const glm::vec3& EndTilePosition() const { return _endTilePosition; }

private:
    engine::Prefab _prefab;
    int _difficulty;
    glm::vec3 _endTilePosition;
};

/// Templates are shared by the entries and the chunk set that list them.
using LevelChunkTemplatePtr = std::shared_ptr<const LevelChunkTemplate>;

}  // namespace KOZ::PrototypeTemplate
