// Normals made from the triangles: flat on the box's faces, outward and smooth on round
// primitives; the interleaved vertices keep positions, uv and indices.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/draw/MeshGeometry.h"
#include "platform/render/Mesh.h"
#include "platform/render/PrimitiveMeshes.h"

namespace {

TEST(MeshNormalsTest, EveryBoxVertexHasItsFaceNormal) {
    const engine::MeshPtr box = engine::PrimitiveMeshes::MakeBox();
    std::vector<glm::vec3> normals;
    engine::ComputeNormals(*box, normals);

    ASSERT_EQ(normals.size(), box->Vertices().size());
    const std::vector<glm::vec3>& p = box->Vertices();
    const std::vector<int>& t = box->Triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const glm::vec3 face =
            glm::normalize(glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]));
        for (std::size_t k = 0; k < 3; ++k) {
            const glm::vec3 n = normals[static_cast<std::size_t>(t[i + k])];
            EXPECT_NEAR(glm::dot(n, face), 1.0f, 1e-5f) << "triangle " << i / 3 << " corner " << k;
        }
    }
}

struct RoundCase {
    std::string Name;
    engine::MeshPtr Mesh;
    float MinDot;  // least agreement of a normal with the outward direction
};

class RoundNormalsTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundNormalsTest, NormalsPointOutward) {
    const RoundCase& c = GetParam();
    std::vector<glm::vec3> normals;
    engine::ComputeNormals(*c.Mesh, normals);
    const std::vector<glm::vec3>& p = c.Mesh->Vertices();
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(glm::length(normals[i]), 1.0f, 1e-5f) << "vertex " << i;
        if (glm::length(p[i]) < 1e-4f)
            continue;
        EXPECT_GT(glm::dot(normals[i], glm::normalize(p[i])), c.MinDot) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, RoundNormalsTest,
    ::testing::Values(RoundCase{"Sphere", engine::PrimitiveMeshes::MakeSphere(), 0.98f},
                      // The caps' rims sit between side and cap: outward, if not radial.
                      RoundCase{"Capsule", engine::PrimitiveMeshes::MakeCapsule(), 0.5f}),
    [](const auto& info) { return info.param.Name; });

TEST(MeshNormalsTest, LargerFacesWeighMoreAndLooseVerticesPointOutward) {
    // Two triangles share vertex 0: a large one in the xz plane (normal +y) and a small one in
    // the xy plane (normal -z). Vertex 3 belongs to no triangle: it points away from the middle
    // of the extent, (4.5, 4.5, 4.5).
    engine::Mesh mesh;
    const glm::vec3 v[] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {9, 9, 9}, {0.1f, 0, 0}, {0, 0.1f, 0}};
    const int t[] = {0, 1, 2, 0, 5, 4};
    mesh.SetVertices(v);
    mesh.SetTriangles(t);
    std::vector<glm::vec3> normals;
    engine::ComputeNormals(mesh, normals);

    EXPECT_GT(normals[0].y, 0.99f);
    EXPECT_LT(normals[0].z, 0.0f);
    EXPECT_NEAR(glm::dot(normals[3], glm::normalize(glm::vec3(1, 1, 1))), 1.0f, 1e-5f);
    EXPECT_NEAR(normals[4].z, -1.0f, 1e-6f);
}

TEST(MeshGeometryTest, InterleavesPositionsNormalsAndUv) {
    const engine::MeshPtr plane = engine::PrimitiveMeshes::MakePlane();
    std::vector<engine::MeshVertex> vertices{{}, {}, {}, {}, {}, {}, {}, {}, {}};  // shrinks
    std::vector<std::uint32_t> indices;
    engine::BuildMeshGeometry(*plane, vertices, indices);

    ASSERT_EQ(vertices.size(), plane->Vertices().size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(vertices[i].Position, plane->Vertices()[i]);
        EXPECT_EQ(vertices[i].Uv, plane->Uv()[i]);
        EXPECT_NEAR(vertices[i].Normal.y, 1.0f, 1e-6f);
    }
    ASSERT_EQ(indices.size(), plane->Triangles().size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], static_cast<std::uint32_t>(plane->Triangles()[i]));
}

TEST(MeshGeometryTest, MeshWithoutUvReadsZero) {
    engine::Mesh mesh;
    const glm::vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int t[] = {0, 1, 2};
    mesh.SetVertices(v);
    mesh.SetTriangles(t);
    std::vector<engine::MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    engine::BuildMeshGeometry(mesh, vertices, indices);

    ASSERT_EQ(vertices.size(), 3u);
    for (const engine::MeshVertex& vertex : vertices)
        EXPECT_EQ(vertex.Uv, glm::vec2(0.0f));
}

}  // namespace
