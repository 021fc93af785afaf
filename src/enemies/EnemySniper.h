// The sniper: stands (optionally sweeping its gaze), looks for the character along one sight ray
// within its field of view and detection distance, then aims for a while with three fans (a wide
// vision fan, a thin centre fan and an aim fan narrowing onto it) and fires one bullet from the
// sniper pool along the centre fan, seen or not. After a pause it watches again.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "enemies/EnemyBehavior.h"
#include "platform/core/Routine.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

class EnemySniper final : public EnemyBehavior {
public:
    struct SnipeSettings {
        float BulletSpeed = 10.0f;        ///< units per second
        float FieldOfView = 30.0f;        ///< full angle of the sight test and the vision fan
        bool IsRotating = false;          ///< sweeps while watching
        float RotationAngle = 45.0f;      ///< sweep angle, degrees (sign: first swing's way)
        float RotationSpeed = 30.0f;      ///< degrees per second (positive when sweeping)
        float TimeBeforeShooting = 1.5f;  ///< aiming time, seconds (positive)
        float ResetTime = 1.0f;           ///< pause after the fans vanish, seconds
        int NbRays = 10;                  ///< rim points of every fan (2 or more)
        float MinShootAngle = 1.0f;       ///< centre fan width, degrees
    };

    struct FanReferences {
        engine::MeshFilter* Vision = nullptr;
        engine::MeshFilter* Aim = nullptr;
        engine::MeshFilter* AimCenter = nullptr;  ///< its forward axis is the shot direction
    };

    EnemyKind Kind() const override { return EnemyKind::Sniper; }

    void Awake() override;
    void Init() override;
    void LoadLevel() override;
    void Die(bool slammed) override;

    // --- state (tests, reports) ---
    bool DetectingPlayer() const { return _detectingPlayer; }
    bool IsShootingNow() const { return _shooting; }
    float ProgressiveAngle() const { return _progressiveAngle; }
    bool PlayerInShotLine() const { return _playerInShotLine; }
    const engine::Mesh* VisionMesh() const { return _mesh.get(); }
    const engine::Mesh* AimMesh() const { return _meshAim.get(); }
    const engine::Mesh* AimCenterMesh() const { return _meshAimCenter.get(); }
    const SnipeSettings& GetSnipeSettings() const { return _snipe; }

    // --- authored data ---
    void SetSnipeSettings(const SnipeSettings& settings) { _snipe = settings; }
    void SetFans(const FanReferences& fans);
    /// Played at a shot while the character was not in sight; its length times the fans.
    void SetShootFeedbacks(engine::Feedbacks* feedbacks) { _shootFeedbacks = feedbacks; }
    /// Played instead when the character was in sight.
    void SetSnipeFeedbacks(engine::Feedbacks* feedbacks) { _snipeFeedbacks = feedbacks; }
    void SetBulletStartPos(engine::Transform* muzzle) { _bulletStartPos = muzzle; }

private:
    void StartRotating();
    bool IsPlayerSeen();
    void StartAiming();
    void StopAiming();
    void Shoot();
    void DrawAimMesh(engine::Mesh& mesh, float totalAngle);
    engine::Routine WatchRoutine();
    engine::Routine AimRoutine();
    engine::Routine ShootRoutine();

    engine::Ref<engine::MeshFilter> _meshFilterVision;
    engine::Ref<engine::MeshFilter> _meshFilterAim;
    engine::Ref<engine::MeshFilter> _meshFilterAimCenter;
    engine::Ref<engine::Feedbacks> _shootFeedbacks;
    engine::Ref<engine::Feedbacks> _snipeFeedbacks;
    engine::Ref<engine::Transform> _bulletStartPos;
    SnipeSettings _snipe;
    engine::MeshPtr _mesh;
    engine::MeshPtr _meshAim;
    engine::MeshPtr _meshAimCenter;
    engine::Ref<engine::Transform> _player;
    bool _detectingPlayer = false;
    bool _shooting = false;
    float _progressiveAngle = 0.0f;
    float _rotationTime = 0.0f;
    float _progressiveAngleStep = 0.0f;
    float _angleStep = 0.0f;
    float _angle = 0.0f;
    engine::RoutineHandle _aimCrt;
    engine::RoutineHandle _patrolCrt;
    bool _playerInShotLine = false;
    int _aimParameter = 0;
    // Reused by every fan build, so a steady frame allocates nothing.
    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec2> _uv;
    std::vector<int> _triangles;
};
