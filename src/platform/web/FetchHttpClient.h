// The HTTP client of the browser build, over the page's Fetch API: the same contract as the
// desktop's client (asynchronous, https only off loopback, time-outs, no redirect followed), with
// the answers collected by Poll(), once per frame, so nothing waits inside a frame. The headers go
// out in the order set, as far as the browser lets a page: it writes their names in lower case,
// places Content-Type and Accept among its own, and leaves out those a page may not set
// (User-Agent, Cookie...). A redirect ends as a network error: a page is not shown its answer.
//
// Wiring: platform.Http = &client; world.AddPollStage(client);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/FrameStage.h"
#include "platform/http/IHttpClient.h"

namespace engine {

class FetchHttpClient final : public IHttpClient, public IFrameStage {
public:
    struct Options {
        /// Seconds of real time a request may take when it sets no time-out of its own.
        double DefaultTimeout = 60.0;
    };

    FetchHttpClient();
    explicit FetchHttpClient(Options options);
    /// Requests still in flight end with the network error "HTTP client shut down".
    ~FetchHttpClient() override;

    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    std::shared_ptr<IHttpRequest> CreateRequest(std::string url, std::string method) override;

    /// Completes the requests whose fetch has ended (answer, failure, time-out).
    void Poll();
    /// As a poll stage of the World: Poll().
    void Step(World& world, float dt) override;

    /// Requests sent and not yet done.
    std::size_t InFlightCount() const;
    std::uint64_t RequestsCreated() const { return _created; }
    std::uint64_t RequestsCompleted() const { return _completed; }

    struct Core;

private:
    std::shared_ptr<Core> _core;
    std::uint64_t _created = 0;
    std::uint64_t _completed = 0;
};

}  // namespace engine
