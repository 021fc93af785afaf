/*
 * Writes each attribution call as one line to the platform log and keeps nothing between calls, so
 * no call order is enforced here.
 */
#include "platform/device/DesktopAttributionSdk.h"

#include <string>

namespace engine {

void DesktopAttributionSdk::SetIsDebug(bool debug) {
    _log.Log(std::string("attribution SDK: debug ") + (debug ? "on" : "off"));
}

void DesktopAttributionSdk::InitSdk(std::string_view devKey, std::string_view appId) {
    // The app id is quoted so that an empty one still shows.
    _log.Log(std::string("attribution SDK: init (developer key ") +
             (devKey.empty() ? "missing" : "given") + ", app id \"" + std::string(appId) + "\")");
}

void DesktopAttributionSdk::SetCustomerUserId(std::string_view customerUserId) {
    _log.Log("attribution SDK: customer user id " + std::string(customerUserId));
}

void DesktopAttributionSdk::StartSdk() {
    _log.Log("attribution SDK: started");
}

}  // namespace engine
