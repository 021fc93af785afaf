/*
 * Runs the fetch-based HTTP client against a live peer server, whose address comes from --peer,
 * and compares what the caller sees with what the server saw. A typical test creates a request,
 * fills it in, sends it, and polls the client until the request is done before reading its flags,
 * code, body and error text. The peer's bookkeeping routes tell which requests arrived and which
 * are still held open. Such questions mostly go through a separate client, so that the counters of
 * the client under test stay untouched. The address rule is tested without the peer.
 */
#include "platform/web/FetchHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "WebTestSupport.h"

namespace {

using engine::FetchHttpClient;
using engine::IHttpRequest;
using Headers = std::vector<std::pair<std::string, std::string>>;

// The peer reads header bytes as latin1 (one character per byte); this gives the bytes back.
std::string Latin1Bytes(const std::string& utf8) {
    // Expects characters below U+0100, which take one or two bytes in UTF-8. A sent byte A9 comes
    // back as the pair C2 A9: (0xC2 & 0x03) << 6 is 0x80, 0xA9 & 0x3f is 0x29, and together they
    // give A9 again.
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The second condition copies a lone last byte as it is, so the branch below does not read
        // past the end.
        if (c < 0x80 || i + 1 == utf8.size()) {
            bytes += static_cast<char>(c);
        } else {
            bytes += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3f));
        }
    }
    return bytes;
}

// The casts to unsigned char matter because char may be signed: a byte such as 0xE9 would
// otherwise give a negative index. Here it gives "e9".
std::string Hex(const std::string& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const char b : bytes) {
        hex += Digits[static_cast<unsigned char>(b) >> 4];
        hex += Digits[static_cast<unsigned char>(b) & 0x0f];
    }
    return hex;
}

// Gives each test a fresh client, so its counters start from zero, while the peer and its records
// are shared by the tests.
class FetchHttpClientTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an empty
    // address.
    void SetUp() override { ASSERT_FALSE(webtest::PeerUrl().empty()) << "run with --peer=URL"; }

    static std::string Url(const std::string& path) { return webtest::PeerUrl() + path; }
    static std::string CredentialsUrl() {
        return "http://user:secret@" + webtest::PeerUrl().substr(7) + "/echo/x?k=q";
    }

    // Polls the given client during the wait, so `on` should be the one that made the request. The
    // result is false if the time runs out first.
    bool PollUntilDone(FetchHttpClient& on, const IHttpRequest& request, double seconds = 10.0) {
        return webtest::PumpUntil([&] { return request.IsDone(); }, seconds, [&] { on.Poll(); });
    }

    // A GET of one of the peer's bookkeeping routes, on a client of its own.
    nlohmann::json AskPeer(const std::string& path) {
        // A separate client keeps these questions out of the fixture client's counts. The abort
        // test depends on it: it asks the peer several times and still expects no completed
        // requests.
        FetchHttpClient other;
        auto request = other.CreateRequest(Url(path), "GET");
        request->Send();
        EXPECT_TRUE(PollUntilDone(other, *request));
        return nlohmann::json::parse(request->ResponseBody());
    }

    // Counts over the peer's whole record, which can hold requests from earlier in the run. A test
    // that reuses a path should compare with a count taken beforehand.
    int Received(const std::string& method, const std::string& path) {
        int count = 0;
        for (const auto& entry : AskPeer("/received"))
            count += entry["method"] == method && entry["path"] == path;
        return count;
    }

    // Tells whether the peer still holds a request on this path without an answer, which shows
    // from the server's side whether a fetch was really stopped.
    bool IsOpen(const std::string& silentPath) {
        for (const auto& open : AskPeer("/open")) {
            if (open == silentPath)
                return true;
        }
        return false;
    }

    FetchHttpClient client;
};

