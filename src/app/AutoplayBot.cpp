#include "app/AutoplayBot.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace {

constexpr const char* WallTag = "Wall";
/// Rays start at chest height, as the character's own checks do.
constexpr float EyeHeight = 1.0f;
/// Lateral length of the sideways probe (the game's own is 10 units).
constexpr float SideProbeLength = 10.0f;

bool HitsWall(engine::Physics& physics, const glm::vec3& origin, const glm::vec3& direction,
              float length) {
    const auto hit = physics.Raycast(origin, direction, length);
    return hit && hit->GetGameObject().CompareTag(WallTag);
}

}  // namespace

bool AutoplayBot::WallAhead(engine::Physics& physics, const glm::vec3& p) const {
    return HitsWall(physics, {p.x + 0.5f, p.y + EyeHeight, p.z}, {0.0f, 0.0f, 1.0f},
                    _settings.WallStopDistance + _settings.LookAhead);
}

bool AutoplayBot::RightLaneFree(engine::Physics& physics, const glm::vec3& p) const {
    const glm::vec3 side{1.0f, 0.0f, 0.0f};
    const float y = p.y + EyeHeight;
    // Beside the character now, and beside the path where the game's own check looks.
    if (HitsWall(physics, {p.x, y, p.z}, side, SideProbeLength))
        return false;
    if (HitsWall(physics, {p.x, y, p.z + _settings.WallStopDistance}, side, SideProbeLength))
        return false;
    // And no wall just ahead in the right lane that would stop it again at once.
    return !HitsWall(physics, {_settings.RightLaneX + 0.5f, y, p.z}, {0.0f, 0.0f, 1.0f},
                     _settings.WallStopDistance + _settings.LookAhead);
}

bool AutoplayBot::Decide(engine::Physics& physics, const glm::vec3& characterPosition) {
    if (!_holding) {
        _holding = WallAhead(physics, characterPosition);
    } else if (RightLaneFree(physics, characterPosition)) {
        _holding = false;
    }
    return _holding;
}

void AutoplayBot::Reset() {
    _holding = false;
}
