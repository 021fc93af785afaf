/*
 * Drives one request through repeated tries as a frame-by-frame coroutine. Each try is sent and
 * polled until it finishes, is aborted or runs out of time; then the checks run in a fixed order:
 * abort, network, overall limit, failure, retry policy. Abort and the routine communicate through
 * a shared stop flag, and the policy reads the wrapper's state through its getters.
 */
#include "kits/basekit/network/WebRequestRetryWrapper.h"

#include <stdexcept>

#include "kits/basekit/utils/Precondition.h"
#include "platform/core/World.h"
#include "platform/device/INetworkReachability.h"

namespace KOZ::Kit::BaseKit::Network {

using Utils::Precondition;

WebRequestRetryWrapper::WebRequestRetryWrapper(engine::World& world, RequestCreator creator,
                                               RequestShouldRetry shouldRetry, int timeOutByTry,
                                               int totalRequestTimeout)
    : ShouldRetry(shouldRetry ? std::move(shouldRetry) : RequestShouldRetry(&DefaultShouldRetry)),
      _world(&world),
      _requestCreator(std::move(creator)),
      _totalRetriesTimeout(totalRequestTimeout),
      _timeOutByTry(timeOutByTry) {
    Precondition::CheckNotNull(_requestCreator);
    // Made only after the check above, because MakeRequest calls the creator.
    _request = MakeRequest();
}

std::shared_ptr<engine::IHttpRequest> WebRequestRetryWrapper::MakeRequest() const {
    auto request = _requestCreator();
    Precondition::CheckNotNull(request, "RequestCreator returned no request");
    return request;
}

float WebRequestRetryWrapper::Now() const {
    return _world->GetTime().time();
}

bool WebRequestRetryWrapper::isConnectedToInternet() const {
    const auto* reachability = _world->GetPlatform().Reachability;
    return reachability == nullptr || reachability->IsReachable();
}

bool WebRequestRetryWrapper::DefaultShouldRetry(const WebRequestRetryWrapper& wrapper) {
    const auto& request = *wrapper.Request();
    if (request.IsDone() && request.IsHttpError() && request.ResponseCode() >= 500)
        return true;
    // The count already includes the try that just ended, so a fourth timeout still allows a fifth
    // try, and a fifth timeout ends it.
    return wrapper.TimedOut() && !request.IsHttpError() && !request.IsNetworkError() &&
           wrapper.currentNumberOfTry() < _defaultNumberOfRetry;
}

void WebRequestRetryWrapper::Abort() {
    // The send routine tests this flag while polling and after the pause between tries, so an
    // abort during that pause takes effect when the pause ends.
    _explicitStop = true;
    if (_request)
        _request->Abort();
    _requestStatus = RequestErrorStatus::Canceled;
}

engine::Routine WebRequestRetryWrapper::SendWebRequest() {
    _explicitStop = false;
    _timedOut = false;
    _firstRequestStartTime = Now();
    for (;;) {
        _requestTryStartTime = Now();
        _request->Send();
        ++_currentNumberOfTry;

        // Both limits are tested every frame. With 15 seconds per try and 30 in all, the first try
        // ends at about 15, the second starts at about 16 after the pause, and the overall limit
        // cuts it off at 30, before its own 15 seconds are up.
        while (!_explicitStop && !_request->IsDone() &&
               Now() - _requestTryStartTime < static_cast<float>(_timeOutByTry) &&
               Now() - _firstRequestStartTime < static_cast<float>(_totalRetriesTimeout)) {
            co_await engine::NextFrame{};
        }

        if (_explicitStop) {
            _requestStatus = RequestErrorStatus::Canceled;
            co_return;
        }
        // Tested before the policy is asked, so no further copy is sent while the device is
        // offline.
        if (!isConnectedToInternet()) {
            _requestStatus = RequestErrorStatus::NoInternetConnection;
            co_return;
        }
        if (Now() - _firstRequestStartTime >= static_cast<float>(_totalRetriesTimeout)) {
            _timedOut = true;
            _requestStatus = RequestErrorStatus::TimeOut;
            co_return;
        }
        // Set before the policy runs, since DefaultShouldRetry reads it through TimedOut().
        _timedOut = Now() - _requestTryStartTime >= static_cast<float>(_timeOutByTry);
        const bool failed = _request->IsNetworkError() || _request->IsHttpError() || _timedOut;
        if (!failed) {
            _requestStatus = RequestErrorStatus::None;
            co_return;
        }
        if (!ShouldRetry || !ShouldRetry(*this)) {
            // The try is known to have failed, so without an HTTP or network error the cause left
            // is the time limit.
            _requestStatus = _request->IsHttpError()      ? RequestErrorStatus::HttpError
                             : _request->IsNetworkError() ? RequestErrorStatus::NetWorkError
                                                          : RequestErrorStatus::TimeOut;
            co_return;
        }

        co_await engine::WaitForSeconds{MinimalWaitTimeBetweenRetries};
        // Without this second test, an abort made during the pause would be followed by another
        // send.
        if (_explicitStop) {
            _requestStatus = RequestErrorStatus::Canceled;
            co_return;
        }
        // A pointer taken from Request() before this step still refers to the old, disposed copy.
        _request->Dispose();
        _request = MakeRequest();
        _timedOut = false;
    }
}

}  // namespace KOZ::Kit::BaseKit::Network
