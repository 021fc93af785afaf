// A run-time mesh: vertices, texture coordinates, triangle indices and bounds. Setters copy into
// buffers the mesh keeps, so a mesh rebuilt every frame with the same counts (a vision cone)
// allocates nothing once its buffers have grown.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// An axis-aligned box by centre and size, in the mesh's local space.
struct Bounds {
    glm::vec3 Center{0.0f};
    glm::vec3 Size{0.0f};

    glm::vec3 Extents() const { return Size * 0.5f; }
    glm::vec3 Min() const { return Center - Extents(); }
    glm::vec3 Max() const { return Center + Extents(); }
    bool Contains(const glm::vec3& p) const;
    bool operator==(const Bounds&) const = default;
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh") : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    /// Replaces the vertices. Texture coordinates of another count are dropped, and so are
    /// triangles that would point past the new vertices: a mesh never holds a dangling index.
    void SetVertices(std::span<const glm::vec3> vertices);
    /// Replaces the texture coordinates: one per vertex, or none (std::invalid_argument
    /// naming both counts otherwise).
    void SetUv(std::span<const glm::vec2> uv);
    /// Replaces the triangle list: a multiple of three indices, each naming a vertex
    /// (std::invalid_argument / std::out_of_range naming the fault otherwise).
    void SetTriangles(std::span<const int> triangles);
    /// Empties the mesh and keeps its buffers.
    void Clear();

    const std::vector<glm::vec3>& Vertices() const { return _vertices; }
    const std::vector<glm::vec2>& Uv() const { return _uv; }
    const std::vector<int>& Triangles() const { return _triangles; }
    int VertexCount() const { return static_cast<int>(_vertices.size()); }

    const Bounds& GetBounds() const { return _bounds; }
    void SetBounds(const Bounds& bounds) { _bounds = bounds; }
    /// Bounds that enclose the vertices (empty at the origin without vertices).
    void RecalculateBounds();

    /// Bumped by every change, so a renderer knows when to upload again.
    std::uint64_t Version() const { return _version; }

private:
    std::string _name;
    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec2> _uv;
    std::vector<int> _triangles;
    Bounds _bounds;
    std::uint64_t _version = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
