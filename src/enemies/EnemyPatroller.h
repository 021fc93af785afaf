// The patroller: walks its segment back and forth (or stands and swings its gaze), draws a vision
// cone rebuilt every frame from ray casts so that walls cut it short, freezes when the character
// stands in it, and leaps at a character still in sight when the alert time is over.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "enemies/EnemyBehavior.h"
#include "platform/core/Routine.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

class EnemyPatroller final : public EnemyBehavior {
public:
    /// The leap at the character: 10 per cent short of it, this high, this long (seconds).
    static constexpr float AttackJumpPower = 0.4f;
    static constexpr float AttackJumpTime = 0.4f;
    /// Seconds of the cone's shrink at death.
    static constexpr float ConeShrinkTime = 0.2f;

    struct PatrolSettings {
        float VisualizationMeshResolution = 0.25f;      ///< rays per degree of the field of view
        float FieldOfView = 80.0f;                      ///< full opening angle, degrees
        float DetectionDistance = 3.0f;                 ///< length of the vision rays, units
        float AlertTime = 0.5f;                         ///< seconds from noticing to the leap
        bool StayStill = false;                         ///< swing in place instead of walking
        float PatrolDistance = 4.0f;                    ///< one walk leg, units
        float PatrolSpeed = 2.0f;                       ///< units per second
        glm::vec3 MovementDirection{1.0f, 0.0f, 0.0f};  ///< world direction of the outward leg
        float IdleTime = 0.5f;            ///< pause before every turn or swing, seconds
        float TurnAroundDuration = 0.5f;  ///< seconds of every turn or swing
        float RotationAngle = 90.0f;      ///< swing angle, degrees
    };

    EnemyKind Kind() const override { return EnemyKind::Patroller; }

    void Awake() override;
    void Init() override;
    void LoadLevel() override;
    void Die(bool slammed) override;

    // --- state (tests, reports) ---
    int NbRays() const { return _nbRays; }
    bool IsAlerted() const { return _isAlerted; }
    bool SeeingPlayer() const { return _seeingPlayer; }
    bool AttackingPlayer() const { return _attackPlayer; }
    const engine::Mesh* VisionMesh() const { return _mesh.get(); }
    const PatrolSettings& GetPatrolSettings() const { return _patrol; }

    // --- authored data ---
    void SetPatrolSettings(const PatrolSettings& settings) { _patrol = settings; }
    /// The object that shows the vision cone.
    void SetMeshFilter(engine::MeshFilter* meshFilter) { _meshFilter = meshFilter; }

private:
    engine::Routine WatchRoutine();
    engine::Routine AlertRoutine(engine::Ref<engine::Transform> player);
    void StartBehaviour();
    void Walk();
    /// One walk leg (out along the movement direction, or back), then the turn after it.
    void WalkLeg(bool outward);
    void TurnAround(bool afterOutwardLeg);
    void Swing();
    /// One swing by sign x the swing angle, then the swing the other way.
    void SwingBy(float sign);
    void UpdateVisionCone();

    engine::Ref<engine::MeshFilter> _meshFilter;
    PatrolSettings _patrol;
    int _nbRays = 0;
    engine::MeshPtr _mesh;
    bool _attackPlayer = false;
    bool _seeingPlayer = false;
    bool _isAlerted = false;
    float _angleStep = 0.0f;
    float _angle = 0.0f;
    glm::vec3 _angleStart{0.0f};
    glm::vec3 _angleEnd{0.0f};
    int _walkParameter = 0;
    int _attackParameter = 0;
    // Reused every cone update, so a steady frame allocates nothing.
    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec2> _uv;
    std::vector<int> _triangles;
};