TEST_F(FetchHttpClientTest, AnswersSetTheFlagsCodeBodyAndStatusLine) {
    struct Case {
        int Status;
        std::string Body;
        bool HttpError;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {200, "status 200", false, ""},
        {201, "status 201", false, ""},
        {204, "", false, ""},
        {400, "status 400", true, "HTTP/1.1 400 Bad Request"},
        {404, "status 404", true, "HTTP/1.1 404 Not Found"},
        {500, "status 500", true, "HTTP/1.1 500 Internal Server Error"},
        {503, "status 503", true, "HTTP/1.1 503 Service Unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        auto request = client.CreateRequest(Url("/status/" + std::to_string(c.Status)), "POST");
        request->SetBody("x");
        request->Send();
        ASSERT_TRUE(PollUntilDone(client, *request));
        // An error status is still an answer: 4xx and 5xx set the HTTP error flag and keep their
        // body, but are not network errors.
        EXPECT_FALSE(request->IsNetworkError()) << request->Error();
        EXPECT_EQ(request->IsHttpError(), c.HttpError);
        EXPECT_EQ(request->ResponseCode(), c.Status);
        EXPECT_EQ(request->ResponseBody(), c.Body);
        EXPECT_EQ(request->Error(), c.Error);
    }
}

TEST_F(FetchHttpClientTest, StatusLineTakesTheServersReasonElseTheStandardOne) {
    struct Case {
        const char* Path;
        const char* Error;
    };
    const Case cases[] = {
        {"/reason/404?text=Gone%20Fishing", "HTTP/1.1 404 Gone Fishing"},
        {"/reason/404?text=", "HTTP/1.1 404 Not Found"},  // as HTTP/2 answers come
        {"/reason/429?text=", "HTTP/1.1 429 Too Many Requests"},
        {"/reason/418?text=", "HTTP/1.1 418"},
        {"/reason/200?text=", ""},
    };
    // The server's own reason wins, as in "Gone Fishing". With an empty one the standard phrase
    // for the code is used, and 418 ends up as the bare number with no trailing space. A success
    // has no error text whatever its reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        auto request = client.CreateRequest(Url(c.Path), "GET");
        request->Send();
        ASSERT_TRUE(PollUntilDone(client, *request));
        EXPECT_FALSE(request->IsNetworkError()) << request->Error();
        EXPECT_EQ(request->Error(), c.Error);
        EXPECT_EQ(request->ResponseBody(), "reason");
    }
}

TEST_F(FetchHttpClientTest, SendsBodyBytesAndHeadersInTheOrderSet) {
    std::string body = "{\"v\":\"caf\xC3\xA9 \\\"q\\\"\"}\n";
    // Adds all 256 byte values, so that a body cut at a NUL or passed through a text conversion
    // would no longer match bodyHex.
    for (int b = 0; b < 256; ++b)
        body += static_cast<char>(b);
    auto request = client.CreateRequest(Url("/echo/ev"), "PUT");
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetRequestHeader("X-Zeta", "1");
    request->SetRequestHeader("X-Alpha", "caf\xC3\xA9");
    request->SetRequestHeader("X-Empty", "");
    request->SetRequestHeader("x-zeta", "3");  // replaces in place, keeps its position
    request->SetBody(body);
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request));
    ASSERT_EQ(request->ResponseCode(), 200) << request->Error();

    const auto echo = nlohmann::json::parse(request->ResponseBody());
    EXPECT_EQ(echo["method"], "PUT");
    EXPECT_EQ(echo["path"], "/echo/ev");
    EXPECT_EQ(echo["bodyHex"], Hex(body));
    // Chromium puts Content-Type among the headers it adds itself; the others keep our order.
    Headers ours;
    std::string contentType;
    for (const auto& header : echo["headers"]) {
        // Lowered before comparing, so the test does not depend on the letter case in which the
        // header names reach the peer.
        std::string name = header[0];
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.starts_with("x-"))
            ours.emplace_back(name, Latin1Bytes(header[1]));
        if (name == "content-type")
            contentType = header[1];
    }
    // X-Zeta was set first and later overwritten under another spelling, so it appears once, in
    // first place, with the value 3. The empty header must be sent and not dropped.
    const Headers expected = {{"x-zeta", "3"}, {"x-alpha", "caf\xC3\xA9"}, {"x-empty", ""}};
    EXPECT_EQ(ours, expected) << echo["headers"].dump();
    EXPECT_EQ(contentType, "application/json");
}

