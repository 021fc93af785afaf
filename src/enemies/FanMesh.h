// The fan meshes of the enemies' sight (the patroller's vision cone, the sniper's three fans): an
// apex and a rim of points in the fan object's local space, joined into triangles.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

namespace FanMesh {

/// Rim point `i` of `rays`, `length` units out at `angleDegrees` from the fan's forward axis on
/// its ground plane: vertex i + 1, and, but for the last point, triangle i = (0, i + 1, i + 2).
/// The buffers hold rays + 1 vertices and 3 × (rays − 1) indices.
inline void PutRimPoint(std::vector<glm::vec3>& vertices, std::vector<int>& triangles, int i,
                        int rays, float angleDegrees, float length) {
    const float a = glm::radians(angleDegrees);
    vertices[static_cast<std::size_t>(i) + 1] =
        glm::vec3(length * std::sin(a), 0.0f, length * std::cos(a));
    if (i < rays - 1) {
        const std::size_t t = 3 * static_cast<std::size_t>(i);
        triangles[t] = 0;
        triangles[t + 1] = i + 1;
        triangles[t + 2] = i + 2;
    }
}

}  // namespace FanMesh
