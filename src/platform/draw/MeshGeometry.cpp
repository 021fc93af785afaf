/*
 * Turns a mesh's positions, uv and triangle indices into interleaved vertices and 32-bit indices.
 * BuildMeshGeometry first has ComputeNormals derive one normal per vertex, then joins the arrays
 * by vertex index, so the vertex order and the triangles' indices stay as they are in the mesh.
 */
#include "platform/draw/MeshGeometry.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/render/Mesh.h"

namespace engine {

void ComputeNormals(const Mesh& mesh, std::vector<glm::vec3>& out) {
    const std::vector<glm::vec3>& positions = mesh.Vertices();
    const std::vector<int>& triangles = mesh.Triangles();
    out.assign(positions.size(), glm::vec3(0.0f));
    // Stops before an incomplete triple at the end. Each index must lie within the positions, as
    // it is used directly for both reading and adding.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto a = static_cast<std::size_t>(triangles[t]);
        const auto b = static_cast<std::size_t>(triangles[t + 1]);
        const auto c = static_cast<std::size_t>(triangles[t + 2]);
        // Its length is twice the area: larger faces weigh more.
        const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        out[a] += face;
        out[b] += face;
        out[c] += face;
    }
    bool haveCentre = false;
    glm::vec3 centre(0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        glm::vec3& n = out[i];
        const float length = glm::length(n);
        // Below this length the sum has no dependable direction and dividing could blow up, so
        // such vertices take the outward fallback instead.
        if (length > 1e-12f) {
            n /= length;
            continue;
        }
        // Only degenerate triangles here (a sphere's pole copies): outward from the middle of
        // the mesh, which is right for the round primitives.
        if (!haveCentre) {
            glm::vec3 low = positions[0];
            glm::vec3 high = positions[0];
            for (const glm::vec3& p : positions) {
                low = glm::min(low, p);
                high = glm::max(high, p);
            }
            centre = (low + high) * 0.5f;
            haveCentre = true;
        }
        const glm::vec3 outward = positions[i] - centre;
        const float reach = glm::length(outward);
        // A vertex at the middle itself has no outward direction and gets +y.
        n = reach > 1e-6f ? outward / reach : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

void BuildMeshGeometry(const Mesh& mesh, std::vector<MeshVertex>& vertices,
                       std::vector<std::uint32_t>& indices) {
    // Scratch space kept per thread, so repeated builds reuse its memory and threads do not share
    // it.
    thread_local std::vector<glm::vec3> normals;
    ComputeNormals(mesh, normals);
    const std::vector<glm::vec3>& positions = mesh.Vertices();
    const std::vector<glm::vec2>& uv = mesh.Uv();
    // The uv are used only when there is one for each position; otherwise the whole mesh gets
    // zero.
    const bool hasUv = uv.size() == positions.size();
    vertices.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        vertices[i] = {positions[i], normals[i], hasUv ? uv[i] : glm::vec2(0.0f)};
    const std::vector<int>& triangles = mesh.Triangles();
    indices.resize(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
        indices[i] = static_cast<std::uint32_t>(triangles[i]);
}

}  // namespace engine
