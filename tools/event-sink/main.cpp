// event-sink: a local stand-in for the event backend and the session endpoint. It listens on
// 127.0.0.1, takes "POST /ev" batches and "POST /ping" pings, prints one line per event and per
// ping, appends every batch body to a JSON Lines file, and answers 200.
//
//   event-sink [--port N] [--out FILE]
//
// --port 0 picks a free port; the first line printed names the address either way. Keys carried
// in headers are never printed. SIGINT or SIGTERM ends it cleanly.
//
// Pages served from a loopback origin (the browser build under development) may post too: their
// CORS preflights are answered for that origin alone. A request from any other origin gets no
// CORS headers, and a POST carrying one is refused unread, so a page elsewhere cannot feed a
// developer's sink.
//
// --requests FILE appends one JSON line per POST with its method, path, status and headers (keys
// shown only as their length), for tests that compare what two builds send.
#include <fcntl.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr const char* Usage =
    "usage: event-sink [--port N] [--out FILE] [--requests FILE]\n"
    "  --port N    port on 127.0.0.1 to listen on (default 8787; 0 picks a free one)\n"
    "  --out FILE  JSON Lines file that every batch body is appended to "
    "(default event-sink.jsonl)\n"
    "  --requests FILE  JSON Lines file that every POST's method, path and headers are appended "
    "to (keys hidden)\n";

struct Options {
    int Port = 8787;
    std::string Out = "event-sink.jsonl";
    std::string Requests;  ///< empty: requests are not recorded
};

struct BadOption {
    std::string Message;
};

// Parses the command line; nullopt after --help.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return std::nullopt;
        if (arg == "--port" || arg == "--out" || arg == "--requests") {
            if (i + 1 >= argc)
                throw BadOption{std::string(arg) + " needs a value"};
            const std::string_view value = argv[++i];
            if (arg == "--out" || arg == "--requests") {
                if (value.empty())
                    throw BadOption{std::string(arg) + " needs a file name"};
                (arg == "--out" ? options.Out : options.Requests) = std::string(value);
                continue;
            }
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 ||
                port > 65535) {
                throw BadOption{"--port needs a number from 0 to 65535, not \"" +
                                std::string(value) + "\""};
            }
            options.Port = port;
            continue;
        }
        throw BadOption{"unknown option " + std::string(arg)};
    }
    return options;
}

// One printable line: control characters are shown escaped so a value cannot break the line.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string FieldText(const nlohmann::ordered_json& event, const char* name) {
    const auto it = event.find(name);
    if (it == event.end())
        return "(none)";
    if (it->is_string())
        return Printable(it->get_ref<const std::string&>());
    return Printable(it->dump());
}

bool IsTokenChar(unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// RFC 9110 token: what a header name must be.
bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return IsTokenChar(static_cast<unsigned char>(c));
    });
}

bool IsDecimal(std::string_view text, std::size_t maxDigits, unsigned maxValue) {
    if (text.empty() || text.size() > maxDigits)
        return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= maxValue;
}

bool IsLoopbackIpv4(std::string_view host) {
    for (int part = 0; part < 4; ++part) {
        const auto dot = host.find('.');
        if ((dot == std::string_view::npos) != (part == 3))
            return false;
        const auto octet = host.substr(0, dot);
        if (!IsDecimal(octet, 3, 255) || (part == 0 && octet != "127"))
            return false;
        host.remove_prefix(part == 3 ? host.size() : dot + 1);
    }
    return true;
}

// An http(s) origin on this machine: 127.0.0.0/8, localhost or [::1], any port. Browsers send
// origins lower-case and without a path; anything else is not taken as loopback.
bool IsLoopbackOrigin(std::string_view origin) {
    if (origin.starts_with("http://")) {
        origin.remove_prefix(7);
    } else if (origin.starts_with("https://")) {
        origin.remove_prefix(8);
    } else {
        return false;
    }
    std::string_view host = origin;
    std::string_view port;
    if (origin.starts_with("[")) {
        const auto close = origin.find(']');
        if (close == std::string_view::npos)
            return false;
        host = origin.substr(0, close + 1);
        origin.remove_prefix(close + 1);
        if (!origin.empty() && !origin.starts_with(":"))
            return false;
        port = origin.empty() ? origin : origin.substr(1);
        if (!origin.empty() && port.empty())
            return false;
    } else if (const auto colon = origin.find(':'); colon != std::string_view::npos) {
        host = origin.substr(0, colon);
        port = origin.substr(colon + 1);
        if (port.empty())
            return false;
    }
    if (!port.empty() && !IsDecimal(port, 5, 65535))
        return false;
    return host == "localhost" || host == "[::1]" || IsLoopbackIpv4(host);
}

