// The level loop: initializes the game's managers in a fixed order once the coordinator is
// ready, then loads a level, plays it, and after the win or lose window has closed loads the
// next (or the same) level and saves the game's data store.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

class FlowManager final : public engine::Component {
public:
    /// Raised at the end of every level load.
    using LoadLevelEvent = engine::Event<>;

    /// Raised at the end of every level load; the headless run report listens (level_loaded).
    LoadLevelEvent OnLoadLevel;

    /// Once, on the coordinator's Ready: the data store, the interface, the bullet pools, the
    /// character, the level manager, the grass and the ambiance (when the scene has one), then
    /// the first level load.
    void Init();
    /// A level start: playing again, the level object for the stored level number, the level
    /// windows, the character at the start of the right lane, the bullets back in their pools,
    /// the cameras and the grass reset, the level's ambiance, then OnLoadLevel.
    void LoadLevel();
    /// The level manager's progress reached 1: the level is finished and the character walks
    /// past `endPos` (the end marker's world position) and celebrates.
    void ReachEndLevel(const glm::vec3& endPos);
    /// The celebration is over: the win window opens.
    void Win();
    /// The character died: the level is finished and the lose window opens.
    void Lose();
    /// The win window has closed: the level number goes up, the next level loads, the store is
    /// written.
    void OnWinWindowClosed();
    /// The lose window has closed: the same level loads again, the store is written.
    void OnLoseWindowClosed();
};
