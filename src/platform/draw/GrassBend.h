// How far grass blades lean away from the objects that walk through them, worked out on the CPU
// once per frame for every blade of the "Grass" program and handed to its vertex shader as one
// vec4 per instance: x and z the world offset of the tip, w how far the tip sinks.
//
// The benders come from the shader globals "_PositionArray" (how many) and "_Positions"
// (where); the material says how far they reach ("_BendRadius") and how far a tip may lean
// ("_BendStrength", world units).
#pragma once

#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Material;

struct GrassBendSettings {
    float Radius = 2.0f;    ///< world units around an effector that bend
    float Strength = 0.5f;  ///< largest lean of a tip, world units
};

class GrassBend {
public:
    /// The name of the program's shader that bends.
    static constexpr const char* ShaderName = "Grass";
    static constexpr const char* CountGlobal = "_PositionArray";
    static constexpr const char* PositionsGlobal = "_Positions";
    static constexpr const char* RadiusProperty = "_BendRadius";
    static constexpr const char* StrengthProperty = "_BendStrength";

    /// The material's bend floats (the defaults above for those it lacks).
    static GrassBendSettings SettingsOf(const Material& material);
    /// The effectors of this frame: the first "_PositionArray" of "_Positions" (never more
    /// than the array holds).
    static std::span<const glm::vec4> Effectors();

    /// The bend of one blade rooted at `root` with a blade `height` tall: the sum of pushes
    /// away (across the ground) from every effector within the radius, each falling off
    /// linearly to nothing at the radius, scaled by the strength and never longer than it.
    static glm::vec4 TipOffset(const glm::vec3& root, float height,
                               std::span<const glm::vec4> effectors,
                               const GrassBendSettings& settings);
    /// TipOffset for every blade whose model matrix is in `models` (root: the translation,
    /// height: the length of the up axis), into `out` of the same length.
    static void Apply(std::span<const glm::mat4> models, std::span<const glm::vec4> effectors,
                      const GrassBendSettings& settings, std::span<glm::vec4> out);

    GrassBend() = delete;
};

}  // namespace engine
