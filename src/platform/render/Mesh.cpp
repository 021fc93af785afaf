/*
 * Fills the mesh's buffers and keeps them consistent: texture coordinates number one per vertex or
 * none, and triangle indices stay inside the vertex list. Vertices go in first, since the other
 * two setters check against the current count. Bounds do not follow the vertices until
 * RecalculateBounds is called.
 */
#include "platform/render/Mesh.h"

#include <glm/common.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

bool Bounds::Contains(const glm::vec3& p) const {
    const glm::vec3 lo = Min();
    const glm::vec3 hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

void Mesh::SetVertices(std::span<const glm::vec3> vertices) {
    _vertices.assign(vertices.begin(), vertices.end());
    if (_uv.size() != _vertices.size())
        _uv.clear();
    const int count = VertexCount();
    // One index past the end drops the whole list: going from 8 vertices to 4 with an index of 5
    // leaves no triangles. Negative indices need no test, as SetTriangles refuses them.
    if (std::any_of(_triangles.begin(), _triangles.end(), [count](int i) { return i >= count; })) {
        _triangles.clear();
    }
    ++_version;
}

void Mesh::SetUv(std::span<const glm::vec2> uv) {
    if (!uv.empty() && uv.size() != _vertices.size()) {
        throw std::invalid_argument("mesh '" + _name + "': " + std::to_string(uv.size()) +
                                    " texture coordinates for " + std::to_string(_vertices.size()) +
                                    " vertices");
    }
    _uv.assign(uv.begin(), uv.end());
    ++_version;
}

void Mesh::SetTriangles(std::span<const int> triangles) {
    if (triangles.size() % 3 != 0) {
        throw std::invalid_argument("mesh '" + _name + "': " + std::to_string(triangles.size()) +
                                    " triangle indices is not a multiple of 3");
    }
    const int count = VertexCount();
    // The whole list is checked before anything is stored, so a throw leaves the old triangles and
    // version in place.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || triangles[i] >= count) {
            throw std::out_of_range("mesh '" + _name + "': triangle index " +
                                    std::to_string(triangles[i]) + " at " + std::to_string(i) +
                                    " is outside the " + std::to_string(count) + " vertices");
        }
    }
    _triangles.assign(triangles.begin(), triangles.end());
    ++_version;
}

void Mesh::Clear() {
    _vertices.clear();
    _uv.clear();
    _triangles.clear();
    _bounds = {};
    ++_version;
}

void Mesh::RecalculateBounds() {
    if (_vertices.empty()) {
        _bounds = {};
        return;
    }
    // Starts from a real vertex, not zero, so a mesh away from the origin is not stretched to
    // reach it: x values 2 and 6 give centre 4 and size 4.
    glm::vec3 lo = _vertices.front();
    glm::vec3 hi = lo;
    for (const auto& v : _vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    _bounds = {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace engine
