/*
 * Sends a JSON body through the retrying wrapper and turns the state of its last request into one
 * QueryResult. POST reads the package id, version and device word once, up front, and hands the
 * wrapper a factory that uses them to build the request for a try. When the wrapper ends, errors
 * are sorted from timeouts and answers, and the callback, if there is one, gets the outcome.
 */
#include "kits/eventkit/Query.h"

#include <utility>

#include "kits/basekit/network/WebRequestRetryWrapper.h"
#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/http/IHttpClient.h"

namespace KOZ::Kit::EventKit {

using BaseKit::Devices::DeviceTarget;
using BaseKit::Network::RequestErrorStatus;
using BaseKit::Network::WebRequestRetryWrapper;

// Tests the parameter, not the member IsSuccess, which is declared after both strings and so is
// still unset here. The text is moved only on failure, when ResponseString has taken no copy of
// it.
QueryResult::QueryResult(bool isSuccess, std::string resultString, long responseCode)
    : ResponseString(isSuccess ? std::optional<std::string>(resultString) : std::nullopt),
      ErrorString(isSuccess ? std::nullopt : std::optional<std::string>(std::move(resultString))),
      IsSuccess(isSuccess),
      ResponseCode(responseCode) {}

std::string Query::GetDeviceType(DeviceTarget target) {
    return target == DeviceTarget::Ios ? "ios" : "android";
}

engine::Routine Query::POST(engine::World& world, std::string uri, std::string parameters,
                            std::string xAppKey, Callback callback, QueryOptions options) {
    auto& platform = world.GetPlatform();
    const auto& application = engine::Platform::Require(platform.Application, "Application");
    auto& http = engine::Platform::Require(platform.Http, "Http");
    const std::string appId = application.Identifier();
    const std::string version = application.Version();
    const std::string deviceType = GetDeviceType(options.Target);
    const std::string userAgent = appId + "-" + deviceType + "-" + version;

    // The factory captures by reference; the strings it uses live in the routine's frame, which
    // outlasts the wrapper's tries.
    WebRequestRetryWrapper wrapper(
        world,
        [&] {
            auto request = http.CreateRequest(uri, "POST");
            request->SetRequestHeader("Content-Type", "application/json");
            request->SetRequestHeader("X-APP-ID", appId);
            request->SetRequestHeader("X-Device-Type", deviceType);
            request->SetRequestHeader("X-App-Version", version);
            request->SetRequestHeader("X-App-Key", xAppKey);
            request->SetRequestHeader("User-Agent", userAgent);
            // Passed without a move, because a further try needs the same body again.
            request->SetBody(parameters);
            return request;
        },
        nullptr, options.TimeOutByTry, options.TotalTimeout);
    co_await wrapper.SendWebRequest();

    const auto& request = *wrapper.Request();
    // QueryResult has const members and cannot be assigned, so each branch builds it in place.
    std::optional<QueryResult> result;
    // Errors are tested first: an answer of 503 gives a failure with code 503, whereas an
    // unfinished try keeps the default code 0.
    if (request.IsNetworkError() || request.IsHttpError()) {
        result.emplace(false, request.Error(), request.ResponseCode());
    } else if (!request.IsDone()) {
        // The limits ended while the last try was still running: there is no answer to report.
        result.emplace(false, wrapper.requestStatus() == RequestErrorStatus::NoInternetConnection
                                  ? "No internet connection"
                                  : "Request timed out");
    } else {
        result.emplace(true, request.ResponseBody(), request.ResponseCode());
    }
    // The result dies with the routine, so a callback must copy what it wants to keep.
    if (callback)
        callback(*result);
}

}  // namespace KOZ::Kit::EventKit
