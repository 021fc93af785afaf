// Our collider volumes as Bullet collision objects, so that the benchmarks can ask Bullet the
// same questions (ray casts, overlapping pairs) on the same scene.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/Geometry.h"

/// A Bullet object with the shape and placement of `shape` (a box or a sphere). Its collision
/// shape is kept in `shapes`, which must outlive the object.
inline std::unique_ptr<btCollisionObject> MirrorInBullet(
    const engine::Shape& shape, std::vector<std::unique_ptr<btCollisionShape>>& shapes) {
    if (shape.Kind == engine::ShapeKind::Box) {
        const glm::vec3& h = shape.HalfExtents;
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z)));
    } else {
        shapes.push_back(std::make_unique<btSphereShape>(shape.Radius));
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shapes.back().get());
    const glm::quat q = glm::quat_cast(shape.Axes);
    btTransform t;
    t.setOrigin(btVector3(shape.Center.x, shape.Center.y, shape.Center.z));
    t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
    object->setWorldTransform(t);
    return object;
}
