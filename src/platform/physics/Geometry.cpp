/*
 * Answers ray and overlap questions about boxes and spheres by plain arithmetic on the values
 * passed in, with no shared state. Ray::Make supplies the unit direction that makes the ray
 * parameter a distance, and the Shape factories supply non-negative sizes. RaycastShape and
 * ShapesOverlap then pick a routine by shape kind. Box routines first move the problem into a
 * box's own frame, where its faces lie square to the axes. BoundsOf and RayEntersAabb work on
 * world-aligned bounds instead.
 */
#include "platform/physics/Geometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Slabs of a box centred at the origin with half extents h, for a ray o + t d in the box's frame.
// Returns the entry and exit distances and the axis of the entry face.
struct SlabResult {
    // The open interval lets the first slab set both ends. EnterAxis stays -1 until a slab raises
    // Enter.
    float Enter = -kInfinity;
    float Exit = kInfinity;
    int EnterAxis = -1;
};

// Intersects the ray's intervals between the three pairs of faces; an empty intersection is a
// miss. With o = (-5,0,0), d = (1,0,0) and h = (1,1,1), the x slab gives 4 to 6 and the other two
// merely contain the origin, so Enter is 4 on axis 0. On false, r may be partly filled.
bool ClipSlabs(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h, SlabResult& r) {
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to the slab never crosses its faces, so position alone decides; dividing
        // would give infinity, and NaN for an origin exactly on a face.
        if (d[i] == 0.0f) {
            if (o[i] < -h[i] || o[i] > h[i])
                return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t0 = (-h[i] - o[i]) * inv;
        float t1 = (h[i] - o[i]) * inv;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > r.Enter) {
            r.Enter = t0;
            r.EnterAxis = i;
        }
        r.Exit = std::min(r.Exit, t1);
        if (r.Enter > r.Exit)
            return false;
    }
    return true;
}

// Dot products with the columns undo the rotation because the axes are unit and square to each
// other. Lengths survive, so distances found in the local frame hold in the world.
glm::vec3 ToLocal(const glm::mat3& axes, const glm::vec3& v) {
    return {glm::dot(axes[0], v), glm::dot(axes[1], v), glm::dot(axes[2], v)};
}

std::optional<ShapeHit> RaycastBox(const Ray& ray, const Shape& box, float maxDistance) {
    const glm::vec3 o = ToLocal(box.Axes, ray.Origin - box.Center);
    const glm::vec3 d = ToLocal(box.Axes, ray.Direction);
    SlabResult slabs;
    if (!ClipSlabs(o, d, box.HalfExtents, slabs))
        return std::nullopt;
    // Enter < 0 means the origin is inside (or the box is behind the ray when Exit < 0 too).
    if (slabs.Enter < 0.0f || slabs.Enter > maxDistance || slabs.EnterAxis < 0)
        return std::nullopt;
    const int axis = slabs.EnterAxis;
    // The normal faces against the ray: one travelling towards +x enters through the -x face.
    const float sign = d[axis] > 0.0f ? -1.0f : 1.0f;
    return ShapeHit{slabs.Enter, box.Axes[axis] * sign};
}

std::optional<ShapeHit> RaycastSphere(const Ray& ray, const Shape& sphere, float maxDistance) {
    const glm::vec3 m = ray.Origin - sphere.Center;
    const float c = glm::dot(m, m) - sphere.Radius * sphere.Radius;
    if (c < 0.0f)
        return std::nullopt;  // origin inside
    const float b = glm::dot(m, ray.Direction);
    if (b > 0.0f)
        return std::nullopt;  // outside and pointing away
    // Discriminant of t² + 2bt + c = 0, which has this short form because the direction is a unit
    // vector. From 5 units before the centre of a sphere of radius 1, b = -5, c = 24 and disc = 1,
    // so t = 5 - 1 = 4.
    const float disc = b * b - c;
    if (disc < 0.0f)
        return std::nullopt;
    // With c >= 0 and b <= 0 the root can't be negative except through rounding, which the clamp
    // absorbs.
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance)
        return std::nullopt;
    const glm::vec3 point = ray.PointAt(t);
    const glm::vec3 outward = point - sphere.Center;
    const float len = glm::length(outward);
    // For a sphere of zero radius the hit point can coincide with the centre, leaving no outward
    // direction to normalise.
    return ShapeHit{t, len > 0.0f ? outward / len : -ray.Direction};
}

// Separating-axis test of two oriented boxes (the 15 axes of their faces and edge pairs).
bool BoxesOverlap(const Shape& a, const Shape& b) {
    // Small bias on the rotation terms so that near-parallel edge axes (cross product close to
    // zero) do not separate boxes through rounding.
    constexpr float kEpsilon = 1e-6f;
    // Axes of b expressed in a's frame, computed once and reused by all the tests below.
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.Axes[i], b.Axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kEpsilon;
        }
    }
    const glm::vec3 t = ToLocal(a.Axes, b.Center - a.Center);
    const glm::vec3& ea = a.HalfExtents;
    const glm::vec3& eb = b.HalfExtents;

    // On each candidate axis the boxes are apart when the centre distance exceeds the sum of their
    // projected half sizes. The strict comparison makes touching boxes overlap.
    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ra + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float rb = eb[j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb)
            return false;
    }
    // Axes a[i] x b[j]. Such an axis has no component along a[i], so just the other two extents of
    // a count, and likewise for b. It isn't normalised: distance and radii carry the same length
    // factor, so the comparison holds.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float dist = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > ra + rb)
                return false;
        }
    }
    return true;
}

