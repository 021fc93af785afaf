// A hazard placed in levels: wobbles endlessly, and kills the character that touches it (it
// stays in place and can go off again).
#pragma once

#include <glm/vec3.hpp>

#include "platform/animation/Feedbacks.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Bomb final : public engine::Component {
public:
    /// The wobble: punch angles in degrees, seconds per loop, vibrato, elasticity, and the
    /// longest random start delay in seconds.
    static constexpr glm::vec3 WobblePunch{5.0f, 5.0f, 20.0f};
    static constexpr float WobbleDuration = 2.0f;
    static constexpr int WobbleVibrato = 3;
    static constexpr float WobbleElasticity = 1.0f;
    static constexpr float WobbleMaxDelay = 1.0f;

    /// Starts the endless wobble after a random delay.
    void Awake() override;
    /// "Player": the wobble stops, the explosion plays, the character dies at once.
    void OnTriggerEnter(engine::Collider& other) override;

    void SetExplosionFeedbacks(engine::Feedbacks* feedbacks) { _explosionFeedbacks = feedbacks; }

private:
    engine::Ref<engine::Feedbacks> _explosionFeedbacks;
};
