// Network reachability on the desktop: the machine counts as connected unless it has been set
// offline (by the settings, the command line or a test).
#pragma once

#include "platform/device/INetworkReachability.h"

namespace engine {

class DesktopNetworkReachability final : public INetworkReachability {
public:
    explicit DesktopNetworkReachability(bool offline = false) : _offline(offline) {}

    NetworkReachability Reachability() const override {
        return _offline ? NetworkReachability::NotReachable
                        : NetworkReachability::ReachableViaLocalAreaNetwork;
    }

    /// Emulates losing (true) or regaining (false) the network.
    void SetOffline(bool offline) { _offline = offline; }
    bool IsOffline() const { return _offline; }

private:
    bool _offline;
};

}  // namespace engine
