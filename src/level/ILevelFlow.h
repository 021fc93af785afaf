// What the level manager asks of the game around it: the playing flag and the character's z for
// the progress measure, the interface that shows the level, and the flow calls for a reached end
// and a level picked in the debug panel. The game root provides it; tests give their own.
#pragma once

#include <glm/vec3.hpp>

namespace KOZ::PrototypeTemplate {
class ILevel;
}

class ILevelFlow {
public:
    virtual ~ILevelFlow() = default;

    /// GameManager.IsGamePlaying: a level is being played.
    virtual bool IsGamePlaying() const = 0;
    /// z of the running character, world units.
    virtual float CharacterZ() const = 0;
    /// UIManager.InitLevelUI: the interface shows this level value from now on.
    virtual void InitLevelUI(KOZ::PrototypeTemplate::ILevel& level) = 0;
    /// FlowManager.ReachEndLevel: the end marker's world position.
    virtual void ReachEndLevel(const glm::vec3& endPosition) = 0;
    /// GameManager.OnEndScreenClosed: the game's data store is written.
    virtual void OnEndScreenClosed() = 0;
    /// FlowManager.LoadLevel: the whole level start (which calls LevelManager.LoadLevel).
    virtual void LoadLevel() = 0;
};
