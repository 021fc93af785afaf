/*
 * Start collects the waypoints and places the prop on the first; each Update then moves it towards
 * the current target and, once close enough, lets ChooseNextWayPoint pick the next index. The
 * waypoint list is a snapshot, so children added later are not followed until Start runs again.
 * ListGizmos works from the container itself and needs no Start.
 */
#include "template/PropsMover.h"

#include <stdexcept>
#include <string>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace KOZ::PrototypeTemplate {

namespace {

// Depth-first, each parent before its own children, so nested transforms are listed too, while
// Start follows direct children only.
void CollectBelow(const engine::Transform& parent, std::vector<const engine::Transform*>& out) {
    for (const engine::Transform* child : parent.Children()) {
        out.push_back(child);
        CollectBelow(*child, out);
    }
}

}  // namespace

void PropsMover::Create(engine::Transform& props, engine::Transform& pathContainer) {
    _props = props;
    _pathContainer = pathContainer;
}

void PropsMover::Start() {
    // Cleared first, so that an early return or a throw below leaves Update doing nothing.
    _moving = false;
    _wayPoints.clear();
    _platformIndex = 0;
    _isBackTrack = false;
    engine::Transform* container = _pathContainer.Get();
    if (container == nullptr)
        return;
    for (engine::Transform* child : container->Children())
        _wayPoints.emplace_back(*child);
    if (_wayPoints.empty())
        throw std::runtime_error("PropsMover " + Name() + ": the path has no waypoint");
    if (!_isLooping && _wayPoints.size() < 2) {
        throw std::runtime_error("PropsMover " + Name() +
                                 ": a back-and-forth path needs at least two waypoints");
    }
    _props->SetPosition(_wayPoints.front()->Position());
    _moving = true;
}

void PropsMover::Update() {
    if (!_moving)
        return;
    engine::Transform* props = _props.Get();
    engine::Transform* target = _wayPoints[static_cast<std::size_t>(_platformIndex)].Get();
    // With either reference empty the frame is skipped and the index stays where it is.
    if (props == nullptr || target == nullptr)
        return;
    const glm::vec3 from = props->Position();
    const glm::vec3 to = target->Position();
    const glm::vec3 gap = to - from;
    const float distance = glm::length(gap);
    const float step = _speed * GetTime().deltaTime();
    // Landing exactly on the target when the step would pass it prevents overshoot, and the zero
    // test keeps the division valid. At speed 5 and a 0.02 s frame the step is 0.1, so a gap of 2
    // is covered by a twentieth.
    props->SetPosition(distance <= step || distance == 0.0f ? to : from + gap * (step / distance));
    // Start leaves the prop on waypoint 0 with index 0, so the first Update normally just advances
    // the index.
    if (glm::length(to - props->Position()) < ReachDistance)
        ChooseNextWayPoint();
}

// Back and forth over three waypoints, the index runs 0, 1, 2, 1, 0, 1. The direction flips at
// either end, and the end itself is not visited twice in a row.
void PropsMover::ChooseNextWayPoint() {
    const int last = static_cast<int>(_wayPoints.size()) - 1;
    if (_platformIndex == last) {
        if (_isLooping) {
            _platformIndex = 0;
            return;
        }
        // Looping switched off after the start on a one-waypoint path: there is no waypoint
        // before the first to go back to.
        if (last == 0) {
            _moving = false;
            throw std::runtime_error("PropsMover " + Name() +
                                     ": a back-and-forth path needs at least two waypoints");
        }
        _isBackTrack = true;
        --_platformIndex;
    } else if (!_isBackTrack) {
        ++_platformIndex;
    } else if (_platformIndex == 0) {
        _isBackTrack = false;
        _platformIndex = 1;
    } else {
        --_platformIndex;
    }
}

void PropsMover::ListGizmos(bool selected, std::vector<GizmoSphere>& spheres,
                            std::vector<GizmoLine>& lines) const {
    const bool shown = _gizmosDisplay == GizmosDisplay::Always ||
                       (_gizmosDisplay == GizmosDisplay::Selected && selected);
    const engine::Transform* container = _pathContainer.Get();
    if (!shown || container == nullptr)
        return;
    std::vector<const engine::Transform*> below;
    CollectBelow(*container, below);
    for (std::size_t i = 0; i < below.size(); ++i) {
        const glm::vec3 at = below[i]->Position();
        spheres.push_back({at, GizmoRadius, _gizmosColor});
        if (i + 1 < below.size())
            lines.push_back({at, below[i + 1]->Position(), _gizmosColor});
    }
    // Closes the loop; a single transform has no leg to draw.
    if (_isLooping && below.size() > 1)
        lines.push_back({below.back()->Position(), below.front()->Position(), _gizmosColor});
}

}  // namespace KOZ::PrototypeTemplate
