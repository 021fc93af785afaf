/*
 * Works out how far grass blades lean away from nearby effectors, on the CPU, with no state of its
 * own. The settings come from a material and the effectors from the shader globals, and both are
 * passed to Apply, which runs TipOffset for each model matrix. Each result holds the tip's ground
 * offset in x and z and its sink in w.
 */
#include "platform/draw/GrassBend.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Material.h"
#include "platform/render/Shader.h"

namespace engine {

GrassBendSettings GrassBend::SettingsOf(const Material& material) {
    GrassBendSettings settings;
    if (material.HasProperty(RadiusProperty))
        settings.Radius = material.GetFloat(RadiusProperty);
    if (material.HasProperty(StrengthProperty))
        settings.Strength = material.GetFloat(StrengthProperty);
    return settings;
}

std::span<const glm::vec4> GrassBend::Effectors() {
    const std::span<const glm::vec4> all = Shader::GetGlobalVectorArray(PositionsGlobal);
    // The count arrives as a float and its fraction is cut off, so 3.0 with an array of ten gives
    // the first three. NaN fails the comparison below and gives none.
    const float wanted = Shader::GetGlobalFloat(CountGlobal);
    // A count beyond the array (or a negative or NaN one) must not read past it.
    const std::size_t count =
        wanted > 0.0f ? std::min(all.size(), static_cast<std::size_t>(wanted)) : 0;
    return all.first(count);
}

glm::vec4 GrassBend::TipOffset(const glm::vec3& root, float height,
                               std::span<const glm::vec4> effectors,
                               const GrassBendSettings& settings) {
    const float radius = settings.Radius;
    // Written as negated comparisons so that NaN settings also end here, before the division by
    // the radius.
    if (!(radius > 0.0f) || !(settings.Strength > 0.0f))
        return glm::vec4(0.0f);
    const float radius2 = radius * radius;
    const float inverseRadius = 1.0f / radius;
    float pushX = 0.0f;
    float pushZ = 0.0f;
    for (const glm::vec4& e : effectors) {
        const float dx = root.x - e.x;
        const float dy = root.y - e.y;
        const float dz = root.z - e.z;
        const float distance2 = dx * dx + dy * dy + dz * dz;
        // Reach is tested on the full 3D distance, but the push uses only this ground part, so an
        // effector high above a blade bends it less.
        const float across2 = dx * dx + dz * dz;
        // Straight under an effector there is no way to lean away from it.
        if (distance2 >= radius2 || across2 < 1e-8f)
            continue;
        const float falloff = 1.0f - std::sqrt(distance2) * inverseRadius;
        // Dividing by the ground distance makes dx and dz a unit direction of length falloff. With
        // radius 2 and an effector 1 unit away at root height, falloff is 0.5, and strength 0.5
        // turns that into a lean of 0.25.
        const float scale = falloff / std::sqrt(across2);
        pushX += dx * scale;
        pushZ += dz * scale;
    }
    pushX *= settings.Strength;
    pushZ *= settings.Strength;
    float lean2 = pushX * pushX + pushZ * pushZ;
    if (lean2 == 0.0f)
        return glm::vec4(0.0f);
    // Several effectors can add up to more than the strength, so the sum is shortened to it with
    // its direction kept.
    if (lean2 > settings.Strength * settings.Strength) {
        const float shrink = settings.Strength / std::sqrt(lean2);
        pushX *= shrink;
        pushZ *= shrink;
        lean2 = settings.Strength * settings.Strength;
    }
    // The tip sinks as it leans, so the blade keeps about its length.
    const float drop = std::min(0.5f * lean2 / std::max(height, 1e-3f), height);
    return {pushX, 0.0f, pushZ, drop};
}

void GrassBend::Apply(std::span<const glm::mat4> models, std::span<const glm::vec4> effectors,
                      const GrassBendSettings& settings, std::span<glm::vec4> out) {
    const std::size_t count = std::min(models.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        const glm::mat4& m = models[i];
        // Column 1 of the matrix is the scaled up axis, so its length is the blade's height, and
        // column 3 is the root.
        const glm::vec3 up(m[1]);
        out[i] = TipOffset(glm::vec3(m[3]), std::sqrt(glm::dot(up, up)), effectors, settings);
    }
}

}  // namespace engine
