/*
 * Produces random numbers and points, all derived from NextUInt, which advances four words of
 * shared state. Any added, removed or reordered draw therefore changes what later callers get from
 * the same seed.
 */
#include "platform/core/Random.h"

namespace engine {

void Random::InitState(std::uint32_t seed) {
    // The usual xorshift128 seeding: each word from the one before.
    _s[0] = seed;
    _s[1] = _s[0] * 1812433253u + 1u;
    _s[2] = _s[1] * 1812433253u + 1u;
    _s[3] = _s[2] * 1812433253u + 1u;
}

std::uint32_t Random::NextUInt() {
    std::uint32_t t = _s[0] ^ (_s[0] << 11);
    _s[0] = _s[1];
    _s[1] = _s[2];
    _s[2] = _s[3];
    _s[3] = _s[3] ^ (_s[3] >> 19) ^ t ^ (t >> 8);
    return _s[3];
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // Widened to 64 bits because the distance can exceed int: from -2147483648 to 2147483647 it is
    // 4294967295.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextUInt() % span));
}

float Random::Value() {
    // 23 bits over 2^23 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

// Draws points in the enclosing square until one falls inside the circle, which about 79% do. The
// number of draws used varies from call to call.
glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        const glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f)
            return p;
    }
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f)
            return p;
    }
}

}  // namespace engine
