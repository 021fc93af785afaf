// Network reachability in the browser: navigator.onLine, kept up to date by the window's "online"
// and "offline" events; the settings or the command line may hold it offline.
#pragma once

#include "platform/device/INetworkReachability.h"

namespace engine {

class BrowserReachability final : public INetworkReachability {
public:
    /// Starts listening to the window's events (one instance at a time).
    explicit BrowserReachability(bool offline = false);
    ~BrowserReachability() override;
    BrowserReachability(const BrowserReachability&) = delete;
    BrowserReachability& operator=(const BrowserReachability&) = delete;

    /// NotReachable when held offline or when the browser says it is offline; else
    /// ReachableViaLocalAreaNetwork (a page cannot tell a carrier from a LAN).
    NetworkReachability Reachability() const override;

    /// Holds the network unreachable (true) whatever the browser says, or lets it go.
    void SetOffline(bool offline) { _offline = offline; }
    bool IsOffline() const { return _offline; }

private:
    bool _offline;
};

}  // namespace engine
