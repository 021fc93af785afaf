// Tells the session endpoint that the application is alive, on a fixed rhythm, until stopped.
#pragma once

namespace KOZ::Kit::EventKit::Sessions {

class SessionPinger {
public:
    virtual ~SessionPinger() = default;
    /// Starts pinging (restarting if it already runs, which sends a ping at once).
    virtual void StartPing() = 0;
    /// Stops pinging; a ping in flight finishes unobserved.
    virtual void StopPing() = 0;
};

}  // namespace KOZ::Kit::EventKit::Sessions
