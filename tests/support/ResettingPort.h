// A loopback port that accepts every connection, reads what the client sends and then resets the
// connection without an answer: the failure of a server that crashes mid-request.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

namespace testsupport {

class ResettingPort {
public:
    ResettingPort();
    /// Stops accepting and joins the thread.
    ~ResettingPort();
    ResettingPort(const ResettingPort&) = delete;
    ResettingPort& operator=(const ResettingPort&) = delete;

    /// "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path) const;
    /// Connections reset so far.
    std::size_t Resets() const { return _resets.load(); }

private:
    void Serve();

    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<std::size_t> _resets{0};
    std::thread _thread;
};

}  // namespace testsupport
