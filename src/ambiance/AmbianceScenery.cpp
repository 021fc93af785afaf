/*
 * Snaps the holder's z to a whole multiple of the period, leaving x and y alone.
 */
#include "ambiance/AmbianceScenery.h"

#include <cmath>
#include <stdexcept>
#include <utility>

void AmbianceScenery::SetFollow(engine::Ref<engine::Transform> target, float period) {
    if (!(period > 0.0f))
        throw std::invalid_argument("AmbianceScenery: the period must be positive");
    _target = std::move(target);
    _period = period;
}

void AmbianceScenery::LateUpdate() {
    const engine::Transform* target = _target.Get();
    if (target == nullptr)
        return;
    // Rounding down also holds below zero: with a period of 12, z 30 gives 24 and z -5 gives -12.
    const float z = std::floor(target->Position().z / _period) * _period;
    const glm::vec3 here = GetTransform().Position();
    if (here.z != z)
        GetTransform().SetPosition({here.x, here.y, z});
}
