#include "enemies/EnemyShield.h"

#include "enemies/BulletPoolManager.h"
#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "player/PlayerController.h"

void EnemyShield::Awake() {
    _runParameter = engine::Animator::StringToHash("Run");
    EnemyBehavior::Awake();
}

void EnemyShield::Init() {
    _player = GameManager::PlayerController().GetTransform();
    if (Shield* shield = _shield.Get())
        shield->Init(*this);
    EnemyBehavior::Init();
}

void EnemyShield::LoadLevel() {
    EnemyBehavior::LoadLevel();
    _charging = false;
    StartRoutine(WaitRoutine());
}

engine::Routine EnemyShield::WaitRoutine() {
    co_await NoticePlayer(_player, _charge.InitialTimeToAttack);
    SetTrigger(_runParameter);
    StartRoutine(RunRoutine());
}

engine::Routine EnemyShield::RunRoutine() {
    // Cleared however the charge ends: death and the punch stop the routine, which destroys
    // this frame.
    struct ChargeFlag {
        engine::Ref<EnemyShield> Bearer;
        ~ChargeFlag() {
            if (EnemyShield* bearer = Bearer.Get())
                bearer->_charging = false;
        }
    };
    const ChargeFlag flag{engine::Ref<EnemyShield>(this)};
    _charging = true;
    // Along the bearer's own facing: the charge does not steer towards the character.
    while (IsAlive()) {
        engine::Transform& transform = GetTransform();
        transform.SetPosition(transform.Position() +
                              transform.Forward() * _charge.ChargeSpeed * GetTime().deltaTime());
        co_await engine::NextFrame{};
    }
}

void EnemyShield::PunchPlayer() {
    // A fallen bearer's shield hurts nobody, and a character already dead or past the end is not
    // killed again (a second death would lose a level already lost or won).
    if (!IsAlive() || !GameManager::IsGamePlaying())
        return;
    Play(_punchFeedbacks);
    const engine::Transform& transform = GetTransform();
    GameManager::PlayerController().GetHurtByShield(transform.Forward() + transform.Up());
    StopAllRoutines();
}

void EnemyShield::ReceiveBullet(engine::Transform& bullet) {
    GameManager::BulletPoolManager().ReturnBullet(bullet);
}
