/*
 * Runs the curl client against servers on the loopback interface and checks both what the caller
 * sees and what reaches the wire. The usual path is to script an answer on the server, create a
 * request, send it, and call Poll() from the test's own thread until the request is done. Two
 * helpers cover what the scripted server isn't used for: one replays raw bytes as its answer, the
 * other speaks TLS with a certificate made on the spot. Across the tests, a network error means
 * that no usable answer came, while an HTTP error is an answer with a failing status; no request
 * is expected to be both.
 */
#include "platform/http/CurlHttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "support/LoopbackServer.h"

namespace {

using engine::CurlHttpClient;
using engine::IHttpRequest;
using testsupport::ClosedPort;
using testsupport::LoopbackServer;
using testsupport::ScriptedResponse;
using namespace std::chrono_literals;

// Polls as a frame loop would until the request ends; false when it did not end in time.
bool PollUntilDone(CurlHttpClient& client, const IHttpRequest& request,
                   std::chrono::milliseconds limit = 10s) {
    // The steady clock keeps a change of the system time from shortening or stretching the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        // Transfers advance inside Poll(), so waiting without calling it would only run into the
        // deadline.
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    // The state is read once more, so a request that ended in the very last round still counts as
    // done.
    return request.IsDone();
}

class CurlHttpClientTest : public ::testing::Test {
protected:
    // Declared before the client so that it is destroyed after it, and the client never outlives
    // its peer. GoogleTest builds a new fixture for each test, so recorded requests and counters
    // start afresh.
    LoopbackServer server;
    CurlHttpClient client;
};

TEST_F(CurlHttpClientTest, AnswersSetTheFlagsCodeBodyAndErrorText) {
    struct Case {
        int Status;
        std::string Body;
        bool HttpError;
        std::string Error;
    };
    // From 400 up the status line becomes the error text, and the body stays readable: 500 gives
    // "oops" in ResponseBody() and its status line in Error(). An empty 204 is still a success.
    const std::vector<Case> cases = {
        {200, "ok", false, ""},
        {201, "{\"id\":7}", false, ""},
        {204, "", false, ""},
        {400, "bad", true, "HTTP/1.1 400 Bad Request"},
        {404, "", true, "HTTP/1.1 404 Not Found"},
        {500, "oops", true, "HTTP/1.1 500 Internal Server Error"},
        {503, "", true, "HTTP/1.1 503 Service Unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        const std::string path = "/status/" + std::to_string(c.Status);
        server.Respond(path, {c.Status, c.Body});
        auto request = client.CreateRequest(server.Url(path), "POST");
        request->SetBody("x");
        request->Send();
        // An assertion rather than an expectation, because the checks below mean nothing on an
        // unfinished request.
        ASSERT_TRUE(PollUntilDone(client, *request));
        EXPECT_FALSE(request->IsNetworkError());
        EXPECT_EQ(request->IsHttpError(), c.HttpError);
        EXPECT_EQ(request->ResponseCode(), c.Status);
        EXPECT_EQ(request->ResponseBody(), c.Body);
        EXPECT_EQ(request->Error(), c.Error);
    }
}

TEST_F(CurlHttpClientTest, SendsBodyBytesAndHeadersExactlyInTheOrderSet) {
    server.Respond("/ev", {200});
    // A two-byte character, escaped quotes and a trailing newline would each show up in the
    // comparison if the body were re-encoded, trimmed or cut.
    const std::string body = "{\"events\":[{\"v\":\"caf\xC3\xA9 \\\"q\\\"\"}]}\n";
    auto request = client.CreateRequest(server.Url("/ev"), "POST");
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetRequestHeader("X-Zeta", "1");
    request->SetRequestHeader("X-Alpha", "2");
    request->SetRequestHeader("User-Agent", "app-android-1.0");
    request->SetRequestHeader("x-zeta", "3");  // replaces in place, keeps its position
    request->SetBody(body);
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request));
    ASSERT_EQ(server.RequestCount(), 1u);

    const auto received = server.Requests()[0];
    EXPECT_EQ(received.Method, "POST");
    EXPECT_EQ(received.Path, "/ev");
    EXPECT_EQ(received.Body, body);
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& header : received.Headers) {
        // Headers that the client adds by itself, such as Host, are left out. The prefix test is
        // case-sensitive, so "X-Zeta" also has to keep its first spelling after being set again as
        // "x-zeta", or the entry would be missing from the list.
        if (header.first == "Content-Type" || header.first.starts_with("X-") ||
            header.first == "User-Agent") {
            ours.push_back(header);
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "application/json"},
        {"X-Zeta", "3"},
        {"X-Alpha", "2"},
        {"User-Agent", "app-android-1.0"}};
    EXPECT_EQ(ours, expected);
    // libcurl can add "Expect: 100-continue" to a POST by itself, which makes the sender wait for
    // an interim answer before the body goes out.
    EXPECT_EQ(received.Header("Expect"), nullptr);
}

