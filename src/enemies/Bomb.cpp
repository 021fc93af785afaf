#include "enemies/Bomb.h"

#include "game/GameManager.h"
#include "platform/animation/Feedbacks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerController.h"

namespace {
constexpr const char* PlayerTag = "Player";
}

void Bomb::Awake() {
    engine::Random& random = engine::Platform::Require(GetPlatform().Rng, "Rng");
    engine::Tweens::Of(GetWorld())
        .PunchRotation(GetTransform(), WobblePunch, WobbleDuration, WobbleVibrato, WobbleElasticity)
        .SetId(&GetGameObject())
        .SetEase(engine::Ease::Linear)
        .SetDelay(random.Range(0.0f, WobbleMaxDelay))
        .SetLoops(-1, engine::LoopType::Restart);
}

void Bomb::OnTriggerEnter(engine::Collider& other) {
    // It goes off whether or not a level is being played, but kills only during play: a second
    // death after the end would open the lose window over a level already won or lost (the
    // shield bearers and patrollers hold back the same way).
    if (!other.GetGameObject().CompareTag(PlayerTag))
        return;
    engine::Tweens::Of(GetWorld()).Kill(&GetGameObject());
    if (engine::Feedbacks* explosion = _explosionFeedbacks.Get())
        explosion->PlayFeedbacks();
    if (GameManager::IsGamePlaying())
        GameManager::PlayerController().DieFrom(HarmSource::Bomb, 0.0f);
}