TEST_F(FetchHttpClientTest, EmptyPostCarriesNoContentTypeOfItsOwn) {
    auto request = client.CreateRequest(Url("/echo/ping"), "POST");
    request->SetRequestHeader("X-Installation-Id", "abc");
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request));
    const auto echo = nlohmann::json::parse(request->ResponseBody());
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], "");
    // A starting value other than "0" tells a missing header from one that says zero.
    std::string contentLength = "absent";
    for (const auto& header : echo["headers"]) {
        const std::string name = header[0];
        EXPECT_NE(name, "Content-Type");
        EXPECT_NE(name, "content-type");
        if (name == "Content-Length" || name == "content-length")
            contentLength = header[1];
    }
    EXPECT_EQ(contentLength, "0");
}

TEST_F(FetchHttpClientTest, BinaryAnswerArrivesByteForByte) {
    auto request = client.CreateRequest(Url("/binary"), "GET");
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request));
    std::string expected;
    // Builds the values 0 to 255 twice over, so the answer contains NULs and bytes that are not
    // valid UTF-8.
    for (int i = 0; i < 512; ++i)
        expected += static_cast<char>(i & 0xff);
    EXPECT_EQ(request->ResponseBody(), expected);
    EXPECT_EQ(request->Error(), "");
}

// As on the desktop, a redirect is not followed: its target hears nothing, and since a page cannot
// read the redirect's answer it ends as a network error, which keeps an event on disk for the next
// send.
TEST_F(FetchHttpClientTest, ARedirectIsNotFollowedAndItsTargetHearsNothing) {
    auto request = client.CreateRequest(Url("/redirect"), "POST");
    request->SetBody("{}");
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_EQ(request->ResponseCode(), 0);
    EXPECT_EQ(request->ResponseBody(), "");
    EXPECT_NE(request->Error().find("not followed"), std::string::npos) << request->Error();

    // Asks the peer through the same client, which also shows that the client still works after
    // the failed redirect.
    auto received = client.CreateRequest(Url("/received"), "GET");
    received->Send();
    ASSERT_TRUE(PollUntilDone(client, *received));
    ASSERT_EQ(received->ResponseCode(), 200) << received->Error();
    bool redirect = false;
    for (const auto& seen : nlohmann::json::parse(received->ResponseBody())) {
        EXPECT_NE(seen["path"], "/echo/redirected");
        redirect = redirect || seen["path"] == "/redirect";
    }
    // Seeing the first request in the record proves that the peer was writing it, so the absence
    // of the target means something.
    EXPECT_TRUE(redirect);
}

TEST_F(FetchHttpClientTest, AHeaderTheBrowserRefusesIsLeftOutAndTheRequestStillGoes) {
    auto request = client.CreateRequest(Url("/echo/forbidden"), "POST");
    // Cookie is a header name that fetch does not let a page set. It must neither reach the peer
    // nor make the request fail, and the allowed header beside it must still arrive.
    request->SetRequestHeader("Cookie", "session=1");
    request->SetRequestHeader("X-Kept", "yes");
    request->Send();
    ASSERT_TRUE(PollUntilDone(client, *request));
    ASSERT_EQ(request->ResponseCode(), 200) << request->Error();
    const auto echo = nlohmann::json::parse(request->ResponseBody());
    std::string kept;
    for (const auto& header : echo["headers"]) {
        const std::string name = header[0];
        EXPECT_NE(name, "Cookie");
        EXPECT_NE(name, "cookie");
        if (name == "X-Kept" || name == "x-kept")
            kept = header[1];
    }
    EXPECT_EQ(kept, "yes");
}

