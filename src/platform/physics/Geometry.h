// World-space collision geometry: rays, axis-aligned bounds, oriented boxes and spheres, with the
// ray and overlap tests the physics world is built on. Pure value code, no scene objects.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace engine {

/// A ray with a unit direction; InvDirection is 1/Direction per axis (infinite on a zero axis).
struct Ray {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f};
    glm::vec3 InvDirection{0.0f};

    /// A ray from origin along direction (normalised here); nullopt for a zero or non-finite
    /// direction.
    static std::optional<Ray> Make(const glm::vec3& origin, const glm::vec3& direction);

    glm::vec3 PointAt(float distance) const { return Origin + Direction * distance; }
};

/// Axis-aligned bounds, Min <= Max on every axis.
struct Aabb {
    glm::vec3 Min{0.0f};
    glm::vec3 Max{0.0f};

    bool Overlaps(const Aabb& other) const {
        return Min.x <= other.Max.x && other.Min.x <= Max.x && Min.y <= other.Max.y &&
               other.Min.y <= Max.y && Min.z <= other.Max.z && other.Min.z <= Max.z;
    }
};

/// Distance along the ray at which it enters the bounds, within [0, maxDistance]; an origin inside
/// gives 0. nullopt when the ray misses within that length.
std::optional<float> RayEntersAabb(const Ray& ray, const Aabb& box, float maxDistance);

enum class ShapeKind : std::uint8_t { Box, Sphere };

/// A collider's volume in world space: an oriented box (centre, unit axes as the columns of Axes,
/// half extents along them) or a sphere (centre, Radius).
struct Shape {
    ShapeKind Kind = ShapeKind::Box;
    glm::vec3 Center{0.0f};
    glm::mat3 Axes{1.0f};
    glm::vec3 HalfExtents{0.5f};
    float Radius = 0.5f;

    static Shape MakeBox(const glm::vec3& center, const glm::mat3& axes,
                         const glm::vec3& halfExtents);
    static Shape MakeSphere(const glm::vec3& center, float radius);

    bool operator==(const Shape&) const = default;
};

/// Where a ray meets a shape's surface: distance along the ray and the outward surface normal.
struct ShapeHit {
    float Distance = 0.0f;
    glm::vec3 Normal{0.0f};
};

/// The first point where the ray enters the shape within maxDistance (inclusive). A shape whose
/// volume holds the ray's origin is not hit: a ray leaving a volume does not see it.
std::optional<ShapeHit> RaycastShape(const Ray& ray, const Shape& shape, float maxDistance);

/// Whether the point lies in the closed volume of the shape.
bool ContainsPoint(const Shape& shape, const glm::vec3& point);

/// Whether two closed volumes share a point (touching counts).
bool ShapesOverlap(const Shape& a, const Shape& b);

/// The tightest axis-aligned bounds of the shape.
Aabb BoundsOf(const Shape& shape);

/// Splits the linear part of a placement (rotation times scale, no shear) into unit axes (the
/// columns of `axes`) and the length along each. A zero-scaled axis gets a unit axis square to the
/// others.
void SplitAxesAndScale(const glm::mat3& linear, glm::mat3& axes, glm::vec3& scale);

}  // namespace engine
