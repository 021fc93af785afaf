// The six scene hooks of the game: moments of the character and the flow that scene data listens
// to (sounds, effects, tutorials). Code only raises them; a hook without listeners does nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

class EventsManager final : public engine::Component {
public:
    /// A scene hook without arguments.
    using Hook = engine::Event<>;

    /// The character's move to the left lane has completed.
    Hook OnPlayerArrivedLeft;
    /// The character's move to the right lane has completed.
    Hook OnPlayerArrivedRight;
    /// A move to the left lane starts.
    Hook OnPlayerStartTransitionLeft;
    /// A move to the right lane starts.
    Hook OnPlayerStartTransitionRight;
    /// The character dies.
    Hook OnPlayerKilled;
    /// The character has reached the end of the level.
    Hook OnEndLevelReached;
};
