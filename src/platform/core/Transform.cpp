/*
 * Keeps a local position, rotation and scale for a node of a tree and derives its world values on
 * demand. Setters store local values and mark the node and its descendants stale; world readers go
 * through WorldMatrixCached, and UpdateWorld rebuilds a node from its refreshed parent. World
 * setters convert into the parent's space and then use the local setters, so a real change ends in
 * MarkWorldChanged. SetParent and Detach keep the parent pointer and the parent's child list in
 * step.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/mat3x3.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace engine {

namespace {

constexpr glm::vec3 AxisX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 AxisY{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 AxisZ{0.0f, 0.0f, 1.0f};

// Builds translation * rotation * scale: a point is scaled first, then turned, then moved.
// Multiplying whole columns by s equals applying the scale on the right.
glm::mat4 Trs(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    glm::mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

/// Rotation whose forward (+z) is `forward` and whose up lies towards `up`.
bool LookRotation(glm::vec3 forward, glm::vec3 up, glm::quat& out) {
    const float length = glm::length(forward);
    // Written as a negated test so that a NaN length is refused too; the callers then leave the
    // rotation as it was.
    if (!(length > 1e-6f))
        return false;
    const glm::vec3 z = forward / length;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight along `up`: any perpendicular right axis will do.
        x = glm::cross(std::abs(z.y) < 0.99f ? AxisY : AxisZ, z);
    }
    x = glm::normalize(x);
    // z and x are perpendicular unit vectors, so y is one too and the basis is right-handed, as
    // quat_cast needs. Looking along (0, 1, 0) with the same up, the fallback gives x = (-1, 0, 0)
    // and y = (0, 0, 1).
    const glm::vec3 y = glm::cross(z, x);
    out = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
    return true;
}

}  // namespace

float NormalizeAngle(float degrees) {
    // fmod keeps the sign of its input: -450 gives -90, which becomes 270.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // Rounding noise just below a full turn reads as 0, so angles stay within [0, 360).
    if (a >= 360.0f - 1e-4f)
        a = 0.0f;
    return a;
}

glm::quat EulerToQuat(const glm::vec3& e) {
    const glm::quat qx = glm::angleAxis(glm::radians(e.x), AxisX);
    const glm::quat qy = glm::angleAxis(glm::radians(e.y), AxisY);
    const glm::quat qz = glm::angleAxis(glm::radians(e.z), AxisZ);
    return qy * qx * qz;  // z first, then x, then y
}

glm::vec3 QuatToEuler(const glm::quat& rotation) {
    // m = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Column 2 is (sin y cos x, -sin x, cos y cos x), which yields pitch and yaw. Clamped because
    // rounding could push the value past 1, where asin gives NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    if (std::abs(sx) < 0.9999995f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Pitch at +-90: yaw and roll turn about the same axis; put it all in yaw.
        z = 0.0f;
        // With z = 0, column 0 is (cos y, 0, -sin y). At pitch 90, yaw 30 with roll 10 comes back
        // as yaw 20 with roll 0, the same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {NormalizeAngle(glm::degrees(x)), NormalizeAngle(glm::degrees(y)),
            NormalizeAngle(glm::degrees(z))};
}

// Stops at a node that is already stale, since its descendants must be stale too: refreshing one
// of them refreshes its ancestors first. Code that changes the links must keep this true. The
// version therefore rises once per change from fresh to stale, not once per setter call.
void Transform::MarkWorldChanged() {
    if (_worldStale)
        return;
    _worldStale = true;
    _inverseStale = true;
    ++_worldVersion;
    for (Transform* child : _children)
        child->MarkWorldChanged();
}

void Transform::UpdateWorld() const {
    const glm::mat4 local = Trs(_localPosition, _localRotation, _localScale);
    if (_parent != nullptr) {
        // Must come before the reads of _parent->_world below, as this call brings them up to
        // date.
        const glm::mat4& parent = _parent->WorldMatrixCached();
        _world.Matrix = parent * local;
        _world.Rotation = glm::normalize(_parent->_world.Rotation * _localRotation);
        // Multiplied per axis without regard to rotation: parent (2, 1, 1) and local (3, 1, 1)
        // give (6, 1, 1).
        _world.Scale = _parent->_world.Scale * _localScale;
    } else {
        _world.Matrix = local;
        _world.Rotation = _localRotation;
        _world.Scale = _localScale;
    }
    _worldStale = false;
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    if (position == _localPosition)
        return;
    _localPosition = position;
    MarkWorldChanged();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    if (scale == _localScale)
        return;
    _localScale = scale;
    MarkWorldChanged();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    const glm::quat normalized = glm::normalize(rotation);
    if (normalized == _localRotation)
        return;
    _localRotation = normalized;
    MarkWorldChanged();
}

glm::vec3 Transform::Position() const {
    return glm::vec3(WorldMatrixCached()[3]);
}

void Transform::SetPosition(const glm::vec3& position) {
    SetLocalPosition(_parent != nullptr ? _parent->InverseTransformPoint(position) : position);
}

glm::quat Transform::Rotation() const {
    WorldMatrixCached();
    return _world.Rotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
    SetLocalRotation(_parent != nullptr ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::LossyScale() const {
    WorldMatrixCached();
    return _world.Scale;
}

glm::vec3 Transform::Forward() const {
    return Rotation() * AxisZ;
}
glm::vec3 Transform::Right() const {
    return Rotation() * AxisX;
}
glm::vec3 Transform::Up() const {
    return Rotation() * AxisY;
}

void Transform::SetForward(const glm::vec3& direction) {
    glm::quat r;
    if (LookRotation(direction, AxisY, r))
        SetRotation(r);
}

const glm::mat4& Transform::LocalToWorldMatrix() const {
    return WorldMatrixCached();
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    const glm::mat4& world = WorldMatrixCached();
    if (_inverseStale) {
        _world.Inverse = glm::inverse(world);
        _inverseStale = false;
    }
    return _world.Inverse;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(WorldMatrixCached() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const {
    return Rotation() * direction;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(Rotation()) * direction;
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    glm::quat r;
    if (LookRotation(worldPoint - Position(), worldUp, r))
        SetRotation(r);
}

void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) {
    LookAt(target.Position(), worldUp);
}

void Transform::Translate(const glm::vec3& offset, Space relativeTo) {
    // A Self offset is turned but not scaled: (0, 0, 2) moves two world units along Forward().
    const glm::vec3 worldOffset = relativeTo == Space::Self ? TransformDirection(offset) : offset;
    SetPosition(Position() + worldOffset);
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    const glm::quat delta = EulerToQuat(eulerDegrees);
    if (relativeTo == Space::Self) {
        // A delta on the right turns about the object's own axes, one on the left about the world
        // axes.
        SetLocalRotation(_localRotation * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent)
        return;
    // IsChildOf counts the node itself, so self-parenting is refused too. A cycle would make the
    // walks up the tree endless.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        throw std::invalid_argument("A transform cannot be parented to itself or its descendant");
    }
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    if (worldPositionStays) {
        // Read before Detach, while the old parent still determines these values.
        position = Position();
        rotation = Rotation();
        scale = LossyScale();
    }
    Detach();
    if (parent != nullptr) {
        _parent = parent;
        parent->_children.push_back(this);
    }
    // Needed for a former root, where Detach returns early without marking; after a real detach
    // the node is already stale and this does nothing.
    MarkWorldChanged();
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        const glm::vec3 parentScale = _parent != nullptr ? _parent->LossyScale() : glm::vec3(1.0f);
        glm::vec3 local;
        for (int i = 0; i < 3; ++i) {
            // World scale 6 under parent scale 2 gives local 3. A zero parent axis cannot be
            // divided by, so the world value is stored as local.
            local[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
        }
        SetLocalScale(local);
    }
    GameObject& object = GetGameObject();
    if (!object.IsRemoved())
        object.GetScene().RefreshActive(object);
}

void Transform::Detach() {
    if (_parent == nullptr)
        return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
    MarkWorldChanged();
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent != nullptr)
        t = t->_parent;
    return *t;
}

Transform& Transform::GetChild(std::size_t index) const {
    if (index >= _children.size())
        throw std::out_of_range("child index out of range");
    return *_children[index];
}

// Takes the first matching direct child for each name in the path. For "Arm/Hand" it enters the
// first Arm and, if that has no Hand, returns nullptr without trying a second Arm. An empty path
// also gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children) {
            if (!child->GetGameObject().IsRemoved() && child->GetGameObject().Name() == name) {
                next = child;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

std::size_t Transform::GetSiblingIndex() const {
    if (_parent == nullptr)
        return 0;
    const auto& siblings = _parent->_children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) -
                                    siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (_parent == nullptr)
        return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal: the first of three siblings asked for index 5 lands at 2, the
    // end. This also lets SetAsLastSibling pass the full count.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::SetAsLastSibling() {
    if (_parent != nullptr)
        SetSiblingIndex(_parent->_children.size());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

}  // namespace engine
