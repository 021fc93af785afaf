// Runs the built event-sink as a user would and sends it a real batch through the event POST
// query and a real ping through the session pinger.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kits/basekit/network/RealTimeLoop.h"
#include "kits/eventkit/Event.h"
#include "kits/eventkit/Query.h"
#include "kits/eventkit/sessions/SessionPingerImpl.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

// The parent's environment, handed on unchanged to the child by posix_spawn.
extern char** environ;

namespace {

using KOZ::Kit::EventKit::Event;
using KOZ::Kit::EventKit::Query;
using KOZ::Kit::EventKit::QueryResult;
using namespace std::chrono_literals;

// The sink as a child process with its output and error streams captured.
class SinkProcess {
public:
    // Starts the sink with `args` after the program path, and keeps the read ends of two pipes
    // that stand in for its standard output and error.
    explicit SinkProcess(const std::vector<std::string>& args) {
        int out[2];
        int err[2];
        // O_CLOEXEC closes the original pipe ends in the child at exec. The copies made by dup2 do
        // not inherit the flag, so the child keeps just its standard streams.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The program path comes first because argv[0] is by convention the program's name.
        std::vector<std::string> all = {QV_EVENT_SINK_PATH};
        all.insert(all.end(), args.begin(), args.end());
        // Holds pointers into the strings of `all`, which must stay alive and unchanged until the
        // spawn call returns; the list ends with a null pointer, as exec requires.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, QV_EVENT_SINK_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start " QV_EVENT_SINK_PATH);
        }
        // The parent then closes its write ends too. While it held one open, the read end would
        // never report end of file, even after the child had gone.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        _out = out[0];
        _err = err[0];
    }
    // Kills and reaps a sink that is still running, for example after a failed ASSERT left the
    // test early. Wait sets _pid to -1, so a sink that was already waited for is not signalled
    // again.
    ~SinkProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            Wait();
        }
        ::close(_out);
        ::close(_err);
    }

    /// The next line of standard output, or nothing when none came within `limit`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit = 10s) {
        // A fixed deadline rather than a timeout for each read, so output that trickles in without
        // a line break cannot stretch the wait beyond `limit`.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Text already buffered is searched before the clock is looked at, so a line that
            // arrived together with an earlier one is returned at once.
            if (const auto end = _outText.find('\n'); end != std::string::npos) {
                std::string line = _outText.substr(0, end);
                // Removes the line and its break; whatever follows stays for the next call or for
                // RestOfOutput.
                _outText.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Ends the wait on a timeout, a read error or end of file, so a sink that has exited
            // does not cost the full limit. An unfinished line stays in the buffer.
            if (left.count() <= 0 || !ReadSome(_out, _outText, static_cast<int>(left.count()))) {
                return std::nullopt;
            }
        }
    }
    /// Sends SIGTERM and waits; the exit code.
    int Terminate() {
        ::kill(_pid, SIGTERM);
        return Wait();
    }
    /// Waits for the end; the exit code (-1 when killed by a signal).
    int Wait() {
        // Reaping comes before draining: once the child has ended, everything it wrote is in the
        // pipes and can be collected without waiting.
        int status = 0;
        ::waitpid(_pid, &status, 0);
        // Marks the child as reaped, which keeps the destructor from signalling a process id that
        // the system may have given to another process.
        _pid = -1;
        Drain(_out, _outText);
        Drain(_err, _errText);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// What is left of standard output after the lines read, and all of standard error.
    const std::string& RestOfOutput() const { return _outText; }
    // Filled by Wait alone, so it is empty while the sink is still running.
    const std::string& ErrorOutput() const { return _errText; }

private:
    // Appends at most one buffer of up to 4096 bytes. False means nothing came in time, the stream
    // ended, or a call failed.
    static bool ReadSome(int fd, std::string& into, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        // A closed write end also wakes poll; the read then returns 0, which is how end of file is
        // told from data.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // A timeout of 0 takes only what is there already and stops at the first read that yields
    // nothing.
    static void Drain(int fd, std::string& into) {
        while (ReadSome(fd, into, 0)) {
        }
    }

    pid_t _pid = -1;
    int _out = -1;
    int _err = -1;
    // Output received but not yet handed out by ReadLine; it may hold several lines or part of
    // one.
    std::string _outText;
    std::string _errText;
};

int PortFrom(const std::string& banner) {
    const auto at = banner.find("127.0.0.1:");
    return at == std::string::npos ? 0 : std::stoi(banner.substr(at + 10));
}

TEST(EventSink, ReceivesABatchFromTheQueryAndAPingFromThePinger) {
    testsupport::TempDir folder;
    const auto out = folder / "sink.jsonl";
    // The test does not choose a port; it takes the one in use from the banner. Waiting for that
    // line also means no request is sent before the sink has announced itself.
    SinkProcess sink({"--port", "0", "--out", out.string()});
    const auto banner = sink.ReadLine();
    ASSERT_TRUE(banner.has_value()) << sink.ErrorOutput();
    const int port = PortFrom(*banner);
    ASSERT_GT(port, 0) << *banner;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // The client and the application are declared before the world, which holds pointers to them,
    // so they are destroyed after it.
    engine::CurlHttpClient http;
    engine::Application app({"com.example.quorvane", "1.4.2", false, false,
                             engine::RuntimePlatform::Android, folder.Path().string()});
    engine::testing::World world;
    world.GetPlatform().Http = &http;
    world.GetPlatform().Application = &app;
    // Makes the world's steps poll the client, so the requests below advance while the test steps
    // the world.
    world.AddPollStage(http);
    auto& host = world.GetScene().CreateGameObject("host").AddComponent<testsupport::RoutineHost>();

    // The first value is itself JSON text with quotes; the second has a line break and a two-byte
    // UTF-8 letter. Together they check that text survives the trip and that each event still
    // prints as one line.
    const std::vector<Event> batch = {
        Event::Builder("application_start", R"({"app_key":"quorvane","total_app_time":0.0})")
            .Put("installation_id", "0f8fad5b-d9cb-469f-a165-70867728950e")
            .Put("online", true)
            .Build(),
        Event::Builder("end_level", "line\nbreak caf\xC3\xA9")
            .Put("installation_id", "0f8fad5b-d9cb-469f-a165-70867728950e")
            .Build(),
    };
    const std::string body = Event::ToJson(batch);
    // Empty until the callback runs, which lets the wait below tell "no answer yet" from a failed
    // answer.
    std::optional<QueryResult> result;
    host.StartRoutine(Query::POST(world, base + "/ev", body, "app-key-that-stays-secret",
                                  [&](const QueryResult& r) { result.emplace(r); }));
    ASSERT_TRUE(testsupport::StepRealTimeUntil(
        world, [&] { return result.has_value(); }, 20s));
    EXPECT_TRUE(result->IsSuccess) << result->ErrorString.value_or("");

    KOZ::Kit::EventKit::Sessions::SessionPingerImpl pinger(
        host, "0f8fad5b-d9cb-469f-a165-70867728950e", base + "/ping", "session_app_key1",
        KOZ::Kit::BaseKit::Devices::DeviceTarget::Ios, 60, "quorvane");
    // The batch has been answered by now, so its two event lines come ahead of the ping's line in
    // the output.
    pinger.StartPing();

    // The value and the installation id are printed, while the "online" property put on this event
    // is not.
    EXPECT_EQ(sink.ReadLine(),
              "event application_start value={\"app_key\":\"quorvane\",\"total_app_time\":0.0} "
              "installation_id=0f8fad5b-d9cb-469f-a165-70867728950e");
    // The line break inside the value appears as a backslash and an n; the UTF-8 letter is printed
    // as it is.
    EXPECT_EQ(sink.ReadLine(),
              "event end_level value=line\\nbreak caf\xC3\xA9 "
              "installation_id=0f8fad5b-d9cb-469f-a165-70867728950e");
    std::optional<std::string> pingLine;
    // Each look at the output lasts just 10 ms because the ping needs the world to be stepped; one
    // long ReadLine would hold up the request it waits for.
    ASSERT_TRUE(testsupport::StepRealTimeUntil(
        world, [&] { return (pingLine = sink.ReadLine(10ms)).has_value(); }, 10s));
    // The key is replaced by its length: "session_app_key1" has 16 characters.
    EXPECT_EQ(*pingLine,
              "ping X-Installation-Id=0f8fad5b-d9cb-469f-a165-70867728950e X-Device-Type=ios "
              "X-App-Version=1.4.2 X-Sdk-Version=quorvane-1.00.00 "
              "X-Server-App-Key=(hidden, 16 characters)");
    pinger.StopPing();

    // Exit code 0 shows that the sink handled SIGTERM and ended by itself; death by the signal
    // would give -1.
    EXPECT_EQ(sink.Terminate(), 0);
    // ReadLine has removed the banner, the events and the ping, so any unexpected extra line would
    // show up here.
    EXPECT_EQ(sink.RestOfOutput(), "event-sink stopped\n");
    EXPECT_EQ(sink.ErrorOutput(), "");
    // The file holds the posted body byte for byte plus one line break, and nothing from the ping.
    EXPECT_EQ(engine::files::ReadAll(out), body + "\n");
    world.RemovePollStage(http);
}

TEST(EventSink, RefusesWhatIsNotABatchAndKeepsItOutOfTheFile) {
    testsupport::TempDir folder;
    const auto out = folder / "sink.jsonl";
    SinkProcess sink({"--port", "0", "--out", out.string()});
    const auto banner = sink.ReadLine();
    ASSERT_TRUE(banner.has_value());
    httplib::Client client("127.0.0.1", PortFrom(*banner));
    // Three ways to miss the format: text that is not JSON, an object whose key is "event" instead
    // of "events", and an array at the top level.
    for (const char* bad : {"not json", "{\"event\":[]}", "[1,2]"}) {
        const auto res = client.Post("/ev", bad, "application/json");
        ASSERT_TRUE(res) << bad;
        EXPECT_EQ(res->status, 400) << bad;
        EXPECT_TRUE(sink.ReadLine()->starts_with("rejected POST /ev: ")) << bad;
    }
    // A batch with no events is still a batch: the key and its array are what count.
    const auto ok = client.Post("/ev", "{\"events\":[]}", "application/json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(client.Get("/other")->status, 404);
    EXPECT_EQ(sink.Terminate(), 0);
    // Only the accepted body reached the file; the three rejected ones left no trace, not even an
    // empty line.
    EXPECT_EQ(engine::files::ReadAll(out), "{\"events\":[]}\n");
}

TEST(EventSink, BadOptionsGetOneLineNamingThemAndExitCode2) {
    struct Case {
        std::vector<std::string> Args;
        std::string Named;
    };
    // Covers an unknown option, options with their value missing, an empty path, and ports that
    // are not a number or fall outside the range: 70000 is above 65535, the highest TCP port.
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},         {{"--port"}, "--port"},
        {{"--port", "eighty"}, "--port"}, {{"--port", "70000"}, "--port"},
        {{"--port", "-1"}, "--port"},     {{"--out"}, "--out"},
        {{"--requests"}, "--requests"},   {{"--requests", ""}, "--requests"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0] + (c.Args.size() > 1 ? " " + c.Args[1] : ""));
        SinkProcess sink(c.Args);
        // No signal is sent here; the sink has to end on its own because of the options.
        EXPECT_EQ(sink.Wait(), 2);
        const std::string& err = sink.ErrorOutput();
        // Counting line breaks proves the message is a single finished line, with no usage text
        // after it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.Named), std::string::npos) << err;
        // Not even the banner may appear, so the options are refused before the sink announces a
        // port.
        EXPECT_EQ(sink.RestOfOutput(), "");
    }
}

