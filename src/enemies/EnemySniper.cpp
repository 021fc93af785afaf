#include "enemies/EnemySniper.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "enemies/BulletPoolManager.h"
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
/// The sight ray and every fan's apex sit this high above the sniper's feet.
constexpr glm::vec3 EyeOffset{0.0f, 1.0f, 0.0f};
/// Bounds of the fan meshes: large enough that they are never culled while the sniper turns.
constexpr glm::vec3 FanBoundsSize{1000.0f, 1000.0f, 1000.0f};

void SetFanActive(const engine::Ref<engine::MeshFilter>& fan, bool active) {
    if (engine::MeshFilter* filter = fan.Get())
        filter->GetGameObject().SetActive(active);
}

void FaceTowards(const engine::Ref<engine::MeshFilter>& fan, const glm::vec3& point) {
    if (engine::MeshFilter* filter = fan.Get())
        filter->GetTransform().LookAt(point);
}

}  // namespace

void EnemySniper::SetFans(const FanReferences& fans) {
    _meshFilterVision = fans.Vision;
    _meshFilterAim = fans.Aim;
    _meshFilterAimCenter = fans.AimCenter;
}

void EnemySniper::Awake() {
    _aimParameter = engine::Animator::StringToHash("IsAiming");
    EnemyBehavior::Awake();
}

void EnemySniper::Init() {
    // Each of these would divide by zero below and leave the fans and the aim without numbers.
    if (_snipe.NbRays < 2)
        throw std::invalid_argument("EnemySniper '" + Name() +
                                    "': " + std::to_string(_snipe.NbRays) +
                                    " rim points per fan; 2 or more are needed");
    if (!(_snipe.TimeBeforeShooting > 0.0f))
        throw std::invalid_argument("EnemySniper '" + Name() +
                                    "': the aiming time must be positive");
    if (_snipe.IsRotating && !(_snipe.RotationSpeed > 0.0f))
        throw std::invalid_argument("EnemySniper '" + Name() +
                                    "': a sweeping sniper needs a positive rotation speed");

    _player = GameManager::PlayerController().GetTransform();
    _mesh = std::make_shared<engine::Mesh>("VisionFan");
    _meshAim = std::make_shared<engine::Mesh>("AimFan");
    _meshAimCenter = std::make_shared<engine::Mesh>("AimCenterFan");
    if (engine::MeshFilter* filter = _meshFilterVision.Get())
        filter->SetMesh(_mesh);
    if (engine::MeshFilter* filter = _meshFilterAim.Get())
        filter->SetMesh(_meshAim);
    if (engine::MeshFilter* filter = _meshFilterAimCenter.Get())
        filter->SetMesh(_meshAimCenter);
    _vertices.assign(static_cast<std::size_t>(_snipe.NbRays) + 1, glm::vec3(0.0f));
    _uv.assign(_vertices.size(), glm::vec2(0.0f));
    _triangles.assign(3 * static_cast<std::size_t>(_snipe.NbRays - 1), 0);
    // Each fan holds this many points and indices whenever it is drawn: its arrays take that
    // room now and stay empty, so that the first aim in play allocates nothing.
    for (engine::Mesh* mesh : {_mesh.get(), _meshAim.get(), _meshAimCenter.get()}) {
        mesh->SetVertices(_vertices);
        mesh->SetUv(_uv);
        mesh->SetTriangles(_triangles);
        mesh->Clear();
    }

    _angle = -_snipe.FieldOfView / 2.0f;
    _angleStep = _snipe.FieldOfView / static_cast<float>(_snipe.NbRays - 1);
    _rotationTime =
        _snipe.IsRotating ? std::abs(_snipe.RotationAngle) / _snipe.RotationSpeed : 0.0f;
    _progressiveAngleStep = (_snipe.FieldOfView - _snipe.MinShootAngle) / _snipe.TimeBeforeShooting;
    EnemyBehavior::Init();
}

