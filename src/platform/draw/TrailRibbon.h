// The camera-facing ribbons of the frame's trails, in one reused buffer: two vertices per point,
// the newest at the start width and colour, the oldest at the end ones.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

class TrailRenderer;
struct ViewInfo;

struct RibbonVertex {
    glm::vec3 Position{0.0f};
    glm::vec4 Color{1.0f};
};

class TrailRibbon {
public:
    TrailRibbon();

    /// Empties the buffers (kept for the next frame).
    void Clear();
    /// Adds the ribbon of a trail with at least two points (fewer add nothing); `tint` multiplies
    /// its colours (the trail's material colour).
    void Append(const TrailRenderer& trail, const ViewInfo& view, const glm::vec4& tint);

    std::span<const RibbonVertex> Vertices() const { return _vertices; }
    /// Triangles, three indices each.
    std::span<const std::uint32_t> Indices() const { return _indices; }
    /// Trail points drawn since Clear.
    int PointCount() const { return static_cast<int>(_vertices.size() / 2); }

private:
    std::vector<RibbonVertex> _vertices;
    std::vector<std::uint32_t> _indices;
};

}  // namespace engine
