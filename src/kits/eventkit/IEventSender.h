// The entry point of the event kit as its callers see it: initialize once, then send events.
#pragma once

#include <string>

namespace KOZ::Kit::BaseKit {
class InstallationIdProvider;
}

namespace KOZ::Kit::EventKit {

class IEventSender {
public:
    virtual ~IEventSender() = default;

    /// Starts the sender with the build's configuration; once only.
    virtual void Initialize(const BaseKit::InstallationIdProvider& installationIdProvider,
                            bool prod, bool wwConfig, std::string attributionDevKey,
                            std::string eventUrl, std::string xAppKey, std::string iOSAppId) = 0;
    /// Asks for the user's consent to tracking where the platform has it.
    virtual void EnableTrackingTransparency(bool enabled) = 0;
    /// Enriches an event of this type and value and queues or stores it.
    virtual void SendEvent(const std::string& eventType, const std::string& eventValue) = 0;
};

}  // namespace KOZ::Kit::EventKit
