// Posts one JSON text to an endpoint of the event backend through the retrying request wrapper
// and hands the outcome to an optional callback. The event sender posts every batch with it:
//
//     mono.StartRoutine(Query::POST(mono.GetWorld(), eventUrl, Event::ToJson(batch), xAppKey,
//                                   nullptr, {.Target = deviceManager.GetDeviceTarget()}));
//
// Each try is a fresh POST with the body sent byte for byte and these headers, in this order:
// "Content-Type: application/json", "X-APP-ID: <package id>", "X-Device-Type: <android|ios>",
// "X-App-Version: <version>", "X-App-Key: <key>", "User-Agent: <package id>-<device
// type>-<version>". The package id and version come from the World's IApplication, the HTTP client
// from its platform; the World must outlive the routine. Nothing is thrown; failures reach the
// callback.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kits/basekit/devices/DeviceManager.h"
#include "platform/core/Routine.h"

namespace engine {
class World;
}

namespace KOZ::Kit::EventKit {

/// The outcome of a POST.
class QueryResult {
public:
    /// `resultString` becomes the response text on success, the error text otherwise.
    /// `responseCode` is the last answer's status code, 0 when no answer came.
    QueryResult(bool isSuccess, std::string resultString, long responseCode = 0);

    /// The response body; absent on failure.
    const std::optional<std::string> ResponseString;
    /// The client's error text; absent on success.
    const std::optional<std::string> ErrorString;
    const bool IsSuccess;
    /// The last answer's status code; 0 when no answer came.
    const long ResponseCode;
};

/// Limits and platform word of a POST; the defaults are the event backend's.
struct QueryOptions {
    /// Picks the "X-Device-Type" value and the middle word of "User-Agent".
    BaseKit::Devices::DeviceTarget Target = BaseKit::Devices::DeviceTarget::Android;
    /// Seconds of game time for one try.
    int TimeOutByTry = 15;
    /// Seconds of game time for all tries together.
    int TotalTimeout = 30;
};

class Query {
public:
    Query() = delete;

    using Callback = std::function<void(const QueryResult&)>;

    /// The POST routine; the request goes out when the caller starts it. The callback (may be
    /// empty) is called once when the routine ends. Success means the last try got an answer
    /// below 400; a try still running when the limits ended counts as a failure.
    static engine::Routine POST(engine::World& world, std::string uri, std::string parameters,
                                std::string xAppKey, Callback callback = nullptr,
                                QueryOptions options = {});

    /// "ios" for iPhone builds, "android" for every other target.
    static std::string GetDeviceType(
        BaseKit::Devices::DeviceTarget target = BaseKit::Devices::DeviceTarget::Android);
};

}  // namespace KOZ::Kit::EventKit
