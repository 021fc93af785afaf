// The component on the root of a chunk template: an authored piece of track with a start tile,
// an end tile and a difficulty that random levels match against.
#pragma once

#include "level/LevelTile.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace KOZ::PrototypeTemplate {

class LevelChunk final : public engine::Component {
public:
    /// nullptr when unset or destroyed.
    LevelStartTile* StartTile() const { return _startTile.Get(); }
    LevelEndTile* EndTile() const { return _endTile.Get(); }
    /// The value random levels draw chunks by.
    int Difficulty() const { return _difficulty; }

    void SetStartTile(LevelStartTile* tile) { _startTile = tile; }
    void SetEndTile(LevelEndTile* tile) { _endTile = tile; }
    void SetDifficulty(int difficulty) { _difficulty = difficulty; }

    /// Fills the tiles with the first start tile and the first end tile of this object and its
    /// descendants (depth first), as the editor does when the component is reset.
    void Reset();

private:
    engine::Ref<LevelStartTile> _startTile;
    engine::Ref<LevelEndTile> _endTile;
    int _difficulty = 0;
};

}  // namespace KOZ::PrototypeTemplate
