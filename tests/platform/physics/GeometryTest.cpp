/*
 * Checks the geometry beneath the physics code without a world or scene: rays against boxes and
 * spheres, overlap of two shapes, bounds and point containment. Three constant shapes are shared
 * by the tests, and no test changes them. The ray and overlap tests run through tables whose rows
 * are named in the failure trace, so a new case is a new row. Expected values are worked out by
 * hand from the shapes' sizes, so changing a shared shape invalidates rows that use it.
 */
#include "platform/physics/Geometry.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <optional>
#include <string>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The axis is normalised here because angleAxis needs a unit axis and callers pass ones like (1,
// -1, 0.7). A zero axis has no direction and must not be passed.
glm::mat3 RotationAbout(const glm::vec3& axis, float degrees) {
    return glm::mat3_cast(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

// The last argument holds half extents: this box spans -1 to 1 on each axis, so a ray from z = -5
// meets it after 4 units.
const Shape kUnitBox = Shape::MakeBox({0, 0, 0}, glm::mat3(1.0f), {1, 1, 1});
// Turned 45 degrees about y, its corners point along x and z and reach sqrt(2), about 1.414, while
// its height stays at 1.
const Shape kDiamond = Shape::MakeBox({0, 0, 0}, RotationAbout({0, 1, 0}, 45), {1, 1, 1});
const Shape kBall = Shape::MakeSphere({0, 0, 10}, 2);

struct RayCase {
    std::string Name;
    Shape Target;
    glm::vec3 Origin;
    // Need not have unit length: the row with (2, 0, 0) still expects a distance of 4 in world
    // units, not 2.
    glm::vec3 Direction;
    // Inclusive: a face 4 units away is hit with a reach of 4 and missed with 3.99.
    float MaxDistance;
    std::optional<float> Distance;  // nullopt: no hit
    // Rows that expect no hit leave this out; it is not read for them.
    glm::vec3 Normal{0.0f};
};

TEST(GeometryTest, RayAgainstShapes) {
    // Each non-zero component of a unit normal at 45 degrees, about 0.707.
    const float s = std::sqrt(0.5f);
    const std::vector<RayCase> cases = {
        {"box front face", kUnitBox, {0, 0, -5}, {0, 0, 1}, 10, 4.0f, {0, 0, -1}},
        {"box from the side", kUnitBox, {-5, 0.5f, 0.5f}, {2, 0, 0}, 10, 4.0f, {-1, 0, 0}},
        {"box from above", kUnitBox, {0.2f, 3, 0}, {0, -1, 0}, kInf, 2.0f, {0, 1, 0}},
        {"box passed beside", kUnitBox, {1.01f, 0, -5}, {0, 0, 1}, 10, std::nullopt},
        {"box behind the ray", kUnitBox, {0, 0, 5}, {0, 0, 1}, 10, std::nullopt},
        {"origin inside box", kUnitBox, {0.5f, 0, 0}, {0, 0, 1}, 10, std::nullopt},
        {"box just out of reach", kUnitBox, {0, 0, -5}, {0, 0, 1}, 3.99f, std::nullopt},
        {"box exactly at reach", kUnitBox, {0, 0, -5}, {0, 0, 1}, 4.0f, 4.0f, {0, 0, -1}},
        {"rotated box edge on",
         kDiamond,
         {-0.1f, 0, -5},
         {0, 0, 1},
         10,
         5.0f - std::sqrt(2.0f) + 0.1f,
         {-s, 0, -s}},
        // An axis-aligned box of this size would be missed at x = 1.2.
        {"rotated box corner",
         kDiamond,
         {1.2f, 0, -5},
         {0, 0, 1},
         10,
         5.0f - (std::sqrt(2.0f) - 1.2f),
         {s, 0, -s}},
        {"rotated box missed", kDiamond, {1.5f, 0, -5}, {0, 0, 1}, 10, std::nullopt},
        {"sphere head on", kBall, {0, 0, 0}, {0, 0, 1}, 20, 8.0f, {0, 0, -1}},
        {"sphere from below", kBall, {0, -5, 10}, {0, 1, 0}, 20, 3.0f, {0, -1, 0}},
        {"sphere grazed past", kBall, {2.01f, 0, 0}, {0, 0, 1}, 20, std::nullopt},
        {"sphere behind the ray", kBall, {0, 0, 13}, {0, 0, 1}, 20, std::nullopt},
        {"origin inside sphere", kBall, {0, 1, 10}, {0, 0, 1}, 20, std::nullopt},
        {"sphere out of reach", kBall, {0, 0, 0}, {0, 0, 1}, 7.9f, std::nullopt},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto ray = Ray::Make(c.Origin, c.Direction);
        ASSERT_TRUE(ray.has_value());
        const auto hit = RaycastShape(*ray, c.Target, c.MaxDistance);
        // Must come before the values are read: past this point a hit also means that the row has
        // a distance, so both can be dereferenced.
        ASSERT_EQ(hit.has_value(), c.Distance.has_value());
        if (!hit)
            continue;
        EXPECT_NEAR(hit->Distance, *c.Distance, 1e-4f);
        EXPECT_NEAR(hit->Normal.x, c.Normal.x, 1e-4f);
        EXPECT_NEAR(hit->Normal.y, c.Normal.y, 1e-4f);
        EXPECT_NEAR(hit->Normal.z, c.Normal.z, 1e-4f);
    }
}

TEST(GeometryTest, RayNeedsADirection) {
    EXPECT_FALSE(Ray::Make({0, 0, 0}, {0, 0, 0}).has_value());
    // NaN compares false with everything, so a check for a too short length alone would let it
    // through.
    EXPECT_FALSE(Ray::Make({0, 0, 0}, {NAN, 0, 1}).has_value());
    // Length 5, so the stored direction becomes (0, 0.6, 0.8).
    const auto ray = Ray::Make({0, 0, 0}, {0, 3, 4});
    ASSERT_TRUE(ray.has_value());
    EXPECT_NEAR(ray->Direction.y, 0.6f, 1e-6f);
    EXPECT_NEAR(ray->Direction.z, 0.8f, 1e-6f);
}

struct OverlapCase {
    std::string Name;
    Shape A;
    Shape B;
    // Touching counts as overlap: spheres of radius 1 whose centres are 2 apart expect true.
    bool Overlap;
};

TEST(GeometryTest, OverlapOfShapes) {
    const glm::mat3 tilted = RotationAbout({1, -1, 0.7f}, 60);
    const glm::vec3 rod(1.4f, 0.5f, 1.7f);
    const std::vector<OverlapCase> cases = {
        {"spheres apart", Shape::MakeSphere({0, 0, 0}, 1), Shape::MakeSphere({0, 0, 2.1f}, 1),
         false},
        {"spheres touching", Shape::MakeSphere({0, 0, 0}, 1), Shape::MakeSphere({0, 0, 2}, 1),
         true},
        {"boxes overlapping", kUnitBox, Shape::MakeBox({1.5f, 0, 0}, glm::mat3(1), {1, 1, 1}),
         true},
        {"boxes apart", kUnitBox, Shape::MakeBox({0, 2.5f, 0}, glm::mat3(1), {1, 1, 1}), false},
        // Their bounds overlap; the face of the turned box separates them.
        {"turned box clear of the corner", kUnitBox,
         Shape::MakeBox({2.3f, 2.3f, 0}, RotationAbout({0, 0, 1}, 45), {1, 1, 1}), false},
        {"turned box into the corner", kUnitBox,
         Shape::MakeBox({1.6f, 1.6f, 0}, RotationAbout({0, 0, 1}, 45), {1, 1, 1}), true},
        // No face separates these two; only an edge-edge axis does.
        {"tilted box beside an edge", kUnitBox, Shape::MakeBox({2.8f, 2.4f, 0.4f}, tilted, rod),
         false},
        {"tilted box across an edge", kUnitBox, Shape::MakeBox({2.0f, 1.7f, 0.3f}, tilted, rod),
         true},
        // The sphere's bounds overlap the box near its corner; the sphere itself does not.
        {"sphere off the corner", kUnitBox, Shape::MakeSphere({1.6f, 1.6f, 0}, 0.8f), false},
        {"sphere on the corner", kUnitBox, Shape::MakeSphere({1.6f, 1.6f, 0}, 0.9f), true},
        {"sphere inside a rotated box", kDiamond, Shape::MakeSphere({0, 0, 0.5f}, 0.1f), true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ShapesOverlap(c.A, c.B), c.Overlap);
        // Swapping the arguments must not change the answer, including for mixed pairs of box and
        // sphere.
        EXPECT_EQ(ShapesOverlap(c.B, c.A), c.Overlap);
    }
}

TEST(GeometryTest, BoundsHoldRotatedShapes) {
    const Aabb diamond = BoundsOf(kDiamond);
    EXPECT_NEAR(diamond.Max.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(diamond.Min.z, -std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(diamond.Max.y, 1.0f, 1e-5f);
    const Aabb ball = BoundsOf(kBall);
    // Exact comparison works because centre and radius are small whole numbers, which floats hold
    // without rounding: 10 - 2 = 8.
    EXPECT_EQ(ball.Min, glm::vec3(-2, -2, 8));
    EXPECT_EQ(ball.Max, glm::vec3(2, 2, 12));
    EXPECT_TRUE(ContainsPoint(kDiamond, {0, 0, 1.4f}));
    // Inside the bounds but outside the box: |x| + |z| is 2, beyond the 1.414 that the turned
    // faces allow. Testing the bounds alone would wrongly accept it.
    EXPECT_FALSE(ContainsPoint(kDiamond, {1, 0, 1}));
}

}  // namespace
}  // namespace engine
