// Placement of a game object: local position, rotation and scale relative to its parent, and the
// ordered list of its children. Axes: x right, y up, z forward (left-handed, as game engines use);
// Euler angles in degrees apply Z, then X, then Y; yaw 90 faces +x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"

namespace engine {

/// Frame of reference for Translate and Rotate.
enum class Space { World, Self };

/// Quaternion of Euler angles in degrees (Z, then X, then Y).
glm::quat EulerToQuat(const glm::vec3& eulerDegrees);
/// Euler angles in degrees, each within [0, 360), of a rotation (inverse of EulerToQuat).
glm::vec3 QuatToEuler(const glm::quat& rotation);
/// An angle in degrees brought into [0, 360).
float NormalizeAngle(float degrees);

class Transform : public Component {
public:
    Transform() = default;

    // --- local placement (relative to the parent) ---
    const glm::vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& position);
    const glm::quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& rotation);
    /// Local Euler angles in degrees, each in [0, 360).
    glm::vec3 LocalEulerAngles() const { return QuatToEuler(_localRotation); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& scale);

    // --- world placement ---
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    /// World Euler angles in degrees, each in [0, 360).
    glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
    /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    glm::vec3 LossyScale() const;

    /// World axes of this transform (unit length).
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    /// Turns the object so that its forward axis points along `direction` (world).
    void SetForward(const glm::vec3& direction);

    /// World placement as a matrix; cached, recomputed only after this transform or an ancestor
    /// changed.
    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    /// Changes whenever the world placement may have changed (this transform, an ancestor, or
    /// the parent): a reader that kept the last value it saw knows whether to look again.
    std::uint64_t WorldVersion() const { return _worldVersion; }
    /// Local point to world space (position, rotation and scale).
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    /// Local direction to world space (rotation only).
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;

    /// Rotates so forward points at the world point, keeping `worldUp` up as far as possible.
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    void LookAt(const Transform& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    /// Moves by `offset` in world axes or in this transform's own axes.
    void Translate(const glm::vec3& offset, Space relativeTo = Space::Self);
    /// Rotates by Euler degrees about world axes or own axes.
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);

    // --- hierarchy ---
    Transform* Parent() const { return _parent; }
    /// Re-parents (nullptr: to the scene root). With `worldPositionStays` the world placement is
    /// kept, else the local values are. Throws std::invalid_argument when `parent` is this
    /// transform or one of its descendants. Activation hooks follow the new hierarchy.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    std::size_t ChildCount() const { return _children.size(); }
    /// Child by index; throws std::out_of_range.
    Transform& GetChild(std::size_t index) const;
    const std::vector<Transform*>& Children() const { return _children; }
    /// Takes room for `count` children, so that parenting up to that many allocates nothing.
    void ReserveChildren(std::size_t count) { _children.reserve(count); }
    /// Descendant by name or by a path of names separated by '/' ("Body/Gun"); nullptr if none.
    Transform* Find(std::string_view path) const;
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// True when this is `ancestor` or lies below it.
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class GameObject;
    friend class Scene;
    void Detach();  ///< removes this from its parent's children without any hook
    /// Marks the cached world values of this transform and its descendants stale. A stale
    /// transform's descendants are all stale already, so the walk stops there.
    void MarkWorldChanged();
    /// Brings the cached world values up to date (the parent's first).
    void UpdateWorld() const;
    const glm::mat4& WorldMatrixCached() const {
        if (_worldStale)
            UpdateWorld();
        return _world.Matrix;
    }

    struct WorldCache {
        glm::mat4 Matrix{1.0f};
        glm::mat4 Inverse{1.0f};
        glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 Scale{1.0f};
    };

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable WorldCache _world;
    mutable bool _worldStale = true;
    mutable bool _inverseStale = true;
    /// Starts above zero, so a reader that starts from 0 always looks the first time.
    std::uint64_t _worldVersion = 1;
};

}  // namespace engine
