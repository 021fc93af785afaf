/*
 * Checks generated meshes against the geometry they approximate instead of against stored vertex
 * lists. A table pairs a maker with its ideal size, distance function and area, and one test walks
 * that table, measuring vertices and triangles. The flat plane has its own test because it
 * encloses no volume, and a last test covers looking meshes up by name.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/render/PrimitiveMeshes.h"

using engine::MeshPtr;
using engine::PrimitiveMeshes;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

float Radial(const glm::vec3& p) {
    return std::hypot(p.x, p.z);
}

struct Shape {
    const char* Name;
    std::function<MeshPtr()> Make;
    // Full extents of the bounding box, which the test expects to be centred on the origin.
    glm::vec3 Size;
    /// Distance of a point from the ideal surface.
    std::function<float(const glm::vec3&)> Off;
    // Area of the ideal surface. With radius 0.5 the cylinder has 2 pi of side and 0.5 pi of caps;
    // the capsule has pi of side and pi of hemispheres.
    float Area;
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"Cube",
         PrimitiveMeshes::MakeBox,
         {1, 1, 1},
         [](const glm::vec3& p) {
             // On the cube's surface the largest absolute coordinate is 0.5: (0.5, 0.2, -0.1) is
             // off by 0, the centre by 0.5.
             return std::abs(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}) - 0.5f);
         },
         6.0f},
        {"Sphere",
         [] { return PrimitiveMeshes::MakeSphere(); },
         {1, 1, 1},
         [](const glm::vec3& p) { return std::abs(glm::length(p) - 0.5f); },
         Pi},
        {"Cylinder",
         [] { return PrimitiveMeshes::MakeCylinder(); },
         {1, 2, 1},
         [](const glm::vec3& p) {
             // The cap distance counts only within the radius, with a little slack so that
             // rounding does not exclude rim points. The cap centre (0, 1, 0) is 0.5 from the side
             // but 0 from the cap, so it passes.
             const float side = std::abs(Radial(p) - 0.5f);
             const float cap = std::abs(std::abs(p.y) - 1.0f);
             return std::min(side, Radial(p) <= 0.5f + 1e-5f ? cap : side);
         },
         2.0f * Pi + 0.5f * Pi},
        {"Capsule",
         [] { return PrimitiveMeshes::MakeCapsule(); },
         {1, 2, 1},
         [](const glm::vec3& p) {
             // Clamping gives the nearest point of the core segment between the hemisphere
             // centres. The pole (0, 1, 0) is measured from y = 0.5, at distance 0.5, so it is off
             // by 0.
             const float y = std::clamp(p.y, -0.5f, 0.5f);
             return std::abs(glm::length(p - glm::vec3(0, y, 0)) - 0.5f);
         },
         2.0f * Pi},
    };
    return shapes;
}

TEST(PrimitiveMeshesTest, ClosedShapesHaveTheirSizeSurfaceAndOutwardTriangles) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.Name);
        const MeshPtr mesh = shape.Make();
        EXPECT_EQ(mesh->Name(), shape.Name);
        const auto& bounds = mesh->GetBounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(bounds.Size[axis], shape.Size[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(bounds.Center[axis], 0.0f, 1e-5f) << "axis " << axis;
        }
        EXPECT_EQ(mesh->Uv().size(), mesh->Vertices().size());
        for (const glm::vec3& v : mesh->Vertices())
            ASSERT_LT(shape.Off(v), 1e-4f) << v.x << " " << v.y << " " << v.z;

        const auto& vertices = mesh->Vertices();
        const auto& triangles = mesh->Triangles();
        ASSERT_FALSE(triangles.empty());
        float area = 0.0f;
        for (std::size_t i = 0; i < triangles.size(); i += 3) {
            const glm::vec3 a = vertices[triangles[i]];
            const glm::vec3 b = vertices[triangles[i + 1]];
            const glm::vec3 c = vertices[triangles[i + 2]];
            // The length is twice the triangle's area and the direction follows the winding, so
            // one product serves the degenerate, outward and area checks.
            const glm::vec3 normal = glm::cross(b - a, c - a);
            ASSERT_GT(glm::length(normal), 1e-7f) << "degenerate triangle " << i / 3;
            // Convex about the origin: outward means away from it.
            ASSERT_GT(glm::dot(normal, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3;
            area += 0.5f * glm::length(normal);
        }
        // The polygonal surface is a little smaller than the ideal one, never larger; a missing
        // cap or band shows as a large shortfall.
        EXPECT_LE(area, shape.Area * 1.001f);
        // The 3 % covers flat facets on curved shapes. One missing cylinder cap would take 0.25 pi
        // from 2.5 pi, which is 10 %.
        EXPECT_GE(area, shape.Area * 0.97f);
    }
}

TEST(PrimitiveMeshesTest, ThePlaneLiesOnTheGroundFacingUp) {
    const MeshPtr plane = PrimitiveMeshes::MakePlane();
    EXPECT_EQ(plane->GetBounds().Size, glm::vec3(1, 0, 1));
    const auto& v = plane->Vertices();
    const auto& t = plane->Triangles();
    ASSERT_EQ(t.size(), 6u);
    for (std::size_t i = 0; i < t.size(); i += 3) {
        // Swapping two indices of a triangle would turn this normal downwards; any tilt would show
        // in x or z.
        const glm::vec3 n = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        EXPECT_GT(n.y, 0.0f);
        EXPECT_FLOAT_EQ(n.x, 0.0f);
        EXPECT_FLOAT_EQ(n.z, 0.0f);
    }
}

TEST(PrimitiveMeshesTest, ASetMakesEachNamedMeshOnceAndKnowsNoOtherName) {
    PrimitiveMeshes set;
    for (const std::string& name : PrimitiveMeshes::Names()) {
        const MeshPtr mesh = set.Get(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->Name(), name);
        EXPECT_EQ(set.Get(name), mesh) << name;
    }
    // Lookup is case-sensitive, and an unknown name gives null rather than an exception.
    EXPECT_EQ(set.Get("cube"), nullptr);
    EXPECT_EQ(set.Get("Torus"), nullptr);
}

}  // namespace