TEST_F(CurlHttpClientTest, EmptyPostCarriesNoContentTypeOfItsOwn) {
    server.Respond("/ping", {200});
    auto request = client.CreateRequest(server.Url("/ping"), "POST");
    request->SetRequestHeader("X-Installation-Id", "abc");
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request));
    const auto received = server.Requests().at(0);
    EXPECT_EQ(received.Method, "POST");
    EXPECT_EQ(received.Body, "");
    // libcurl labels a POST as form data when no type is given, so the client has to suppress that
    // default.
    EXPECT_EQ(received.Header("Content-Type"), nullptr);
    ASSERT_NE(received.Header("Content-Length"), nullptr);
    // The zero length is stated, so the server knows at once that no body follows.
    EXPECT_EQ(*received.Header("Content-Length"), "0");
}

TEST(HttpAddressRule, HttpsEverywhereAndPlainHttpOnlyToLoopback) {
    struct Case {
        const char* Url;
        bool Allowed;
    };
    const Case cases[] = {
        {"https://events.example.com/ev", true},
        {"HTTPS://events.example.com/ev", true},
        {"http://127.0.0.1:8787/ev", true},
        {"http://127.45.0.9/ev", true},
        {"http://localhost:8787/ping", true},
        {"http://LocalHost/ping", true},
        {"http://[::1]:8787/ev", true},
        {"http://events.example.com/ev", false},
        {"http://0.0.0.0:8787/ev", false},
        {"http://127.evil.example/ev", false},
        {"http://localhost.evil.example/ev", false},
        {"http://128.0.0.1/ev", false},
        {"ftp://127.0.0.1/ev", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1/ev", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        std::string why;
        EXPECT_EQ(engine::IsAllowedHttpAddress(c.Url, &why), c.Allowed);
        // The reason is filled in exactly when the address is refused.
        EXPECT_EQ(why.empty(), c.Allowed);
    }
}

TEST_F(CurlHttpClientTest, CountsTheRequestsMadeAndThoseThatCameBack) {
    server.Respond("/a", {200});
    auto first = client.CreateRequest(server.Url("/a"), "GET");
    auto second = client.CreateRequest(server.Url("/a"), "GET");
    // Creation alone raises this count; the completed count moves only when a sent request ends.
    EXPECT_EQ(client.RequestsCreated(), 2u);
    first->Send();
    ASSERT_TRUE(PollUntilDone(client, *first));
    EXPECT_EQ(client.RequestsCompleted(), 1u);  // the second was never sent
    second->Send();
    ASSERT_TRUE(PollUntilDone(client, *second));
    EXPECT_EQ(client.RequestsCompleted(), 2u);
    EXPECT_EQ(client.RequestsCreated(), 2u);
}

TEST_F(CurlHttpClientTest, RefusedAddressFailsAtOnceAndNothingGoesOut) {
    // 0.0.0.0 reaches the loopback server on Linux, so a leak would be recorded.
    const std::string url = "http://0.0.0.0:" + std::to_string(server.Port()) + "/ev";
    auto request = client.CreateRequest(url, "POST");
    request->SetRequestHeader("X-App-Key", "secret-key");
    request->Send();
    // No Poll() has run yet: the refusal is decided inside Send() and reported through the
    // request's state, not by an exception.
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    // The message names the scheme that would be accepted but must not repeat header values, since
    // error texts can end up in logs.
    EXPECT_NE(request->Error().find("https://"), std::string::npos) << request->Error();
    EXPECT_EQ(request->Error().find("secret-key"), std::string::npos);
    for (int i = 0; i < 50; ++i)
        client.Poll();
    // The polling above gives a wrongly queued transfer the chance to start, and the extra 200 ms
    // lets a late arrival be recorded.
    EXPECT_FALSE(server.WaitForRequests(1, 200ms));
}

TEST_F(CurlHttpClientTest, ClosedPortIsANetworkError) {
    ClosedPort closed;
    auto request = client.CreateRequest(closed.Url("/ev"), "GET");
    request->Send();
    // Even a connection that is bound to be refused is not finished by Send(); the result arrives
    // through Poll().
    EXPECT_EQ(client.RequestsCompleted(), 0u);
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_EQ(client.RequestsCompleted(), 1u);  // an error that comes back counts
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    // A refused connection must stay distinguishable from a timeout, although both are network
    // errors with code 0.
    EXPECT_FALSE(request->IsTimedOut());
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_FALSE(request->Error().empty());
}

TEST_F(CurlHttpClientTest, SilentServerEndsInTheRequestsOwnTimeOut) {
    server.Respond("/slow", {200, "", 5s});
    auto request = client.CreateRequest(server.Url("/slow"), "GET");
    // The timeout is in seconds. The answer is held back for 5 s and polling stops after 4 s, so
    // only the request's own 0.3 s limit can end it in time.
    request->SetTimeout(0.3);
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request, 4s));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_TRUE(request->IsTimedOut());
    EXPECT_EQ(request->ResponseCode(), 0);
}

