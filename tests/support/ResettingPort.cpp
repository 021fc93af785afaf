#include "support/ResettingPort.h"

#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

ResettingPort::ResettingPort() {
    _socket = BindLoopbackSocket("resetting port", true, _port);
    _thread = std::thread([this] { Serve(); });
}

ResettingPort::~ResettingPort() {
    _stop = true;
    _thread.join();
    ::close(_socket);
}

std::string ResettingPort::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

void ResettingPort::Serve() {
    while (!_stop) {
        pollfd listening{_socket, POLLIN, 0};
        if (::poll(&listening, 1, 20) <= 0)
            continue;
        const int client = ::accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Wait for the request to arrive, so the reset cuts an exchange that has begun.
        pollfd request{client, POLLIN, 0};
        char buf[4096];
        if (::poll(&request, 1, 1000) > 0) [[maybe_unused]]
            const auto n = ::recv(client, buf, sizeof buf, 0);
        // Closing with a zero linger time sends RST instead of FIN.
        const linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(client);
        ++_resets;
    }
}

}  // namespace testsupport