void EnemySniper::LoadLevel() {
    EnemyBehavior::LoadLevel();
    StopAllRoutines();
    _detectingPlayer = false;
    _shooting = false;
    _playerInShotLine = false;
    _progressiveAngle = _snipe.FieldOfView;
    _patrolCrt = StartRoutine(WatchRoutine());
    // A character in sight at once has the sniper aiming already: no sweep under the aim.
    if (_snipe.IsRotating && !_detectingPlayer)
        StartRotating();
}

void EnemySniper::Die(bool slammed) {
    if (!IsAlive())
        return;
    // The base stops every routine and tween first, so a pending shot never leaves.
    EnemyBehavior::Die(slammed);
    _shooting = false;
    StopAiming();
    Stop(_shootFeedbacks);
}

void EnemySniper::StartRotating() {
    // Each sweep starts from the initial facing; out by the sweep angle about the sniper's own up
    // (forward x right), back by it, the short way, with the tweens' default ease.
    engine::Transform& transform = GetTransform();
    transform.SetEulerAngles(_initRot);
    const glm::vec3 axis = glm::cross(transform.Forward(), transform.Right());
    const engine::Ref<EnemySniper> self(this);
    engine::Tweens::Of(GetWorld())
        .Rotate(transform, transform.EulerAngles() + _snipe.RotationAngle * axis, _rotationTime,
                engine::RotateMode::Fast)
        .SetId(TransformTweenId())
        .OnComplete([self] {
            EnemySniper* sniper = self.Get();
            if (sniper == nullptr)
                return;
            engine::Transform& t = sniper->GetTransform();
            const glm::vec3 back = glm::cross(t.Forward(), t.Right());
            engine::Tweens::Of(sniper->GetWorld())
                .Rotate(t, t.EulerAngles() - sniper->_snipe.RotationAngle * back,
                        sniper->_rotationTime, engine::RotateMode::Fast)
                .SetId(sniper->TransformTweenId())
                .OnComplete([self] {
                    if (EnemySniper* s = self.Get())
                        s->StartRotating();
                });
        });
}

engine::Routine EnemySniper::WatchRoutine() {
    for (;;) {
        if (_shooting)
            co_return;
        if (!GameManager::IsGamePlaying()) {
            engine::Tweens::Of(GetWorld()).Kill(TransformTweenId());
            co_return;
        }
        if (IsPlayerSeen()) {
            // The sniper turns to the character when it starts aiming; the fans it carries are
            // pointed after that turn, or they would point as far again past the character.
            if (!_detectingPlayer)
                StartAiming();
            const glm::vec3 target = _player->Position();
            FaceTowards(_meshFilterAim, target);
            FaceTowards(_meshFilterAimCenter, target);
            _playerInShotLine = true;
        } else {
            // The fans keep the direction in which the character was last seen.
            _playerInShotLine = false;
        }
        if (_detectingPlayer) {
            if (_meshAim)
                DrawAimMesh(*_meshAim, _progressiveAngle);
            _progressiveAngle -= GetTime().deltaTime() * _progressiveAngleStep;
        }
        co_await engine::NextFrame{};
    }
}

bool EnemySniper::IsPlayerSeen() {
    const engine::Transform* player = _player.Get();
    if (player == nullptr)
        return false;
    const engine::Transform& transform = GetTransform();
    const glm::vec3 position = transform.Position();
    const glm::vec3 toPlayer = player->Position() - position;
    const float distance = glm::length(toPlayer);
    if (distance > _settings.PlayerDetectionDistance || distance <= 0.0f)
        return false;
    const glm::vec3 direction = toPlayer / distance;
    const float cosine = glm::clamp(glm::dot(transform.Forward(), direction), -1.0f, 1.0f);
    if (glm::degrees(std::acos(cosine)) > _snipe.FieldOfView / 2.0f)
        return false;
    // Any solid collider in between hides the character.
    const auto hit = engine::Physics::Of(*this).Raycast(position + EyeOffset, direction,
                                                        _settings.PlayerDetectionDistance);
    return hit && hit->GetGameObject().CompareTag(PlayerTag);
}