bool BoxSphereOverlap(const Shape& box, const Shape& sphere) {
    const glm::vec3 p = ToLocal(box.Axes, sphere.Center - box.Center);
    // Nearest point of the box to the sphere's centre; a centre inside is its own nearest point,
    // giving delta zero and an overlap.
    const glm::vec3 closest = glm::clamp(p, -box.HalfExtents, box.HalfExtents);
    const glm::vec3 delta = p - closest;
    return glm::dot(delta, delta) <= sphere.Radius * sphere.Radius;
}

}  // namespace

std::optional<Ray> Ray::Make(const glm::vec3& origin, const glm::vec3& direction) {
    const float len = glm::length(direction);
    // Written as a negation so that a NaN length is rejected too.
    if (!(len > 0.0f) || !std::isfinite(len))
        return std::nullopt;
    Ray ray;
    ray.Origin = origin;
    ray.Direction = direction / len;
    for (int i = 0; i < 3; ++i) {
        ray.InvDirection[i] = ray.Direction[i] == 0.0f ? std::copysign(kInfinity, ray.Direction[i])
                                                       : 1.0f / ray.Direction[i];
    }
    return ray;
}

std::optional<float> RayEntersAabb(const Ray& ray, const Aabb& box, float maxDistance) {
    // Starting from 0 instead of minus infinity makes an origin inside the bounds report 0 and
    // drops boxes wholly behind the ray.
    float enter = 0.0f;
    float exit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (ray.Direction[i] == 0.0f) {
            if (ray.Origin[i] < box.Min[i] || ray.Origin[i] > box.Max[i])
                return std::nullopt;
            continue;
        }
        float t0 = (box.Min[i] - ray.Origin[i]) * ray.InvDirection[i];
        float t1 = (box.Max[i] - ray.Origin[i]) * ray.InvDirection[i];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit)
            return std::nullopt;
    }
    return enter;
}

Shape Shape::MakeBox(const glm::vec3& center, const glm::mat3& axes, const glm::vec3& halfExtents) {
    Shape s;
    s.Kind = ShapeKind::Box;
    s.Center = center;
    s.Axes = axes;
    // Negative extents would turn the -h to h intervals of the tests inside out.
    s.HalfExtents = glm::abs(halfExtents);
    s.Radius = 0.0f;
    return s;
}

Shape Shape::MakeSphere(const glm::vec3& center, float radius) {
    Shape s;
    s.Kind = ShapeKind::Sphere;
    s.Center = center;
    s.Axes = glm::mat3(1.0f);
    s.Radius = std::abs(radius);
    // Box fields are filled for a sphere as well, since the defaulted operator== compares every
    // member, and equal spheres must compare equal.
    s.HalfExtents = glm::vec3(s.Radius);
    return s;
}

std::optional<ShapeHit> RaycastShape(const Ray& ray, const Shape& shape, float maxDistance) {
    if (maxDistance < 0.0f)
        return std::nullopt;
    return shape.Kind == ShapeKind::Box ? RaycastBox(ray, shape, maxDistance)
                                        : RaycastSphere(ray, shape, maxDistance);
}

bool ContainsPoint(const Shape& shape, const glm::vec3& point) {
    const glm::vec3 m = point - shape.Center;
    if (shape.Kind == ShapeKind::Sphere)
        return glm::dot(m, m) <= shape.Radius * shape.Radius;
    const glm::vec3 p = ToLocal(shape.Axes, m);
    return std::abs(p.x) <= shape.HalfExtents.x && std::abs(p.y) <= shape.HalfExtents.y &&
           std::abs(p.z) <= shape.HalfExtents.z;
}

bool ShapesOverlap(const Shape& a, const Shape& b) {
    if (a.Kind == ShapeKind::Sphere && b.Kind == ShapeKind::Sphere) {
        const glm::vec3 d = b.Center - a.Center;
        const float r = a.Radius + b.Radius;
        return glm::dot(d, d) <= r * r;
    }
    if (a.Kind == ShapeKind::Box && b.Kind == ShapeKind::Box)
        return BoxesOverlap(a, b);
    // BoxSphereOverlap takes the box first, so a sphere in a is swapped; overlap is symmetric.
    return a.Kind == ShapeKind::Box ? BoxSphereOverlap(a, b) : BoxSphereOverlap(b, a);
}

Aabb BoundsOf(const Shape& shape) {
    if (shape.Kind == ShapeKind::Sphere) {
        const glm::vec3 r(shape.Radius);
        return {shape.Center - r, shape.Center + r};
    }
    // Each half edge adds its absolute reach along every world axis. A box with half extents of 1
    // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 in x and y.
    glm::vec3 extent(0.0f);
    for (int i = 0; i < 3; ++i)
        extent += glm::abs(shape.Axes[i]) * shape.HalfExtents[i];
    return {shape.Center - extent, shape.Center + extent};
}

void SplitAxesAndScale(const glm::mat3& linear, glm::mat3& axes, glm::vec3& scale) {
    constexpr float kTiny = 1e-12f;
    bool valid[3];
    for (int i = 0; i < 3; ++i) {
        scale[i] = glm::length(linear[i]);
        valid[i] = scale[i] > kTiny;
        axes[i] = valid[i] ? linear[i] / scale[i] : glm::vec3(0.0f);
    }
    // Needs the complete valid flags from the first pass, as rebuilding an axis depends on both of
    // its neighbours.
    for (int i = 0; i < 3; ++i) {
        if (valid[i])
            continue;
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        if (valid[j] && valid[k]) {
            // The cyclic order i, i+1, i+2 yields a right-handed set, for example x = y x z.
            axes[i] = glm::normalize(glm::cross(axes[j], axes[k]));
        } else {
            axes[i] = glm::vec3(0.0f);
            axes[i][i] = 1.0f;
        }
        // Lengths at or below kTiny become exactly zero, so the shape is flat along this axis.
        scale[i] = 0.0f;
    }
}

}  // namespace engine