// Headers that carry a deployment key: only their length is ever written.
bool IsSecretHeader(std::string_view name) {
    const auto same = [name](std::string_view other) {
        return name.size() == other.size() &&
               std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    return same("X-App-Key") || same("X-Server-App-Key");
}

std::string Hidden(const std::string& value) {
    return "(hidden, " + std::to_string(value.size()) + " characters)";
}

class Sink {
public:
    explicit Sink(std::string outPath, std::string requestsPath)
        : _outPath(std::move(outPath)), _requestsPath(std::move(requestsPath)) {}

    /// Opens the batch file, and the requests file when one was asked for; the failing path, or
    /// nothing.
    std::optional<std::string> OpenOutput() {
        _fd = ::open(_outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (_fd < 0)
            return _outPath;
        if (!_requestsPath.empty()) {
            _requestsFd =
                ::open(_requestsPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (_requestsFd < 0)
                return _requestsPath;
        }
        return std::nullopt;
    }
    ~Sink() {
        if (_fd >= 0)
            ::close(_fd);
        if (_requestsFd >= 0)
            ::close(_requestsFd);
    }

    /// A CORS preflight: allowed for loopback origins, with the requested headers when each is a
    /// token; any other origin gets no CORS headers, so its browser refuses the request.
    void OnPreflight(const httplib::Request& req, httplib::Response& res) {
        res.set_header("Vary", "Origin");
        const std::string origin = req.get_header_value("Origin");
        if (!IsLoopbackOrigin(origin)) {
            std::lock_guard lock(_mutex);
            std::cout << "refused preflight " << req.path << ": origin "
                      << (req.has_header("Origin") ? Printable(origin) : "(none)")
                      << " is not a loopback origin" << std::endl;
            res.status = 403;
            return;
        }
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Allow-Methods", "POST");
        if (const auto headers = RequestedHeaders(req); headers && !headers->empty())
            res.set_header("Access-Control-Allow-Headers", *headers);
        res.set_header("Access-Control-Max-Age", "600");
        res.status = 204;
    }

    void OnEvents(const httplib::Request& req, httplib::Response& res) {
        if (!AdmitOrigin(req, res))
            return;
        nlohmann::ordered_json batch;
        try {
            batch = nlohmann::ordered_json::parse(req.body);
        } catch (const nlohmann::json::parse_error&) {
            Reject(req, res, "the body is not JSON");
            return;
        }
        if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array()) {
            Reject(req, res, "the body has no \"events\" array");
            return;
        }
        std::lock_guard lock(_mutex);
        // A line per body: compact bodies go in as received, anything spread over lines is
        // compacted first.
        std::string line =
            req.body.find_first_of("\r\n") == std::string::npos ? req.body : batch.dump();
        line += '\n';
        if (!Append(line)) {
            std::cout << "error: cannot append to " << _outPath << ": " << std::strerror(errno)
                      << std::endl;
            RecordRequest(req, 500);
            res.status = 500;
            return;
        }
        // Under the same lock as the batch: the accepted requests' lines pair with the batches.
        RecordRequest(req, 200);
        for (const auto& event : batch["events"]) {
            std::cout << "event " << FieldText(event, "event_type")
                      << " value=" << FieldText(event, "value")
                      << " installation_id=" << FieldText(event, "installation_id") << '\n';
        }
        std::cout.flush();
        res.status = 200;
    }

    void OnPing(const httplib::Request& req, httplib::Response& res) {
        if (!AdmitOrigin(req, res))
            return;
        static constexpr const char* Shown[] = {"X-Installation-Id", "X-Device-Type",
                                                "X-App-Version", "X-Sdk-Version"};
        std::string line = "ping";
        for (const char* name : Shown) {
            line += std::string(" ") + name + "=" +
                    (req.has_header(name) ? Printable(req.get_header_value(name)) : "(none)");
        }
        // The session key is a deployment secret: only whether it came is shown.
        line +=
            std::string(" X-Server-App-Key=") +
            (req.has_header("X-Server-App-Key") ? Hidden(req.get_header_value("X-Server-App-Key"))
                                                : "(none)");
        std::lock_guard lock(_mutex);
        std::cout << line << std::endl;
        RecordRequest(req, 200);
        res.status = 200;
    }

private:
    // Notes the request, then lets in a POST without an Origin (a native client) or from a
    // loopback origin, which gets its CORS answer headers; any other origin is refused unread.
    bool AdmitOrigin(const httplib::Request& req, httplib::Response& res) {
        res.set_header("Vary", "Origin");
        if (!req.has_header("Origin"))
            return true;
        const std::string origin = req.get_header_value("Origin");
        if (IsLoopbackOrigin(origin)) {
            res.set_header("Access-Control-Allow-Origin", origin);
            return true;
        }
        {
            std::lock_guard lock(_mutex);
            std::cout << "refused POST " << req.path << ": origin " << Printable(origin)
                      << " is not a loopback origin" << std::endl;
            RecordRequest(req, 403);
        }
        res.status = 403;
        res.set_content("only pages on a loopback origin may post here\n", "text/plain");
        return false;
    }

    // The Access-Control-Request-Headers list re-joined, or nothing when one is not a token.
    static std::optional<std::string> RequestedHeaders(const httplib::Request& req) {
        std::string joined;
        const std::string requested = req.get_header_value("Access-Control-Request-Headers");
        std::string_view list = requested;
        while (!list.empty()) {
            const auto comma = list.find(',');
            std::string_view name = list.substr(0, comma);
            list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
            while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
                name.remove_prefix(1);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.remove_suffix(1);
            if (!IsToken(name))
                return std::nullopt;
            if (!joined.empty())
                joined += ", ";
            joined += name;
        }
        return joined;
    }

    // One line of the requests file: the POST, its headers and the status it got. The caller
    // holds the lock.
    void RecordRequest(const httplib::Request& req, int status) {
        if (_requestsFd < 0)
            return;
        nlohmann::ordered_json headers = nlohmann::ordered_json::object();
        for (const auto& [name, value] : req.headers) {
            // cpp-httplib files the connection's addresses among the headers.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT") {
                continue;
            }
            const std::string shown = IsSecretHeader(name) ? Hidden(value) : value;
            auto& slot = headers[name];
            slot = slot.is_null() ? shown : slot.get<std::string>() + ", " + shown;
        }
        nlohmann::ordered_json line = {
            {"method", req.method}, {"path", req.path}, {"status", status}};
        line["headers"] = std::move(headers);
        if (!AppendTo(_requestsFd,
                      line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) {
            std::cout << "error: cannot append to " << _requestsPath << ": " << std::strerror(errno)
                      << std::endl;
        }
    }

    void Reject(const httplib::Request& req, httplib::Response& res, const std::string& why) {
        {
            std::lock_guard lock(_mutex);
            std::cout << "rejected POST /ev: " << why << std::endl;
            RecordRequest(req, 400);
        }
        res.status = 400;
        res.set_content(why + "\n", "text/plain");
    }

    bool Append(const std::string& line) { return AppendTo(_fd, line); }

    static bool AppendTo(int fd, const std::string& line) {
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string _outPath;
    std::string _requestsPath;
    int _fd = -1;
    int _requestsFd = -1;
    std::mutex _mutex;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const BadOption& bad) {
        std::cerr << "event-sink: " << bad.Message << std::endl;
        return 2;
    }
    if (!options) {
        std::cout << Usage;
        return 0;
    }

    Sink sink(options->Out, options->Requests);
    if (const auto failed = sink.OpenOutput()) {
        std::cerr << "event-sink: cannot open " << *failed << ": " << std::strerror(errno)
                  << std::endl;
        return 1;
    }

    // Signals go to one waiting thread, never into the middle of a request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    // Idle keep-alive connections hold up a stop for this long.
    server.set_keep_alive_timeout(1);
    server.Post("/ev", [&sink](const httplib::Request& req, httplib::Response& res) {
        sink.OnEvents(req, res);
    });
    server.Post("/ping", [&sink](const httplib::Request& req, httplib::Response& res) {
        sink.OnPing(req, res);
    });
    for (const char* path : {"/ev", "/ping"}) {
        server.Options(path, [&sink](const httplib::Request& req, httplib::Response& res) {
            sink.OnPreflight(req, res);
        });
    }

    int port = options->Port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "event-sink: cannot listen on 127.0.0.1:" << options->Port << std::endl;
        return 1;
    }
    std::cout << "event-sink listening on http://127.0.0.1:" << port << ", appending to "
              << options->Out << std::endl;

    std::atomic<bool> listenEnded = false;
    std::thread stopper([&server, &listenEnded, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // The accept loop may still be starting; stop() only works once it runs.
        while (!server.is_running() && !listenEnded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        server.stop();
    });
    const bool listened = server.listen_after_bind();
    listenEnded = true;
    pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the waiting thread if no signal came
    stopper.join();
    if (!listened) {
        std::cerr << "event-sink: the server stopped with an error" << std::endl;
        return 1;
    }
    std::cout << "event-sink stopped" << std::endl;
    return 0;
}
