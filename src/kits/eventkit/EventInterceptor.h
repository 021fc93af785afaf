// A hook that adds columns to every event just before it is frozen.
#pragma once

#include "kits/eventkit/Event.h"

namespace KOZ::Kit::EventKit {

class EventInterceptor {
public:
    virtual ~EventInterceptor() = default;
    /// May put fields on the builder; an exception stops the sending of that event.
    virtual void Intercept(Event::Builder& builder) = 0;
};

}  // namespace KOZ::Kit::EventKit
