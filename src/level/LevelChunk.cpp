/*
 * Refills the chunk's two tile references from its object tree, replacing whatever was set before.
 */
#include "level/LevelChunk.h"

#include "platform/core/GameObject.h"

namespace KOZ::PrototypeTemplate {

void LevelChunk::Reset() {
    _startTile = GetGameObject().GetComponentInChildren<LevelStartTile>(true);
    _endTile = GetGameObject().GetComponentInChildren<LevelEndTile>(true);
}

}  // namespace KOZ::PrototypeTemplate
