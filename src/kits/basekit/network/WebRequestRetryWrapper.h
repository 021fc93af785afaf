// Sends one HTTP request and, while its retry policy allows, fresh copies of it after failures,
// within a time-out per try and one for the whole; runs as a routine the caller waits on.
//
//     WebRequestRetryWrapper wrapper(world, [&] { return MakeRequest(); }, nullptr,
//                                    15, 30);  // seconds per try, seconds in all
//     co_await wrapper.SendWebRequest();
//     if (wrapper.requestStatus() == RequestErrorStatus::None) read(wrapper.Request());
//
// Times are game time (the World's scaled clock), checked once per frame. The wrapper must
// outlive the routine SendWebRequest() returns; the World and its HTTP client must outlive both.
// Failures are reported through requestStatus() and the last request; nothing is thrown.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/Routine.h"
#include "platform/http/IHttpClient.h"

namespace engine {
class World;
}

namespace KOZ::Kit::BaseKit::Network {

/// How a wrapped request ended.
enum class RequestErrorStatus {
    None = 0,
    HttpError = 1,
    NetWorkError = 2,
    TimeOut = 3,
    NoInternetConnection = 4,
    Canceled = 5,
};

class WebRequestRetryWrapper;

/// Makes a new, unsent copy of the request.
using RequestCreator = std::function<std::shared_ptr<engine::IHttpRequest>()>;
/// Decides after a failed try whether to send another copy.
using RequestShouldRetry = std::function<bool(const WebRequestRetryWrapper&)>;

class WebRequestRetryWrapper {
public:
    /// Seconds, offered to callers as limits.
    static constexpr int CrucialRequestTimeout = 60;
    static constexpr int StandardRequestTimeout = 30;
    static constexpr int UnimportantRequestTimeout = 15;
    /// Seconds of game time waited before each retry.
    static constexpr float MinimalWaitTimeBetweenRetries = 1.0f;

    /// Stores the creator and the limits (seconds of game time) and makes the first copy of the
    /// request at once. An empty `shouldRetry` means DefaultShouldRetry. An empty creator, or one
    /// that returns no request, throws std::invalid_argument.
    WebRequestRetryWrapper(engine::World& world, RequestCreator creator,
                           RequestShouldRetry shouldRetry, int timeOutByTry,
                           int totalRequestTimeout);

    WebRequestRetryWrapper(const WebRequestRetryWrapper&) = delete;
    WebRequestRetryWrapper& operator=(const WebRequestRetryWrapper&) = delete;

    /// The send routine: sends, waits, decides, retries. Run it once and wait until it ends.
    engine::Routine SendWebRequest();
    /// Stops: aborts the current request and reports Canceled; a running send routine ends at
    /// its next check.
    void Abort();

    /// Retries a done request that got a 5xx answer, or a try that ran out of its time without
    /// an error while fewer than five tries have been sent.
    static bool DefaultShouldRetry(const WebRequestRetryWrapper& wrapper);

    /// Tries sent so far over the wrapper's whole life.
    int currentNumberOfTry() const { return _currentNumberOfTry; }
    /// The latest try, or the whole, ran out of time.
    bool TimedOut() const { return _timedOut; }
    /// How the request ended; None until then (and on success).
    RequestErrorStatus requestStatus() const { return _requestStatus; }
    /// The current copy of the request.
    const std::shared_ptr<engine::IHttpRequest>& Request() const { return _request; }
    /// True unless the platform reports the network as not reachable.
    bool isConnectedToInternet() const;

    /// The retry policy; may be replaced before sending.
    RequestShouldRetry ShouldRetry;

private:
    static constexpr int _defaultNumberOfRetry = 5;

    float Now() const;
    std::shared_ptr<engine::IHttpRequest> MakeRequest() const;

    engine::World* _world;
    const RequestCreator _requestCreator;
    const int _totalRetriesTimeout;
    const int _timeOutByTry;
    float _firstRequestStartTime = 0.0f;
    float _requestTryStartTime = 0.0f;
    bool _explicitStop = false;
    int _currentNumberOfTry = 0;
    bool _timedOut = false;
    RequestErrorStatus _requestStatus = RequestErrorStatus::None;
    std::shared_ptr<engine::IHttpRequest> _request;
};

}  // namespace KOZ::Kit::BaseKit::Network
