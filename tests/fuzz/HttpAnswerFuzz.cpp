// The answers of HTTP peers, as the client (engine::CurlHttpClient) hands them to the kits. A
// loopback listener of the target's own reads each request whole, answers it with the input's
// bytes verbatim and closes; the request goes out as the event kit posts a batch (a POST with
// its headers and a JSON body). Whatever the peer says, the request ends (done, an HTTP error or
// a network error), its code is 0 or three digits, the HTTP error flag follows the code, and the
// error text, which the event sender writes into its log lines, is a fit log line: a peer must
// not write raw bytes or terminal escapes into the log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "kits/eventkit/Query.h"
#include "platform/http/CurlHttpClient.h"

namespace {

class Listener {
public:
    Listener() {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(_socket, 16) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fuzz::Fail("the loopback listener could not start");
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    ~Listener() {
        _stopping = true;
        ::shutdown(_socket, SHUT_RDWR);  // wakes accept()
        _thread.join();
        ::close(_socket);
    }

    int Port() const { return _port; }
    void SetAnswer(std::string_view bytes) {
        std::lock_guard lock(_mutex);
        _answer.assign(bytes);
    }

private:
    void Serve() {
        while (!_stopping) {
            const int peer = ::accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            std::string answer;
            {
                std::lock_guard lock(_mutex);
                answer = _answer;
            }
            Answer(peer, answer);
            ::close(peer);
        }
    }

    // Reads the whole request first: closing with unread bytes would reset the connection, and
    // the client would see the reset instead of the answer.
    static void Answer(int peer, const std::string& answer) {
        const timeval limit{2, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::string request;
        std::size_t need = std::string::npos;
        char buffer[4096];
        while (need == std::string::npos || request.size() < need) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(n));
            if (const std::size_t end = request.find("\r\n\r\n");
                need == std::string::npos && end != std::string::npos)
                need = end + 4 + ContentLength(request.substr(0, end));
        }
        for (std::size_t sent = 0; sent < answer.size();) {
            const ssize_t n =
                ::send(peer, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    static std::size_t ContentLength(std::string head) {
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::size_t at = head.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }

    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::mutex _mutex;
    std::string _answer;
    std::thread _thread;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono_literals;
    static Listener listener;
    const std::string_view answer = fuzz::Text(data, size);
    listener.SetAnswer(answer);

    // A fresh client each time: no connection kept alive from an earlier answer.
    engine::CurlHttpClient client;
    const auto request = client.CreateRequest(
        "http://127.0.0.1:" + std::to_string(listener.Port()) + "/events", "POST");
    const std::string deviceType = KOZ::Kit::EventKit::Query::GetDeviceType();
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetRequestHeader("X-APP-ID", "com.example.quorvane");
    request->SetRequestHeader("X-Device-Type", deviceType);
    request->SetRequestHeader("X-App-Version", "1.0.0");
    request->SetRequestHeader("X-App-Key", "fuzz-app-key");
    request->SetRequestHeader("User-Agent", "com.example.quorvane-" + deviceType + "-1.0.0");
    request->SetBody(R"({"events":[{"event_name":"application_start","event_id":1}]})");
    request->SetTimeout(2.0);
    request->Send();
    // The client's own time-out ends a silent peer after 2 s; past 5 s the request hangs.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!request->IsDone()) {
        if (std::chrono::steady_clock::now() > deadline)
            fuzz::Fail("the request did not end", request->Error());
        client.Poll();
    }

    const long code = request->ResponseCode();
    const std::string detail = "code " + std::to_string(code) + ", error: " + request->Error();
    if (request->IsNetworkError()) {
        QV_FUZZ_CHECK(!request->IsHttpError(), detail);
    } else {
        // An answer came.
        QV_FUZZ_CHECK(code >= 100 && code <= 999, detail);
        QV_FUZZ_CHECK(request->IsHttpError() == (code >= 400), detail);
        // A plain final status line first: its code is the answer's.
        const std::string_view first = answer.substr(0, answer.find('\n'));
        if (first.size() >= 12 &&
            (first.starts_with("HTTP/1.1 ") || first.starts_with("HTTP/1.0 ")) && first[9] >= '2' &&
            first[9] <= '9' && std::isdigit(static_cast<unsigned char>(first[10])) &&
            std::isdigit(static_cast<unsigned char>(first[11])) &&
            (first.size() == 12 || first[12] == ' ' || first[12] == '\r')) {
            const long stated = (first[9] - '0') * 100 + (first[10] - '0') * 10 + (first[11] - '0');
            QV_FUZZ_CHECK(code == stated, detail);
        }
    }
    const bool failed = request->IsNetworkError() || request->IsHttpError();
    QV_FUZZ_CHECK(failed != request->Error().empty(), detail);
    fuzz::CheckLogLine(request->Error(), 512);
    return 0;
}