void EnemySniper::StartAiming() {
    _detectingPlayer = true;
    _progressiveAngle = _snipe.FieldOfView;
    if (const engine::Transform* player = _player.Get())
        GetTransform().LookAt(*player);
    SetFanActive(_meshFilterVision, true);
    SetFanActive(_meshFilterAim, true);
    SetFanActive(_meshFilterAimCenter, true);
    // Built once per aiming; only the aim fan narrows, frame by frame.
    if (_mesh)
        DrawAimMesh(*_mesh, _snipe.FieldOfView);
    if (_meshAimCenter)
        DrawAimMesh(*_meshAimCenter, _snipe.MinShootAngle);
    engine::Tweens::Of(GetWorld()).Kill(TransformTweenId());
    SetBool(_aimParameter, true);
    CombatEvents::OnAlerted()(EnemyKind::Sniper);
    _aimCrt = StartRoutine(AimRoutine());
}

engine::Routine EnemySniper::AimRoutine() {
    co_await engine::WaitForSeconds{_snipe.TimeBeforeShooting};
    StartRoutine(ShootRoutine());
}

engine::Routine EnemySniper::ShootRoutine() {
    _shooting = true;
    Shoot();
    const engine::Feedbacks* shootFeedbacks = _shootFeedbacks.Get();
    co_await engine::WaitForSeconds{shootFeedbacks != nullptr ? shootFeedbacks->TotalDuration()
                                                              : 0.0f};
    StopAiming();
    co_await engine::WaitForSeconds{_snipe.ResetTime};
    if (GameManager::IsGamePlaying() && _snipe.IsRotating)
        StartRotating();
    _shooting = false;
    _patrolCrt = StartRoutine(WatchRoutine());
}

void EnemySniper::StopAiming() {
    _detectingPlayer = false;
    _progressiveAngle = _snipe.FieldOfView;
    SetFanActive(_meshFilterVision, false);
    SetFanActive(_meshFilterAim, false);
    SetFanActive(_meshFilterAimCenter, false);
}

void EnemySniper::Shoot() {
    Play(_playerInShotLine ? _snipeFeedbacks : _shootFeedbacks);
    // Along the centre fan, which faces where the character was last seen.
    const engine::MeshFilter* centre = _meshFilterAimCenter.Get();
    const glm::vec3 direction =
        centre != nullptr ? centre->GetTransform().Forward() : GetTransform().Forward();
    const engine::Transform* muzzle = _bulletStartPos.Get();
    const glm::vec3 start = muzzle != nullptr ? muzzle->Position() : GetTransform().Position();
    Bullet::Pool& pool = GameManager::BulletPoolManager().SniperBulletPool();
    pool.Pick().LaunchBullet(_snipe.BulletSpeed, _settings.PlayerDetectionDistance, start,
                             direction, pool, GetTransform());
    ShotTarget target;
    target.HasTarget = _playerInShotLine;
    target.AtCharacter = _playerInShotLine;
    CombatEvents::OnShot()(Shooter::SniperEnemy, target, start);
}

void EnemySniper::DrawAimMesh(engine::Mesh& mesh, float totalAngle) {
    const int rays = _snipe.NbRays;
    _angle = -totalAngle / 2.0f;
    _angleStep = totalAngle / static_cast<float>(rays - 1);
    const float reach = _settings.PlayerDetectionDistance;
    _vertices[0] = EyeOffset;
    for (int i = 0; i < rays; ++i) {
        FanMesh::PutRimPoint(_vertices, _triangles, i, rays, _angle, reach);
        _angle += _angleStep;
    }
    // The fans cast no rays: they always reach the full detection distance, through walls.
    mesh.SetVertices(_vertices);
    mesh.SetUv(_uv);
    mesh.SetTriangles(_triangles);
    mesh.SetBounds({GetTransform().Position() + EyeOffset, FanBoundsSize});
}
