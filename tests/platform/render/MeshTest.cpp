/*
 * Sets vertices, UVs and triangles on a mesh and checks what it keeps, refuses and reports.
 * Triangles and UVs are checked against the vertices already set, so vertices go in first. A
 * helper builds a fan from vectors the caller keeps, which lets a test rebuild it repeatedly and
 * compare storage addresses.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <stdexcept>
#include <vector>

#include "platform/render/Mesh.h"

using engine::Mesh;

namespace {

/// A fan of `rays` rim points around an apex, as the vision cones build every frame.
void BuildFan(Mesh& mesh, int rays, float spread, std::vector<glm::vec3>& vertices,
              std::vector<glm::vec2>& uv, std::vector<int>& triangles) {
    vertices.assign(1, glm::vec3(0, 1, 0));
    uv.assign(1, glm::vec2(0.5f, 0.0f));
    triangles.clear();
    for (int i = 0; i < rays; ++i) {
        vertices.emplace_back(spread * static_cast<float>(i), 0.0f, 5.0f);
        // Runs from 0 to 1 across the rim, 19 / 19 for the last of 20 rays. The divisor needs at
        // least two rays: a single one would give 0 / 0.
        uv.emplace_back(static_cast<float>(i) / static_cast<float>(rays - 1), 1.0f);
    }
    // Neighbouring rim points share a triangle with the apex at index 0, so 20 rays give 19
    // triangles, the last being {0, 19, 20}.
    for (int i = 0; i < rays - 1; ++i) {
        triangles.insert(triangles.end(), {0, i + 1, i + 2});
    }
    mesh.SetVertices(vertices);
    mesh.SetUv(uv);
    mesh.SetTriangles(triangles);
}

}  // namespace

TEST(Mesh, RebuildWithTheSameCountsReusesItsBuffers) {
    Mesh mesh("cone");
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<int> t;
    BuildFan(mesh, 20, 0.1f, v, uv, t);
    ASSERT_EQ(mesh.VertexCount(), 21);
    ASSERT_EQ(mesh.Triangles().size(), 57u);
    const auto* vertexStorage = mesh.Vertices().data();
    const auto* indexStorage = mesh.Triangles().data();

    for (int frame = 0; frame < 5; ++frame)
        BuildFan(mesh, 20, 0.1f + 0.01f * frame, v, uv, t);

    EXPECT_EQ(mesh.Vertices().data(), vertexStorage);
    EXPECT_EQ(mesh.Triangles().data(), indexStorage);
    // The last rebuild has frame 4, so spread 0.14, and vertex 20 is ray 19: the kept buffers hold
    // the new data.
    EXPECT_FLOAT_EQ(mesh.Vertices()[20].x, 0.14f * 19);
}

TEST(Mesh, RefusesTrianglesThatPointOutsideItsVertices) {
    Mesh mesh("bad");
    const std::vector<glm::vec3> three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(three);
    EXPECT_THROW(mesh.SetTriangles(std::vector<int>{0, 1}), std::invalid_argument);
    EXPECT_THROW(mesh.SetTriangles(std::vector<int>{0, 1, 3}), std::out_of_range);
    EXPECT_THROW(mesh.SetTriangles(std::vector<int>{0, -1, 2}), std::out_of_range);
    EXPECT_THROW(mesh.SetUv(std::vector<glm::vec2>{{0, 0}}), std::invalid_argument);

    mesh.SetTriangles(std::vector<int>{0, 1, 2});
    mesh.SetVertices(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(mesh.Triangles().empty()) << "a shrunk mesh must not keep an index past its end";
}

TEST(Mesh, RecalculatedBoundsEncloseTheVertices) {
    Mesh mesh;
    mesh.SetVertices(std::vector<glm::vec3>{{-1, 0, 2}, {3, 4, -2}, {0, 1, 0}});
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds().Min(), glm::vec3(-1, 0, -2));
    EXPECT_EQ(mesh.GetBounds().Max(), glm::vec3(3, 4, 2));
    // A size of 1000 around y = 1 spans -499 to 501, so -498 is just inside.
    mesh.SetBounds({{0, 1, 0}, glm::vec3(1000.0f)});
    EXPECT_TRUE(mesh.GetBounds().Contains({499, -498, 0}));
}
