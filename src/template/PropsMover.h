// Moves a prop along a path of waypoints (the direct children of a path container, in order) at
// a steady speed, round and round or back and forth. The editor marks the path with spheres and
// lines; ListGizmos gives those figures to whatever draws them.
#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace KOZ::PrototypeTemplate {

/// When the path is drawn in the editor; the numbers are part of stored data.
enum class GizmosDisplay : int { Never = 0, Selected = 1, Always = 2 };

/// A waypoint mark of the editor's path drawing.
struct GizmoSphere {
    glm::vec3 Center{0.0f};
    float Radius = 0.0f;
    glm::vec4 Color{1.0f};
};
/// A leg of the editor's path drawing.
struct GizmoLine {
    glm::vec3 From{0.0f};
    glm::vec3 To{0.0f};
    glm::vec4 Color{1.0f};
};

class PropsMover final : public engine::Component {
public:
    /// Radius of the editor's waypoint marks.
    static constexpr float GizmoRadius = 0.3f;
    /// Distance at which a waypoint counts as reached.
    static constexpr float ReachDistance = 0.1f;

    /// For movers built from code: the object that moves and the path container.
    void Create(engine::Transform& props, engine::Transform& pathContainer);
    /// Units per second.
    void SetSpeed(float speed) { _speed = speed; }
    /// true: after the last waypoint the first; false: back and forth.
    void SetIsLooping(bool isLooping) { _isLooping = isLooping; }
    void SetGizmosDisplay(GizmosDisplay display) { _gizmosDisplay = display; }
    void SetGizmosColor(const glm::vec4& color) { _gizmosColor = color; }

    /// Reads the waypoints and puts the prop on the first. std::runtime_error for a path without
    /// waypoint, or a back-and-forth path with only one (the mover then stays still).
    void Start() override;
    void Update() override;

    float Speed() const { return _speed; }
    bool IsLooping() const { return _isLooping; }
    /// Index of the waypoint being approached.
    int PlatformIndex() const { return _platformIndex; }
    bool IsBackTrack() const { return _isBackTrack; }
    int WayPointCount() const { return static_cast<int>(_wayPoints.size()); }

    /// The editor's path figures (appended): a sphere on every transform below the path
    /// container, a line from each to the next and, when looping, from the last to the first.
    /// Nothing when the display setting says so (`selected`: the object is selected).
    void ListGizmos(bool selected, std::vector<GizmoSphere>& spheres,
                    std::vector<GizmoLine>& lines) const;

private:
    void ChooseNextWayPoint();

    engine::Ref<engine::Transform> _props;
    engine::Ref<engine::Transform> _pathContainer;
    float _speed = 5.0f;
    bool _isLooping = true;
    GizmosDisplay _gizmosDisplay = GizmosDisplay::Always;
    glm::vec4 _gizmosColor{1.0f, 0.0f, 0.0f, 1.0f};
    std::vector<engine::Ref<engine::Transform>> _wayPoints;
    int _platformIndex = 0;
    bool _isBackTrack = false;
    bool _moving = false;  ///< Start found a path it can follow
};

}  // namespace KOZ::PrototypeTemplate
