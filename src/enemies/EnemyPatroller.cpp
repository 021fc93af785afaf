#include "enemies/EnemyPatroller.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "enemies/EnemyKillRange.h"
#include "enemies/FanMesh.h"
#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerController.h"

namespace {

constexpr const char* PlayerTag = "Player";
/// The rays and the apex sit this high above the patroller's feet.
constexpr glm::vec3 EyeOffset{0.0f, 1.0f, 0.0f};
/// Bounds of the cone mesh: large enough that it is never culled while the patroller turns.
constexpr glm::vec3 ConeBoundsSize{1000.0f, 1000.0f, 1000.0f};
/// The leap lands this fraction of the way back from the character towards the patroller.
constexpr float LeapShortFraction = 0.1f;
/// The character's death animation starts this long after the leap's kill (seconds).
constexpr float LeapDeathDelay = 0.3f;

}  // namespace

void EnemyPatroller::Awake() {
    _walkParameter = engine::Animator::StringToHash("IsWalking");
    _attackParameter = engine::Animator::StringToHash("Attack");
    EnemyBehavior::Awake();
}

void EnemyPatroller::Init() {
    // Rounded half to even under the default rounding mode (20.5 -> 20, 21.5 -> 22).
    const int rays =
        static_cast<int>(std::nearbyint(_patrol.FieldOfView * _patrol.VisualizationMeshResolution));
    if (rays < 2) {
        // The ray spacing divides by rays - 1 and the cone needs at least one triangle.
        throw std::invalid_argument("EnemyPatroller '" + Name() +
                                    "': field of view x resolution gives " + std::to_string(rays) +
                                    " vision rays; 2 or more are needed");
    }
    _mesh = std::make_shared<engine::Mesh>("VisionCone");
    if (engine::MeshFilter* filter = _meshFilter.Get())
        filter->SetMesh(_mesh);
    _nbRays = rays;
    _vertices.assign(static_cast<std::size_t>(_nbRays) + 1, glm::vec3(0.0f));
    _uv.assign(_vertices.size(), glm::vec2(0.0f));
    _triangles.assign(3 * static_cast<std::size_t>(_nbRays - 1), 0);

    if (!_patrol.StayStill) {
        GetTransform().SetForward(_patrol.MovementDirection);
        _angleStart = GetTransform().EulerAngles();
        _angleEnd = _angleStart + glm::vec3(0.0f, 180.0f, 0.0f);
    }
    _angleStep = _patrol.FieldOfView / static_cast<float>(_nbRays - 1);
    _angle = -_patrol.FieldOfView / 2.0f;
    EnemyBehavior::Init();
}

void EnemyPatroller::LoadLevel() {
    EnemyBehavior::LoadLevel();
    _isAlerted = false;
    _attackPlayer = false;
    _seeingPlayer = false;
    if (engine::MeshFilter* filter = _meshFilter.Get()) {
        filter->GetGameObject().SetActive(true);
        filter->GetTransform().SetLocalScale(glm::vec3(1.0f));
    }
    StartRoutine(WatchRoutine());
    // A character in sight at once has the patroller frozen in its alert already, and the alert
    // restarts the behaviour itself: starting it here too would run two walks on one transform.
    if (!_isAlerted)
        StartBehaviour();
}

void EnemyPatroller::Die(bool slammed) {
    if (!IsAlive())
        return;
    EnemyBehavior::Die(slammed);
    engine::Tweens& tweens = engine::Tweens::Of(GetWorld());
    tweens.Kill(TransformTweenId());
    if (engine::MeshFilter* filter = _meshFilter.Get()) {
        const engine::Ref<engine::GameObject> cone(filter->GetGameObject());
        tweens.Scale(filter->GetTransform(), 0.0f, ConeShrinkTime).OnComplete([cone] {
            if (engine::GameObject* object = cone.Get())
                object->SetActive(false);
        });
    }
}

engine::Routine EnemyPatroller::WatchRoutine() {
    for (;;) {
        if (!GameManager::IsGamePlaying() || !IsAlive())
            co_return;
        UpdateVisionCone();
        co_await engine::NextFrame{};
    }
}

void EnemyPatroller::StartBehaviour() {
    if (_patrol.StayStill)
        Swing();
    else
        Walk();
}

void EnemyPatroller::Walk() {
    WalkLeg(true);
}

void EnemyPatroller::WalkLeg(bool outward) {
    engine::Transform& transform = GetTransform();
    const glm::vec3 leg = _patrol.MovementDirection * _patrol.PatrolDistance;
    const engine::Ref<EnemyPatroller> self(this);
    SetBool(_walkParameter, true);
    engine::Tweens::Of(GetWorld())
        .Move(transform, transform.Position() + (outward ? leg : -leg),
              _patrol.PatrolDistance / _patrol.PatrolSpeed)
        .SetEase(engine::Ease::Linear)
        .SetId(TransformTweenId())
        .OnComplete([self, outward] {
            if (EnemyPatroller* patroller = self.Get())
                patroller->TurnAround(outward);
        });
}