// A sink started with --requests, and a client on its port.
class SinkWithRequestsFile : public ::testing::Test {
protected:
    // Taking the banner here also leaves the output at the first line caused by the test itself.
    void SetUp() override {
        const auto banner = _sink.ReadLine();
        ASSERT_TRUE(banner.has_value()) << _sink.ErrorOutput();
        _client.emplace("127.0.0.1", PortFrom(*banner));
    }
    // Sends the OPTIONS request a browser makes before a cross-origin POST. An empty `origin` or
    // `requested` leaves that header out altogether, so the "" cases test a missing header and not
    // a blank one.
    httplib::Result Preflight(const std::string& path, const std::string& origin,
                              const std::string& requested) {
        httplib::Headers headers = {{"Access-Control-Request-Method", "POST"}};
        if (!origin.empty())
            headers.emplace("Origin", origin);
        if (!requested.empty())
            headers.emplace("Access-Control-Request-Headers", requested);
        return _client->Options(path.c_str(), headers);
    }

    // The order of these members matters: the sink's arguments use both paths, and the paths use
    // the folder. Destruction runs backwards, so the sink is stopped before its folder goes.
    testsupport::TempDir _folder;
    std::filesystem::path _out = _folder / "sink.jsonl";
    std::filesystem::path _requests = _folder / "requests.jsonl";
    SinkProcess _sink{{"--port", "0", "--out", _out.string(), "--requests", _requests.string()}};
    // Optional because the port is known only after SetUp has read the banner.
    std::optional<httplib::Client> _client;
};

