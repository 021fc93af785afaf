// Whether the network can be reached, as the platform reports it. The event kit stamps every event
// with it and keeps events on disk while the answer is no.
#pragma once

namespace engine {

/// What the platform knows about the network path.
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

class INetworkReachability {
public:
    virtual ~INetworkReachability() = default;
    /// The current state; cheap, asked once per event and once per send.
    virtual NetworkReachability Reachability() const = 0;

    bool IsReachable() const { return Reachability() != NetworkReachability::NotReachable; }
};

}  // namespace engine