TEST_F(CurlHttpClientTest, AbortEndsARequestInFlight) {
    server.Respond("/slow", {200, "", 5s});
    auto request = client.CreateRequest(server.Url("/slow"), "GET");
    request->Send();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits until the server has recorded the request, so that Abort() meets one that is really on
    // the wire. PollUntilDone() wouldn't do here, as it would wait for the delayed answer.
    while (server.RequestCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(server.RequestCount(), 1u);
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->Error(), "Request aborted");
    // Abort() takes the request out of the client at once, with no further Poll().
    EXPECT_EQ(client.InFlightCount(), 0u);
    request->Abort();  // no effect once done
    EXPECT_EQ(request->Error(), "Request aborted");
}

TEST_F(CurlHttpClientTest, RequestDroppedByItsOwnerStillGoesOut) {
    server.Respond("/ev", {200, "", 100ms});
    // Observes the request without keeping it alive, which shows whether the client holds a
    // reference of its own.
    std::weak_ptr<IHttpRequest> watch;
    {
        auto request = client.CreateRequest(server.Url("/ev"), "POST");
        request->SetBody("kept");
        request->Send();
        watch = request;
    }
    // The caller's pointer is gone, so the client's reference is what keeps the request alive
    // until the transfer ends.
    EXPECT_FALSE(watch.expired());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // No handle is left to ask IsDone(), so the loop watches the client's in-flight count instead.
    while (client.InFlightCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(client.InFlightCount(), 0u);
    // The client has to let go of a finished request, or each dropped one would stay in memory.
    EXPECT_TRUE(watch.expired());
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].Body, "kept");
}

TEST(CurlHttpClientLifetime, RequestsOutliveTheirClient) {
    LoopbackServer server;
    server.Respond("/slow", {200, "", 5s});
    std::shared_ptr<IHttpRequest> inFlight;
    std::shared_ptr<IHttpRequest> unsent;
    {
        // A local client instead of the fixture's, so that it can be destroyed while the server
        // and both requests live on.
        CurlHttpClient client;
        inFlight = client.CreateRequest(server.Url("/slow"), "GET");
        unsent = client.CreateRequest(server.Url("/slow"), "GET");
        inFlight->Send();
        client.Poll();
    }
    // Destroying the client ends its transfers, so a caller that waits on IsDone() isn't left
    // hanging.
    EXPECT_TRUE(inFlight->IsDone());
    EXPECT_TRUE(inFlight->IsNetworkError());
    EXPECT_EQ(inFlight->Error(), "HTTP client shut down");
    // A request that was never sent learns of the shutdown here: Send() doesn't throw but ends it
    // at once with the same error.
    unsent->Send();
    EXPECT_TRUE(unsent->IsDone());
    EXPECT_EQ(unsent->Error(), "HTTP client shut down");
}

TEST_F(CurlHttpClientTest, MisuseIsRefused) {
    auto request = client.CreateRequest(server.Url("/ev"), "POST");
    EXPECT_THROW(request->SetRequestHeader("Bad Name", "v"), std::invalid_argument);
    // A line break in a value would end the header and let the rest pass as a further header.
    EXPECT_THROW(request->SetRequestHeader("X-Key", "a\r\nX-Injected: 1"), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("", "v"), std::invalid_argument);
    // A rejected header leaves nothing behind, so the request can still be used.
    EXPECT_TRUE(request->RequestHeaders().empty());
    request->Send();
    // Send() freezes the request: sending again or changing headers or body throws runtime_error,
    // whereas malformed names and values throw invalid_argument.
    EXPECT_THROW(request->Send(), std::runtime_error);
    EXPECT_THROW(request->SetRequestHeader("X-Late", "1"), std::runtime_error);
    EXPECT_THROW(request->SetBody("late"), std::runtime_error);
    ASSERT_TRUE(PollUntilDone(client, *request));
    request->Dispose();
    EXPECT_TRUE(request->IsDone());
    // No answer was scripted for /ev, hence the 404. Disposing of a finished request keeps its
    // result readable.
    EXPECT_EQ(request->ResponseCode(), 404);

    auto disposed = client.CreateRequest(server.Url("/ev"), "GET");
    disposed->Dispose();
    EXPECT_THROW(disposed->Send(), std::runtime_error);
}