TEST_F(SinkWithRequestsFile, PreflightsAreAllowedForLoopbackOriginsAlone) {
    struct Case {
        const char* Origin;
        bool Allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},
        {"http://localhost", true},
        {"https://localhost:8443", true},
        {"http://[::1]:5173", true},
        {"http://127.255.3.4:1", true},
        {"", false},
        {"null", false},
        {"http://example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com:8080", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.256", false},
        {"http://127.1", false},
        {"http://[::2]", false},
        {"http://127.0.0.1:", false},
        {"http://127.0.0.1:65536", false},
        {"http://127.0.0.1/", false},
        {"http://user@127.0.0.1", false},
        {"ftp://127.0.0.1", false},
    };
    for (const auto& c : cases) {
        for (const char* path : {"/ev", "/ping"}) {
            SCOPED_TRACE(std::string(c.Origin) + " " + path);
            const auto res = Preflight(path, c.Origin, "content-type,x-app-key");
            ASSERT_TRUE(res);
            // Expected on refusals too: the answer depends on the Origin header, so a cache must
            // not reuse it for another origin.
            EXPECT_EQ(res->get_header_value("Vary"), "Origin");
            if (c.Allowed) {
                EXPECT_EQ(res->status, 204);
                // The caller's own origin comes back, not a wildcard, so the permission covers
                // that page alone.
                EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.Origin);
                EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "POST");
                // The names were sent without a space after the comma; the sink writes the list
                // anew instead of echoing the text.
                EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"),
                          "content-type, x-app-key");
                EXPECT_EQ(res->get_header_value("Access-Control-Max-Age"), "600");
            } else {
                EXPECT_EQ(res->status, 403);
                for (const char* name :
                     {"Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
                      "Access-Control-Allow-Headers", "Access-Control-Max-Age"}) {
                    EXPECT_FALSE(res->has_header(name)) << name;
                }
                // The ten allowed preflights run first, so this also shows that they print
                // nothing: a line from one of them would be read here and fail the check.
                EXPECT_TRUE(_sink.ReadLine()->starts_with("refused preflight ")) << c.Origin;
            }
        }
    }
    // An allowed origin does not help on an unknown path; the answer is 404, not 204 or 403.
    EXPECT_EQ(Preflight("/other", "http://127.0.0.1:8080", "")->status, 404);
}