TEST(FetchHttpAddressRule, HttpsEverywhereAndPlainHttpOnlyToLoopback) {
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
        // A reason is given exactly when the address is refused; for an allowed one the text stays
        // empty.
        EXPECT_EQ(why.empty(), c.Allowed) << why;
    }
    std::string why;
    // The length of 20 is given because the text contains a NUL: 18 characters up to the slash,
    // then the NUL and the x. Without it the string would end at the slash and be an allowed
    // address.
    EXPECT_FALSE(engine::IsAllowedHttpAddress(std::string("https://a.example/\0x", 20), &why));
    EXPECT_NE(why.find("NUL"), std::string::npos);
}

TEST_F(FetchHttpClientTest, RefusedAddressFailsAtOnceAndNothingGoesOut) {
    // localhost.<anything> is not loopback to the rule, whatever a resolver would make of it.
    const std::string port = webtest::PeerUrl().substr(webtest::PeerUrl().rfind(':'));
    // Uses the peer's own port, colon included, so that a request sent by mistake could reach the
    // peer and show up in its record.
    auto request = client.CreateRequest("http://user:pw@0.0.0.0" + port + "/echo/leak?k=q", "POST");
    request->SetRequestHeader("X-App-Key", "secret-key");
    request->Send();
    // Checked without a Poll in between: the refusal is complete when Send returns, and nothing
    // was put in flight.
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_EQ(client.InFlightCount(), 0u);
    EXPECT_NE(request->Error().find("https://"), std::string::npos) << request->Error();
    for (const char* hidden : {"secret-key", "pw", "k=q"})
        EXPECT_EQ(request->Error().find(hidden), std::string::npos) << request->Error();
    // Leaves time for a stray request to arrive before the peer is asked; asking at once could
    // miss it.
    webtest::Pause(100);
    client.Poll();
    EXPECT_EQ(Received("POST", "/echo/leak"), 0);
}

TEST_F(FetchHttpClientTest, CountsTheRequestsMadeAndThoseThatCameBack) {
    auto first = client.CreateRequest(Url("/echo/a"), "GET");
    auto second = client.CreateRequest(Url("/echo/a"), "GET");
    // Creating a request is enough to be counted here, while the in-flight count below rises only
    // with Send.
    EXPECT_EQ(client.RequestsCreated(), 2u);
    first->Send();
    EXPECT_EQ(client.InFlightCount(), 1u);
    ASSERT_TRUE(PollUntilDone(client, *first));
    EXPECT_EQ(client.RequestsCompleted(), 1u);
    second->Send();
    ASSERT_TRUE(PollUntilDone(client, *second));
    EXPECT_EQ(client.RequestsCompleted(), 2u);
    EXPECT_EQ(client.InFlightCount(), 0u);
}

TEST_F(FetchHttpClientTest, FailuresBelowHttpAreNetworkErrorsWithAReason) {
    struct Case {
        const char* Name;
        std::string Url;
        const char* Method;
        const char* InError;
    };
    const Case cases[] = {
        {"connection closed without an answer", Url("/hangup"), "GET", "Could not reach"},
        {"a method the browser refuses", Url("/echo/trace"), "TRACE", "Could not reach"},
        {"a body on a GET", Url("/echo/get"), "GET", "Could not reach"},
        {"not a token", Url("/echo/bad"), "GE T", "Invalid HTTP method"},
        {"credentials in the address", CredentialsUrl(), "GET", "Could not reach"},
    };
    // Fetch itself rejects TRACE, a GET with a body and an address with credentials, so these end
    // with the same kind of error as a server that hangs up. The malformed method "GE T" gets a
    // message of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto request = client.CreateRequest(c.Url, c.Method);
        // The body belongs to this one case; on the others it would add a second cause of failure.
        if (std::string(c.Name) == "a body on a GET")
            request->SetBody("body");
        request->Send();
        ASSERT_TRUE(PollUntilDone(client, *request));
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_FALSE(request->IsHttpError());
        EXPECT_FALSE(request->IsTimedOut());
        EXPECT_EQ(request->ResponseCode(), 0);
        EXPECT_NE(request->Error().find(c.InError), std::string::npos) << request->Error();
        // The text may be logged: it names the origin, never credentials, path or query.
        for (const char* hidden : {"secret", "k=q"})
            EXPECT_EQ(request->Error().find(hidden), std::string::npos) << request->Error();
    }
    EXPECT_EQ(client.InFlightCount(), 0u);
}