// --- Answers as a peer sends them, byte for byte ---

// Answers every connection with `answer` verbatim once it has read the request, then closes.
class RawAnswerPort {
public:
    explicit RawAnswerPort(std::string answer) : _answer(std::move(answer)) {
        // The answer is stored and the socket bound before the thread starts, because the thread
        // reads both without a lock.
        _socket = testsupport::BindLoopbackSocket("RawAnswerPort", true, _port);
        _thread = std::thread([this] {
            // Serves one peer at a time and closes it in the loop's step. The loop ends when
            // accept() fails, which the destructor brings about.
            for (int peer; (peer = ::accept(_socket, nullptr, nullptr)) >= 0; ::close(peer)) {
                // The request whole (it carries no body), or closing would reset the connection.
                std::string request;
                char buffer[4096];
                // The blank line that ends the headers may be split over two reads, so the search
                // covers all the text gathered so far.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                    // The peer closed or the read failed. This leaves only the inner loop; the
                    // answer is still attempted.
                    if (n <= 0)
                        break;
                    request.append(buffer, static_cast<std::size_t>(n));
                }
                ::send(peer, _answer.data(), _answer.size(), MSG_NOSIGNAL);
            }
        });
    }
    // Shutting the listening socket down wakes the blocked accept(). The descriptor is closed only
    // after the join, so its number can't be reused while the thread still works with it.
    ~RawAnswerPort() {
        ::shutdown(_socket, SHUT_RDWR);
        _thread.join();
        ::close(_socket);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/ev"; }

private:
    std::string _answer;
    int _socket = -1;
    int _port = 0;
    std::thread _thread;
};

