/*
 * Covers a patch with pooled blades on a regular grid. Start derives the blade counts from the
 * patch's scale and the spacings, then picks and places one blade per grid cell. Spacings and
 * offsets must therefore be set before Start runs.
 */
#include "level/Grass.h"

#include <cmath>
#include <stdexcept>

#include "game/GameManager.h"
#include "level/GrassBlade.h"
#include "level/GrassManager.h"
#include "platform/core/Transform.h"

void Grass::SetRatios(float grassXRatio, float grassZRatio) {
    _grassXRatio = grassXRatio;
    _grassZRatio = grassZRatio;
}

void Grass::SetOffsets(float offsetX, float offsetZ) {
    _offsetX = offsetX;
    _offsetZ = offsetZ;
}

// For 2.5 the floor 2 is even and stays; for -2.5 the floor -3 is odd and rises to -2.
int Grass::RoundHalfToEven(float value) {
    const float floor = std::floor(value);
    const float rest = value - floor;
    int n = static_cast<int>(floor);
    if (rest > 0.5f || (rest == 0.5f && n % 2 != 0))
        ++n;
    return n;
}

// Both checks come before the first Pick, so a failed start takes no blades from the pool.
void Grass::Start() {
    auto* pool = GameManager::GrassManager().GrassPool();
    if (pool == nullptr)
        throw std::runtime_error("Grass " + Name() + ": the grass manager has no blade pool yet");
    // A zero spacing would ask for endless blades.
    if (!(_grassXRatio > 0.0f) || !(_grassZRatio > 0.0f))
        throw std::runtime_error("Grass " + Name() + ": the blade spacings must be positive");
    const engine::Transform& t = GetTransform();
    const glm::vec3 scale = t.LocalScale();
    const glm::vec3 origin = t.Position();
    _nbGrassBladesX = RoundHalfToEven(scale.x / _grassXRatio);
    _nbGrassBladesZ = RoundHalfToEven(scale.z / _grassZRatio);
    for (int i = 0; i < _nbGrassBladesZ; ++i) {
        for (int j = 0; j < _nbGrassBladesX; ++j) {
            GrassBlade& blade = pool->Pick();
            _grassBladeToPlace = blade;
            // Columns start half the width left of the origin, rows at the origin itself: width 3
            // and spacing 0.5 give 6 columns from -1.5 to 1.0, before the offset.
            const float x = _offsetX + (_grassXRatio * static_cast<float>(j) - 0.5f * scale.x);
            const float z = _grassZRatio * static_cast<float>(i) + _offsetZ;
            blade.GetTransform().SetPosition({x + origin.x, origin.y, z + origin.z});
        }
    }
}
