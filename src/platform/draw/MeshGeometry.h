// A mesh as the GPU takes it: interleaved position, normal and uv, and 32-bit indices. The
// engine's meshes carry no normals, so they are made here from the triangles.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Mesh;

struct MeshVertex {
    glm::vec3 Position{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    glm::vec2 Uv{0.0f};
};

/// Area-weighted vertex normals: each triangle adds its unnormalised face normal to its three
/// vertices. Primitives keep separate vertices per flat face, so a box stays flat and a sphere
/// smooth. A vertex on no (or only degenerate) triangles points away from the middle of the
/// mesh's extent (+y when it is the middle). `out` is reused.
void ComputeNormals(const Mesh& mesh, std::vector<glm::vec3>& out);

/// Fills `vertices` and `indices` for an upload (both reused; missing uv read as zero).
void BuildMeshGeometry(const Mesh& mesh, std::vector<MeshVertex>& vertices,
                       std::vector<std::uint32_t>& indices);

}  // namespace engine