TEST_F(FetchHttpClientTest, SilentServerEndsInTheTimeOutAndTheFetchIsStopped) {
    struct Case {
        const char* Name;
        double ClientDefault;
        double Own;
    };
    // An own time-out of 0 means that the client's default applies. Both cases therefore end after
    // 0.3 seconds, one by each setting.
    const Case cases[] = {{"the request's own", 60.0, 0.3}, {"the client's default", 0.3, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FetchHttpClient timed(FetchHttpClient::Options{.DefaultTimeout = c.ClientDefault});
        // A path for each case, so that the peer's list of open requests cannot confuse the two.
        const std::string path = std::string("/silent/timeout-") + (c.Own > 0 ? "own" : "default");
        auto request = timed.CreateRequest(Url(path), "GET");
        request->SetTimeout(c.Own);
        const double start = emscripten_get_now();
        request->Send();
        // The limit of 5 seconds is far below the 60 second default, so the first case fails if
        // the request's own time-out is ignored.
        ASSERT_TRUE(PollUntilDone(timed, *request, 5.0));
        // Ten milliseconds under the 300 asked for, which leaves room for timer rounding while
        // still catching a time-out that fires early.
        EXPECT_GE(emscripten_get_now() - start, 290.0);
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_TRUE(request->IsTimedOut());
        EXPECT_EQ(request->ResponseCode(), 0);
        EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
        // The peer notices the closed connection a little later, hence a wait and not a single
        // look.
        EXPECT_TRUE(webtest::PumpUntil([&] { return !IsOpen(path); }, 5.0));
    }
}

TEST_F(FetchHttpClientTest, AbortOrDisposeEndsARequestInFlightAndItsFetch) {
    for (const bool dispose : {false, true}) {
        SCOPED_TRACE(dispose ? "Dispose" : "Abort");
        const std::string path = dispose ? "/silent/dispose" : "/silent/abort";
        auto request = client.CreateRequest(Url(path), "GET");
        request->Send();
        // The request must have reached the peer before it is stopped; otherwise the later check
        // that it is no longer open would pass without proving anything.
        ASSERT_TRUE(webtest::PumpUntil([&] { return IsOpen(path); }, 5.0));
        if (dispose)
            request->Dispose();
        else
            request->Abort();
        // Abort and Dispose finish the request on the spot, with no Poll needed.
        EXPECT_TRUE(request->IsDone());
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_FALSE(request->IsTimedOut());
        EXPECT_EQ(request->Error(), "Request aborted");
        EXPECT_EQ(client.InFlightCount(), 0u);
        EXPECT_TRUE(webtest::PumpUntil([&] { return !IsOpen(path); }, 5.0));
        request->Abort();  // no effect once done
        client.Poll();
        EXPECT_EQ(request->Error(), "Request aborted");
    }
    // Aborted requests leave the in-flight count but are not counted as completed.
    EXPECT_EQ(client.RequestsCompleted(), 0u);
}

TEST_F(FetchHttpClientTest, RequestDroppedByItsOwnerStillGoesOut) {
    const int before = Received("POST", "/echo/kept");
    // Watches the request without owning it, so the test can see whether something else keeps it
    // alive.
    std::weak_ptr<IHttpRequest> watch;
    {
        auto request = client.CreateRequest(Url("/echo/kept"), "POST");
        request->SetBody("kept");
        request->Send();
        watch = request;
    }
    // The test's own pointer is gone by now, so it is the client that holds the request while it
    // is in flight.
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(webtest::PumpUntil([&] { return client.InFlightCount() == 0; }, 10.0,
                                   [&] { client.Poll(); }));
    // Once the request has ended the client must let go of it, or finished requests would pile up.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Received("POST", "/echo/kept"), before + 1);
}

// Uses no fixture, because the client has to be destroyed in the middle of the test while requests
// made from it live on.
TEST(FetchHttpClientLifetime, RequestsOutliveTheirClientAndItsFetchesStop) {
    ASSERT_FALSE(webtest::PeerUrl().empty());
    std::shared_ptr<IHttpRequest> inFlight;
    std::shared_ptr<IHttpRequest> unsent;
    const std::string path = "/silent/shutdown";
    // Asks the peer through a short-lived client, so it still works after the client under test is
    // gone.
    auto open = [&] {
        FetchHttpClient asker;
        auto request = asker.CreateRequest(webtest::PeerUrl() + "/open", "GET");
        request->Send();
        webtest::PumpUntil([&] { return request->IsDone(); }, 5.0, [&] { asker.Poll(); });
        for (const auto& entry : nlohmann::json::parse(request->ResponseBody())) {
            if (entry == path)
                return true;
        }
        return false;
    };
    {
        FetchHttpClient client;
        inFlight = client.CreateRequest(webtest::PeerUrl() + path, "GET");
        unsent = client.CreateRequest(webtest::PeerUrl() + path, "GET");
        inFlight->Send();
        ASSERT_TRUE(webtest::PumpUntil(open, 5.0));
    }
    // Destroying the client ends the request at once and with a fixed text, so a holder never
    // waits on a request that nobody polls.
    EXPECT_TRUE(inFlight->IsDone());
    EXPECT_TRUE(inFlight->IsNetworkError());
    EXPECT_EQ(inFlight->Error(), "HTTP client shut down");
    EXPECT_TRUE(webtest::PumpUntil([&] { return !open(); }, 5.0));
    // Sending after the client is gone does not throw; the request ends at once with the same
    // error as the one that was in flight.
    unsent->Send();
    EXPECT_TRUE(unsent->IsDone());
    EXPECT_EQ(unsent->Error(), "HTTP client shut down");
}

TEST_F(FetchHttpClientTest, MisuseIsRefused) {
    auto request = client.CreateRequest(Url("/status/404"), "POST");
    EXPECT_THROW(request->SetRequestHeader("Bad Name", "v"), std::invalid_argument);
    // A line break in a value would let it start a second header line, so the whole value is
    // refused.
    EXPECT_THROW(request->SetRequestHeader("X-Key", "a\r\nX-Injected: 1"), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("X-Key", std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_THROW(request->SetRequestHeader("", "v"), std::invalid_argument);
    EXPECT_THROW(request->SetTimeout(-1.0), std::out_of_range);
    // The refused headers must leave nothing behind, not even in part.
    EXPECT_TRUE(request->RequestHeaders().empty());
    request->Send();
    // Send fixes the request: a second Send and any later change throw, even though the answer has
    // not come yet.
    EXPECT_THROW(request->Send(), std::runtime_error);
    EXPECT_THROW(request->SetRequestHeader("X-Late", "1"), std::runtime_error);
    EXPECT_THROW(request->SetBody("late"), std::runtime_error);
    EXPECT_THROW(request->SetTimeout(1.0), std::runtime_error);
    ASSERT_TRUE(PollUntilDone(client, *request));
    // Disposing of a finished request leaves its result alone; it does not turn into "Request
    // aborted".
    request->Dispose();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_EQ(request->Error(), "HTTP/1.1 404 Not Found");

    auto disposed = client.CreateRequest(Url("/echo/x"), "GET");
    // Disposed of before it was sent, the request can no longer be used, and Send reports that by
    // throwing and not through the error text.
    disposed->Dispose();
    EXPECT_THROW(disposed->Send(), std::runtime_error);
}

}  // namespace
