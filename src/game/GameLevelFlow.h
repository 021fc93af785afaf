// What the level manager asks of the game, answered by the game root and the flow: the playing
// flag, the character's z, the level window, and the flow steps for a reached end and a level
// picked in the debug panel.
#pragma once

#include "level/ILevelFlow.h"

class GameLevelFlow final : public ILevelFlow {
public:
    bool IsGamePlaying() const override;
    float CharacterZ() const override;
    void InitLevelUI(KOZ::PrototypeTemplate::ILevel& level) override;
    void ReachEndLevel(const glm::vec3& endPosition) override;
    void OnEndScreenClosed() override;
    void LoadLevel() override;
};