void EnemyPatroller::TurnAround(bool afterOutwardLeg) {
    // The plain Euler difference, so the patroller turns about the same way each time (+180
    // after the outward leg, -180 after the return leg).
    const engine::Ref<EnemyPatroller> self(this);
    SetBool(_walkParameter, false);
    engine::Tweens::Of(GetWorld())
        .Rotate(GetTransform(), afterOutwardLeg ? _angleEnd : _angleStart,
                _patrol.TurnAroundDuration, engine::RotateMode::FastBeyond360)
        .SetDelay(_patrol.IdleTime)
        .SetEase(engine::Ease::Linear)
        .SetId(TransformTweenId())
        .OnStart([self] {
            if (EnemyPatroller* patroller = self.Get())
                patroller->SetBool(patroller->_walkParameter, true);
        })
        .OnComplete([self, afterOutwardLeg] {
            if (EnemyPatroller* patroller = self.Get())
                patroller->WalkLeg(!afterOutwardLeg);
        });
}

void EnemyPatroller::Swing() {
    SwingBy(1.0f);
}

void EnemyPatroller::SwingBy(float sign) {
    // The short way, about the patroller's own up (forward x right) as it stands when the swing
    // is made; out by the swing angle, then back by it.
    engine::Transform& transform = GetTransform();
    const glm::vec3 axis = glm::cross(transform.Forward(), transform.Right());
    const engine::Ref<EnemyPatroller> self(this);
    engine::Tweens::Of(GetWorld())
        .Rotate(transform, transform.EulerAngles() + sign * _patrol.RotationAngle * axis,
                _patrol.TurnAroundDuration, engine::RotateMode::Fast)
        .SetDelay(_patrol.IdleTime)
        .SetEase(engine::Ease::Linear)
        .SetId(TransformTweenId())
        .OnComplete([self, sign] {
            if (EnemyPatroller* patroller = self.Get())
                patroller->SwingBy(-sign);
        });
}

void EnemyPatroller::UpdateVisionCone() {
    _angle = -_patrol.FieldOfView / 2.0f;
    _angleStep = _patrol.FieldOfView / static_cast<float>(_nbRays - 1);
    _seeingPlayer = false;
    engine::Transform* seen = nullptr;

    engine::Transform& transform = GetTransform();
    const glm::vec3 origin = transform.Position() + EyeOffset;
    const float yaw = transform.EulerAngles().y;
    engine::Physics& physics = engine::Physics::Of(*this);

    _vertices[0] = EyeOffset;
    for (int i = 0; i < _nbRays; ++i) {
        const float worldYaw = glm::radians(yaw + _angle);
        const glm::vec3 direction{std::sin(worldYaw), 0.0f, std::cos(worldYaw)};
        float length = _patrol.DetectionDistance;
        if (const auto hit = physics.Raycast(origin, direction, _patrol.DetectionDistance)) {
            if (!_attackPlayer && hit->GetGameObject().CompareTag(PlayerTag)) {
                _seeingPlayer = true;
                seen = &hit->GetTransform();
            }
            length = hit->Distance;
        }
        FanMesh::PutRimPoint(_vertices, _triangles, i, _nbRays, _angle, length);
        _angle += _angleStep;
    }

    if (_seeingPlayer && !_isAlerted)
        StartRoutine(AlertRoutine(engine::Ref<engine::Transform>(seen)));

    _mesh->SetVertices(_vertices);
    _mesh->SetUv(_uv);
    _mesh->SetTriangles(_triangles);
    _mesh->SetBounds({origin, ConeBoundsSize});
}

engine::Routine EnemyPatroller::AlertRoutine(engine::Ref<engine::Transform> player) {
    _isAlerted = true;
    engine::Tweens::Of(GetWorld()).Kill(TransformTweenId());
    CombatEvents::OnAlerted()(EnemyKind::Patroller);
    co_await engine::WaitForSeconds{_patrol.AlertTime};
    _isAlerted = false;

    engine::Transform* target = player.Get();
    // A character already dead or past the end of the level is not killed again: a second
    // death would lose a level already lost or won.
    if (_seeingPlayer && target != nullptr && GameManager::IsGamePlaying()) {
        SetTrigger(_attackParameter);
        engine::Transform& transform = GetTransform();
        transform.LookAt(*target);
        GameManager::PlayerController().DieFrom(HarmSource::Patroller, LeapDeathDelay);
        if (EnemyKillRange* range = _enemyKillRange.Get())
            range->GetGameObject().SetActive(false);
        _attackPlayer = true;
        const glm::vec3 p = target->Position();
        const glm::vec3 e = transform.Position();
        const engine::Ref<EnemyPatroller> self(this);
        engine::Tweens::Of(GetWorld())
            .Jump(transform, p - LeapShortFraction * (p - e), AttackJumpPower, 1, AttackJumpTime)
            .SetEase(engine::Ease::Linear)
            .SetId(TransformTweenId())
            .OnComplete([self] {
                if (EnemyPatroller* patroller = self.Get())
                    patroller->_attackPlayer = false;
            });
    } else {
        StartBehaviour();
    }
}