TEST_F(SinkWithRequestsFile, RequestedHeadersAreAllowedOnlyWhenEachIsAToken) {
    struct Case {
        const char* Requested;
        const char* Allowed;  // nullptr: no Access-Control-Allow-Headers
    };
    // Spaces and tabs around a name are trimmed, and its letter case is kept. One bad entry drops
    // the whole list: in "x-a, bad header" the valid x-a is not allowed either. An empty entry,
    // brackets, a semicolon and bytes outside ASCII all break the token rule.
    const Case cases[] = {
        {"Content-Type, X-APP-ID,x-device-type", "Content-Type, X-APP-ID, x-device-type"},
        {" x-app-key\t", "x-app-key"},
        {"x-a, bad header", nullptr},
        {"x-a,,x-b", nullptr},
        {"x-a,(x-b)", nullptr},
        {"x-a;x-b", nullptr},
        {"x-caf\xC3\xA9", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Requested);
        const auto res = Preflight("/ev", "http://localhost:8080", c.Requested);
        ASSERT_TRUE(res);
        // A bad header list does not turn into a refusal: the origin is still allowed and only the
        // list is left out, which is enough for a browser to block the request.
        EXPECT_EQ(res->status, 204);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "http://localhost:8080");
        if (c.Allowed != nullptr) {
            EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), c.Allowed);
        } else {
            EXPECT_FALSE(res->has_header("Access-Control-Allow-Headers"));
        }
    }
}

