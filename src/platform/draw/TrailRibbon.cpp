/*
 * Turns each trail's points into a strip of quads that faces the camera. Clear starts a frame,
 * then one Append per trail adds its vertices and indices behind those already there, so all
 * trails share one indexed triangle list.
 */
#include "platform/draw/TrailRibbon.h"

#include <glm/geometric.hpp>

#include "platform/draw/ViewInfo.h"
#include "platform/render/TrailRenderer.h"

namespace engine {

TrailRibbon::TrailRibbon() {
    _vertices.reserve(512);
    _indices.reserve(1536);
}

void TrailRibbon::Clear() {
    _vertices.clear();
    _indices.clear();
}

void TrailRibbon::Append(const TrailRenderer& trail, const ViewInfo& view, const glm::vec4& tint) {
    const std::vector<TrailRenderer::Point>& points = trail.Points();
    const std::size_t n = points.size();
    // The age below divides by n - 1, which a single point would make zero.
    if (n < 2)
        return;
    // Indices count from the start of the shared buffer, so a trail added after one of 3 points
    // starts at 6.
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        // 0 at the newest point (the head), 1 at the oldest.
        const float age = static_cast<float>(n - 1 - i) / static_cast<float>(n - 1);
        const float width = trail.StartWidth() + (trail.EndWidth() - trail.StartWidth()) * age;
        const glm::vec4 colour =
            (trail.StartColor() + (trail.EndColor() - trail.StartColor()) * age) * tint;
        const glm::vec3& p = points[i].Position;
        // The direction runs between both neighbours; an end point stands in for its own missing
        // one.
        const glm::vec3 tangent =
            points[i < n - 1 ? i + 1 : i].Position - points[i > 0 ? i - 1 : i].Position;
        const glm::vec3 toCamera = view.CameraPosition - p;
        glm::vec3 side = glm::cross(tangent, toCamera);
        const float length = glm::length(side);
        // Seen end-on (or a standing trail) the ribbon has no facing side: the camera's right.
        side = length > 1e-6f ? side / length : view.CameraRight;
        const glm::vec3 half = side * (width * 0.5f);
        _vertices.push_back({p - half, colour});
        _vertices.push_back({p + half, colour});
    }
    for (std::uint32_t s = 0; s + 1 < n; ++s) {
        // With base 0, s = 1 gives (2, 3, 4) and (3, 5, 4), both wound the same way.
        const std::uint32_t a = base + s * 2;
        for (const std::uint32_t index : {a, a + 1, a + 2, a + 1, a + 3, a + 2})
            _indices.push_back(index);
    }
}

}  // namespace engine
