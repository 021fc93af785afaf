// The shared seedable random generator (xorshift128). One instance lives in the platform context;
// draws are deterministic for a seed on every platform.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) { InitState(seed); }

    /// Restarts the sequence from a seed.
    void InitState(std::uint32_t seed);

    /// Integer in [min, max): max exclusive; returns min when max <= min.
    int Range(int min, int max);
    /// Float in [min, max], both ends included.
    float Range(float min, float max);
    /// Float in [0, 1], both ends included.
    float Value();
    /// Point inside the unit circle / sphere.
    glm::vec2 InsideUnitCircle();
    glm::vec3 InsideUnitSphere();

    /// Next raw 32-bit draw.
    std::uint32_t NextUInt();

private:
    std::uint32_t _s[4];
};

}  // namespace engine
