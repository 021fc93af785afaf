// The device's advertising identifier, asked of the platform once and then kept for the run.
#pragma once

#include <functional>
#include <string>

namespace engine {
class IAdvertisingId;
class ILog;
}  // namespace engine

namespace KOZ::Kit::EventKit {

class AdvertisingIdUtils {
public:
    /// Calls `callback` at once with the kept identifier, or asks the platform and calls it when
    /// the platform answers with one. When the platform has no service or answers without an
    /// identifier, nothing is called (a line goes to `log` when given) and nothing is kept.
    static void GetAsyncAdvertisingId(engine::IAdvertisingId& platform,
                                      std::function<void(const std::string&)> callback,
                                      engine::ILog* log = nullptr);

    /// Forgets the kept identifier (tests, a new run).
    static void Reset();

private:
    static std::string _advertisingId;
};

}  // namespace KOZ::Kit::EventKit
