// The HTTP client over libcurl's multi interface: requests run on non-blocking sockets and advance
// when Poll() is called, once per frame, so a slow or silent server never holds up a frame.
//
// Wiring: platform.Http = &client; world.AddPollStage(client); (it polls right after input
// sampling, so a routine sees a finished request in the same frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/FrameStage.h"
#include "platform/http/IHttpClient.h"

namespace engine {

class CurlHttpClient final : public IHttpClient, public IFrameStage {
public:
    struct Options {
        /// Seconds of real time a request may take when it sets no time-out of its own.
        double DefaultTimeout = 60.0;
        /// Seconds allowed for connecting (TCP and TLS), within the request's time-out.
        double ConnectTimeout = 15.0;
        /// File of trusted certificate authorities; empty uses the system store.
        std::string CaFile;
    };

    CurlHttpClient();
    explicit CurlHttpClient(Options options);
    /// Requests still in flight end with the network error "HTTP client shut down".
    ~CurlHttpClient() override;

    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<IHttpRequest> CreateRequest(std::string url, std::string method) override;

    /// Advances every request in flight without blocking and completes those that ended.
    /// Call once per frame (the application's frame loop does) or in a loop outside frames.
    void Poll();
    /// As a poll stage of the World: Poll().
    void Step(World& world, float dt) override;

    /// Requests sent and not yet done.
    std::size_t InFlightCount() const;
    /// Requests made by CreateRequest since the client was made (benchmarks tell the frames
    /// that start one from those that do not).
    std::uint64_t RequestsCreated() const { return _created; }
    /// Requests that came back through Poll (an answer or a network error) since the client was
    /// made: a request retried on the same object ends without a new one being made.
    std::uint64_t RequestsCompleted() const { return _completed; }

    struct Core;

private:
    std::shared_ptr<Core> _core;
    std::uint64_t _created = 0;
    std::uint64_t _completed = 0;
};

}  // namespace engine