// The error text goes into log lines: the peer's status line comes through when it is clean,
// and otherwise without its control characters and broken UTF-8, and cut short.
TEST(CurlHttpClientAnswers, TheStatusLineReachesTheErrorTextOnlyAsACleanLine) {
    struct Case {
        std::string StatusLine;
        std::string Error;
    };
    // Tabs and valid UTF-8 pass; a control character or a byte outside a valid character becomes
    // one "?". So CR, ESC and DEL give three marks, and the three bytes of an encoded surrogate
    // give three more. The long line is cut at 200 characters: "HTTP/1.1 400 " has 13, 187 of the
    // x's follow, and "..." comes on top.
    const std::vector<Case> cases = {
        {"HTTP/1.1 404 N\xC3\xA3o encontrado", "HTTP/1.1 404 N\xC3\xA3o encontrado"},
        {"HTTP/1.1 404 Not\tFound", "HTTP/1.1 404 Not\tFound"},
        // A header line that starts like a status line is not the status line.
        {"HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 Fine: x", "HTTP/1.1 404 Not Found"},
        // After an interim answer, the final answer's status line.
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 409 Conflict", "HTTP/1.1 409 Conflict"},
        {"HTTP/1.1 503 Busy\r\x1B[2J\x7F", "HTTP/1.1 503 Busy??[2J?"},
        {"HTTP/1.1 500 \xFF\xC3 \xED\xA0\x80", "HTTP/1.1 500 ?? ???"},
        {"HTTP/1.1 400 " + std::string(300, 'x'), "HTTP/1.1 400 " + std::string(187, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        // The case supplies the status line, with whatever it smuggles in; this ends the headers
        // and declares an empty body.
        RawAnswerPort port(c.StatusLine + "\r\nContent-Length: 0\r\n\r\n");
        CurlHttpClient client;
        auto request = client.CreateRequest(port.Url(), "GET");
        request->Send();
        ASSERT_TRUE(PollUntilDone(client, *request));
        EXPECT_TRUE(request->IsHttpError());
        EXPECT_FALSE(request->IsNetworkError());
        EXPECT_EQ(request->Error(), c.Error);
    }
}

// libcurl reads a status line it cannot parse as a finished transfer with code 0; that is no
// answer, so a sender must not take it for a delivered request.
TEST(CurlHttpClientAnswers, AnAnswerWithoutAStatusCodeIsANetworkError) {
    for (const std::string answer :
         {"HTTP/200 OK\r\n\r\n", "HTTP/21 4044 Not Found\r\nContent-Length: 0\r\n\r\n"}) {
        SCOPED_TRACE(answer);
        RawAnswerPort port(answer);
        CurlHttpClient client;
        auto request = client.CreateRequest(port.Url(), "GET");
        request->Send();
        ASSERT_TRUE(PollUntilDone(client, *request));
        // The flag has to be derived from the missing code, since libcurl itself reports no
        // failure here.
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_FALSE(request->IsHttpError());
        EXPECT_EQ(request->ResponseCode(), 0);
        EXPECT_FALSE(request->Error().empty());
    }
}

// --- TLS: certificates and host names are verified ---

struct TlsFiles {
    // Named after the process and the address, so test processes running side by side don't
    // overwrite each other's files. The test that asks for the files removes the folder.
    std::filesystem::path Folder;
    std::filesystem::path Cert;
    std::filesystem::path Key;
};

// A self-signed certificate for `ipSan` (an IP address subject alternative name).
TlsFiles MakeSelfSigned(const std::string& ipSan) {
    TlsFiles files;
    files.Folder = std::filesystem::temp_directory_path() /
                   ("qv-http-tls-" + std::to_string(::getpid()) + "-" + ipSan);
    std::filesystem::create_directories(files.Folder);
    files.Cert = files.Folder / "cert.pem";
    files.Key = files.Folder / "key.pem";

    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago to an hour ahead, in seconds relative to now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("quorvane-test"), -1, -1, 0);
    // Issuer and subject are the same, so the certificate can act as its own authority when a
    // client is given it as CA file.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::string san = "IP:" + ipSan;
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
    X509_add_ext(cert, ext, -1);
    // X509_add_ext() stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
    // Signing comes last because the signature covers all the fields set above; a later change
    // would make it invalid.
    X509_sign(cert, key, EVP_sha256());

    FILE* out = std::fopen(files.Cert.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(files.Key.c_str(), "w");
    // No cipher is passed, so the key is written unencrypted and the server can load it without a
    // password.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
    return files;
}

// An HTTPS server on a free loopback port that runs on its own thread from construction to
// destruction. The certificate and key files must exist before it is built.
class TlsServer {
public:
    explicit TlsServer(const TlsFiles& files) : _server(files.Cert.c_str(), files.Key.c_str()) {
        _server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("tls ok", "text/plain");
        });
        // Binding happens here, before the thread starts, so the port is known by the time Url()
        // is called.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Waiting for the loop to run means that clients find a server that answers, and that the
        // destructor's stop() can't come before the loop it has to end.
        while (!_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~TlsServer() {
        // stop() makes the listening call return; without it the join would wait forever.
        _server.stop();
        _thread.join();
    }
    std::string Url(const std::string& host) const {
        return "https://" + host + ":" + std::to_string(_port) + "/hello";
    }

private:
    httplib::SSLServer _server;
    std::thread _thread;
    int _port = 0;
};

TEST(CurlHttpClientTls, UntrustedCertificateOrWrongHostIsRefused) {
    const TlsFiles files = MakeSelfSigned("127.0.0.1");
    TlsServer server(files);

    struct Case {
        const char* Name;
        std::string CaFile;
        std::string Host;
        bool Succeeds;
    };
    // All the cases reach the same server. In the last one the certificate is trusted, but it
    // names only the IP address, so "localhost" fails on the host check alone.
    const Case cases[] = {
        {"untrusted certificate", "", "127.0.0.1", false},
        {"trusted, host matches", files.Cert.string(), "127.0.0.1", true},
        {"trusted, host does not match", files.Cert.string(), "localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The CA file is an option of the client's construction, so each case needs its own
        // client.
        CurlHttpClient client(CurlHttpClient::Options{.CaFile = c.CaFile});
        auto request = client.CreateRequest(server.Url(c.Host), "GET");
        request->Send();
        ASSERT_TRUE(PollUntilDone(client, *request));
        // A failed handshake is a network error, as no HTTP answer was ever read, and the body
        // stays empty.
        EXPECT_EQ(request->IsNetworkError(), !c.Succeeds) << request->Error();
        EXPECT_EQ(request->ResponseBody(), c.Succeeds ? "tls ok" : "");
    }
    std::filesystem::remove_all(files.Folder);
}

}  // namespace
