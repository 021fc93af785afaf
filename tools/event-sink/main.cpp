// event-sink: a local stand-in for the event backend and the session endpoint. It listens on
// 127.0.0.1, takes "POST /ev" batches and "POST /ping" pings, prints one line per event and per
// ping, appends every batch body to a JSON Lines file, and answers 200.
//
//   event-sink [--port N] [--out FILE]
//
// --port 0 picks a free port; the first line printed names the address either way. Keys carried
// in headers are never printed. SIGINT or SIGTERM ends it cleanly.
#include <fcntl.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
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
    "usage: event-sink [--port N] [--out FILE]\n"
    "  --port N    port on 127.0.0.1 to listen on (default 8787; 0 picks a free one)\n"
    "  --out FILE  JSON Lines file that every batch body is appended to "
    "(default event-sink.jsonl)\n";

struct Options {
    int Port = 8787;
    std::string Out = "event-sink.jsonl";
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
        if (arg == "--port" || arg == "--out") {
            if (i + 1 >= argc)
                throw BadOption{std::string(arg) + " needs a value"};
            const std::string_view value = argv[++i];
            if (arg == "--out") {
                if (value.empty())
                    throw BadOption{"--out needs a file name"};
                options.Out = std::string(value);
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

class Sink {
public:
    explicit Sink(std::string outPath) : _outPath(std::move(outPath)) {}

    bool OpenOutput() {
        _fd = ::open(_outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        return _fd >= 0;
    }
    ~Sink() {
        if (_fd >= 0)
            ::close(_fd);
    }

    void OnEvents(const httplib::Request& req, httplib::Response& res) {
        nlohmann::ordered_json batch;
        try {
            batch = nlohmann::ordered_json::parse(req.body);
        } catch (const nlohmann::json::parse_error&) {
            Reject(res, "the body is not JSON");
            return;
        }
        if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array()) {
            Reject(res, "the body has no \"events\" array");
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
            res.status = 500;
            return;
        }
        for (const auto& event : batch["events"]) {
            std::cout << "event " << FieldText(event, "event_type")
                      << " value=" << FieldText(event, "value")
                      << " installation_id=" << FieldText(event, "installation_id") << '\n';
        }
        std::cout.flush();
        res.status = 200;
    }

    void OnPing(const httplib::Request& req, httplib::Response& res) {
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
            (req.has_header("X-Server-App-Key")
                 ? "(hidden, " + std::to_string(req.get_header_value("X-Server-App-Key").size()) +
                       " characters)"
                 : "(none)");
        std::lock_guard lock(_mutex);
        std::cout << line << std::endl;
        res.status = 200;
    }

private:
    void Reject(httplib::Response& res, const std::string& why) {
        {
            std::lock_guard lock(_mutex);
            std::cout << "rejected POST /ev: " << why << std::endl;
        }
        res.status = 400;
        res.set_content(why + "\n", "text/plain");
    }

    bool Append(const std::string& line) {
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(_fd, line.data() + written, line.size() - written);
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
    int _fd = -1;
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

    Sink sink(options->Out);
    if (!sink.OpenOutput()) {
        std::cerr << "event-sink: cannot open " << options->Out << ": " << std::strerror(errno)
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
