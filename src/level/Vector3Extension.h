// Copies of a vector with one component replaced, for placing things on a line or a plane.
#pragma once

#include <glm/vec3.hpp>

struct Vector3Extension {
    static constexpr glm::vec3 WithX(glm::vec3 v, float x) { return {x, v.y, v.z}; }
    static constexpr glm::vec3 WithY(glm::vec3 v, float y) { return {v.x, y, v.z}; }
    static constexpr glm::vec3 WithZ(glm::vec3 v, float z) { return {v.x, v.y, z}; }

    Vector3Extension() = delete;
};
