// The headless runner's player: holds the screen to step out into the open lane when a cover wall
// stands ahead within a few units (so also when the character is stopped behind one), and lets go
// once the right lane is free beside and ahead of the character, so the game's own lane rules
// bring it back into cover.
#pragma once

#include <glm/vec3.hpp>

namespace engine {
class Physics;
}

class AutoplayBot {
public:
    struct Settings {
        float RightLaneX = 2.0f;
        /// The character's forward wall ray length (tuning); the sideways probe looks this far
        /// ahead, as the game's own check does.
        float WallStopDistance = 2.0f;
        /// How much farther than the stop distance a wall ahead makes the bot step out.
        float LookAhead = 3.0f;
    };

    AutoplayBot() = default;
    explicit AutoplayBot(const Settings& settings) : _settings(settings) {}

    /// Whether the screen is held during the next frame, from where the character stands now.
    /// Uses the physics' ray casts (solid colliders only, as the game's wall checks do).
    bool Decide(engine::Physics& physics, const glm::vec3& characterPosition);
    /// Forgets the current hold (a level load puts the character back at the start).
    void Reset();

    bool Holding() const { return _holding; }
    const Settings& GetSettings() const { return _settings; }

private:
    bool WallAhead(engine::Physics& physics, const glm::vec3& p) const;
    bool RightLaneFree(engine::Physics& physics, const glm::vec3& p) const;

    Settings _settings;
    bool _holding = false;
};
