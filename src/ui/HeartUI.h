// One life heart: the full-heart picture shrinks away when the life point is lost and grows
// back when it is regained.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

class HeartUI : public engine::Component {
public:
    /// Seconds of the shrink and of the grow.
    static constexpr float AnimationDuration = 0.3f;

    /// Shows the full heart at once when `state` is true, hides it otherwise.
    void Init(bool state);
    /// Stops the running animation where it is, then animates the heart to `available` when that
    /// differs from its state.
    void SetState(bool available);

    bool CurrentlyAvailable() const { return _currentlyAvailable; }
    engine::Image& HeartFull() const { return *_heartFull; }

    // Authored reference.
    void SetHeartFull(engine::Image& image) { _heartFull = image; }

private:
    engine::Ref<engine::Image> _heartFull;
    bool _currentlyAvailable = false;
};