TEST_F(SinkWithRequestsFile, PostsFromLoopbackPagesAreAnsweredForThemAndOthersRefusedUnread) {
    const std::string batch = "{\"events\":[]}";
    const auto fromPage =
        _client->Post("/ev", {{"Origin", "http://127.0.0.1:8080"}}, batch, "application/json");
    ASSERT_TRUE(fromPage);
    EXPECT_EQ(fromPage->status, 200);
    EXPECT_EQ(fromPage->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");
    EXPECT_EQ(fromPage->get_header_value("Vary"), "Origin");
    const auto badFromPage =
        _client->Post("/ev", {{"Origin", "http://127.0.0.1:8080"}}, "[]", "application/json");
    ASSERT_TRUE(badFromPage);
    EXPECT_EQ(badFromPage->status, 400);
    // The permission header is needed on the error as well; without it the browser would hide the
    // 400 from the page.
    EXPECT_EQ(badFromPage->get_header_value("Access-Control-Allow-Origin"),
              "http://127.0.0.1:8080");
    // The first line after the banner, so the accepted empty batch before it printed nothing.
    EXPECT_TRUE(_sink.ReadLine()->starts_with("rejected POST /ev: "));

    // A simple cross-site POST needs no preflight: the sink itself must refuse it.
    const std::string foreign = "{\"events\":[{\"event_type\":\"forged\"}]}";
    for (const char* path : {"/ev", "/ping"}) {
        SCOPED_TRACE(path);
        const auto res =
            _client->Post(path, {{"Origin", "https://example.com"}}, foreign, "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
        EXPECT_EQ(_sink.ReadLine(), std::string("refused POST ") + path +
                                        ": origin https://example.com is not a loopback origin");
    }
    EXPECT_EQ(_sink.Terminate(), 0);
    EXPECT_EQ(_sink.RestOfOutput(), "event-sink stopped\n");
    // Holds the one accepted batch; neither the "[]" body nor the foreign one was written.
    EXPECT_EQ(engine::files::ReadAll(_out), batch + "\n");
}

// Each line says what the POST got, so a test pairs the accepted ones with the batches file.
TEST_F(SinkWithRequestsFile, RecordsEachPostsHeadersAndStatusWithTheKeysHidden) {
    const auto refused =
        _client->Post("/ev", {{"X-App-Key", "secret-refused"}}, "not json", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    const auto batch = _client->Post(
        "/ev", {{"X-APP-ID", "app-7"}, {"X-App-Key", "secret-app-key-42"}, {"X-Extra", "a"}},
        "{\"events\":[]}", "application/json");
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->status, 200);
    const auto ping =
        _client->Post("/ping", {{"X-Server-App-Key", "server-secret"}}, "", "application/json");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->status, 200);
    // The sink is stopped before its file is read, so no line can still be on its way.
    EXPECT_EQ(_sink.Terminate(), 0);

    // A missing file counts as empty text and then fails on the number of lines instead of on an
    // empty optional.
    const std::string text = engine::files::ReadAll(_requests).value_or("");
    // Each of the three keys sent contains the word "secret", so one search covers them all,
    // including the key of the rejected POST.
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    std::vector<nlohmann::json> lines;
    // Every line must end with a line break, the last one too; `at` then moves just past it, and
    // the loop ends when it reaches the size of the text.
    for (std::size_t at = 0; at < text.size();) {
        const auto end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << text;
        lines.push_back(nlohmann::json::parse(text.substr(at, end - at)));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << text;
    // Lines follow the order of the requests, and a rejected POST gets one as well, told apart by
    // its status of 400.
    EXPECT_EQ(lines[0]["path"], "/ev");
    EXPECT_EQ(lines[0]["status"], 400);
    EXPECT_EQ(lines[1]["method"], "POST");
    EXPECT_EQ(lines[1]["path"], "/ev");
    EXPECT_EQ(lines[1]["status"], 200);
    EXPECT_EQ(lines[1]["headers"]["X-APP-ID"], "app-7");
    // The length of "secret-app-key-42", which is 17, is all that is kept of the key; headers that
    // are not keys, such as X-Extra, are written in full.
    EXPECT_EQ(lines[1]["headers"]["X-App-Key"], "(hidden, 17 characters)");
    EXPECT_EQ(lines[1]["headers"]["X-Extra"], "a");
    EXPECT_EQ(lines[1]["headers"]["Content-Type"], "application/json");
    // The client never sent this name; cpp-httplib can add such entries to a request's headers
    // itself, and they must not be recorded as if they had been received.
    EXPECT_FALSE(lines[1]["headers"].contains("REMOTE_ADDR")) << text;
    EXPECT_EQ(lines[2]["path"], "/ping");
    EXPECT_EQ(lines[2]["status"], 200);
    EXPECT_EQ(lines[2]["headers"]["X-Server-App-Key"], "(hidden, 13 characters)");
}

}  // namespace
