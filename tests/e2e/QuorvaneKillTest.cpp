// The built quorvane killed with SIGKILL again and again (during start-up, right after the saves
// of its level ends, while its event batches are posted) against a loopback event server, and
// restarted each time. Between kills and at the end: no stored file is damaged, the installation
// identifier never changes, the stored level never goes back, and every event a run accepted
// (each run logs "Game Event stored: <type> <fingerprint>" once the event is on disk) has arrived
// or is still stored, with at most one batch arriving twice per kill.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "QuorvaneProcess.h"
#include "kits/eventkit/Event.h"
#include "kits/eventkit/EventStorage.h"
#include "platform/json/ObjectStream.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using e2e::ReadFile;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using KOZ::Kit::EventKit::Event;
using KOZ::Kit::EventKit::EventStorage;

constexpr const char* StoredMark = "Game Event stored: ";

/// One quorvane process with its standard error in a file.
class Child : public e2e::QuorvaneProcess {
public:
    Child(const std::vector<std::string>& args, const std::filesystem::path& errFile)
        : QuorvaneProcess(args, "/dev/null", errFile) {}
};

/// Polls `ready` every millisecond until it holds, the child ends or `limit` passes.
void WaitFor(Child& child, const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!ready() && !child.Exited() && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

/// The fingerprints a run logged as stored.
std::vector<std::string> Accepted(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(StoredMark, 0) == 0 && line.size() >= 16)
            out.push_back(line.substr(line.size() - 16));
    }
    return out;
}

/// The fingerprints of the events of a posted body, rebuilt field by field.
std::vector<std::string> Arrived(const std::string& body) {
    std::vector<std::string> out;
    const auto parsed = nlohmann::ordered_json::parse(body);
    for (const auto& fields : parsed.at("events")) {
        auto it = fields.begin();
        const std::string type = (it++).value();
        const std::string value = (it++).value();
        Event::Builder builder(type, value);
        for (; it != fields.end(); ++it) {
            if (it->is_string()) {
                builder.Put(it.key(), it->get<std::string>());
            } else if (it->is_boolean()) {
                builder.Put(it.key(), it->get<bool>());
            } else if (it->is_number_integer()) {
                builder.Put(it.key(), it->get<std::int64_t>());
            } else {
                builder.Put(it.key(), KOZ::Kit::EventKit::FieldValue());
            }
        }
        out.push_back(builder.Build().Fingerprint());
    }
    return out;
}

class KillTest : public ::testing::Test {
protected:
    KillTest() {
        server.Respond("/ev", {200, "{}", 20ms});  // every post is in flight for a while
        server.Respond("/ping", {200, "{}"});
        nlohmann::json settings = {{"eventsUrlProd", server.Url("/ev")},
                                   {"eventsUrlDev", server.Url("/ev")},
                                   {"sessionUrlProd", server.Url("/ping")},
                                   {"sessionUrlDev", server.Url("/ping")}};
        std::ofstream(tmp / "settings.json") << settings.dump();
    }

    /// A run's arguments; each run writes its own report, `name`.jsonl.
    std::vector<std::string> Args(const char* seconds, const std::string& name) const {
        return {"--headless", "--autoplay",
                "--seconds",  seconds,
                "--data-dir", Data().string(),
                "--settings", (tmp / "settings.json").string(),
                "--report",   (tmp / (name + ".jsonl")).string()};
    }
    std::filesystem::path Data() const { return tmp / "data"; }

    /// The files as a kill left them: each one whole, the identifier and the level kept.
    void CheckFiles(int run) {
        SCOPED_TRACE("after run " + std::to_string(run));
        if (std::filesystem::exists(Data())) {
            for (const auto& entry : std::filesystem::directory_iterator(Data())) {
                const std::string name = entry.path().filename().string();
                EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name << " was damaged";
            }
        }
        const auto idFile = Data() / "game_event_iid.dat";
        if (std::filesystem::exists(idFile)) {
            std::string id;
            EXPECT_NO_THROW(id = engine::serialization::ObjectStream::ReadString(ReadFile(idFile)));
            if (identifier.empty())
                identifier = id;
            EXPECT_EQ(id, identifier) << "the installation identifier changed";
        }
        const auto store = Data() / "quorvane_game_data.data";
        if (std::filesystem::exists(store)) {
            const auto json = nlohmann::json::parse(ReadFile(store), nullptr, false);
            ASSERT_FALSE(json.is_discarded()) << ReadFile(store);
            const int level = json.value("Level_quorvane_level", 0);
            EXPECT_GE(level, highestLevel) << "the stored level went back";
            highestLevel = std::max(highestLevel, level);
        }
        const auto events = Data() / EventStorage::FileName;
        if (std::filesystem::exists(events)) {
            EXPECT_NO_THROW(EventStorage::Decode(ReadFile(events)));
        }
    }

    testsupport::TempDir tmp;
    testsupport::LoopbackServer server;
    std::string identifier;
    int highestLevel = 0;
};

TEST_F(KillTest, KillsAtAnyMomentLoseNoEventAndDamageNoFile) {
    constexpr int Kills = 36;
    const auto started = Clock::now();
    std::multiset<std::string> accepted;
    int killed = 0;
    for (int run = 0; run < Kills; ++run) {
        const std::string name = "run-" + std::to_string(run);
        const auto err = tmp / (name + ".err");
        const std::size_t postsBefore = server.RequestsTo("/ev").size();
        Child child(Args("600", name), err);
        ASSERT_TRUE(child.Started());
        const int spread = (run * 7) % 12;  // milliseconds past the chosen moment
        switch (run % 3) {
            case 0:  // during start-up
                std::this_thread::sleep_for(std::chrono::milliseconds(spread * 2));
                break;
            case 1:  // while a batch is posted, or just answered
                WaitFor(
                    child, [&] { return server.RequestsTo("/ev").size() > postsBefore; }, 3s);
                std::this_thread::sleep_for(std::chrono::milliseconds(spread * 2));
                break;
            default:  // around the save that follows the end of a level
                WaitFor(
                    child,
                    [&] { return Count(ReadFile(tmp / (name + ".jsonl")), "_window\"") > 0; }, 3s);
                std::this_thread::sleep_for(std::chrono::microseconds(spread * 300));
                break;
        }
        killed += child.Kill() ? 1 : 0;
        for (const auto& fp : Accepted(ReadFile(err)))
            accepted.insert(fp);
        CheckFiles(run);
    }

    // A last run that ends by itself sends what the killed ones left behind.
    const auto err = tmp / "last.err";
    Child last(Args("20", "last"), err);
    ASSERT_TRUE(last.Started());
    EXPECT_EQ(last.Wait(), 0) << ReadFile(err);
    for (const auto& fp : Accepted(ReadFile(err)))
        accepted.insert(fp);
    CheckFiles(Kills);
    for (const auto& entry : std::filesystem::directory_iterator(Data())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path() << " was left by a killed write";
    }

    std::multiset<std::string> arrived;
    int batchesWithRepeats = 0;
    for (const auto& post : server.RequestsTo("/ev")) {
        bool repeat = false;
        for (const auto& fp : Arrived(post.Body)) {
            repeat = repeat || arrived.count(fp) > 0;
            arrived.insert(fp);
        }
        batchesWithRepeats += repeat ? 1 : 0;
    }
    std::multiset<std::string> stored;
    const auto events = Data() / EventStorage::FileName;
    if (std::filesystem::exists(events)) {
        for (const auto& event : EventStorage::Decode(ReadFile(events)))
            stored.insert(event.Fingerprint());
    }
    std::size_t lost = 0;
    for (auto it = accepted.begin(); it != accepted.end(); it = accepted.upper_bound(*it)) {
        const std::size_t want = accepted.count(*it);
        const std::size_t have = arrived.count(*it) + stored.count(*it);
        lost += have < want ? want - have : 0;
    }
    const std::set<std::string> distinct(arrived.begin(), arrived.end());
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf(
        "kills %d, events accepted %zu, arrived %zu (%zu distinct), still stored %zu, "
        "batches with repeats %d, %.1f s\n",
        killed, accepted.size(), arrived.size(), distinct.size(), stored.size(), batchesWithRepeats,
        seconds);

    EXPECT_GE(killed, Kills * 3 / 4) << "most runs must die by the kill, not end by themselves";
    EXPECT_GE(accepted.size(), static_cast<std::size_t>(Kills / 2)) << "the runs made few events";
    EXPECT_EQ(lost, 0u) << "accepted events neither arrived nor stored";
    EXPECT_LE(batchesWithRepeats, killed);
}

// A fast headless run holds game time to the wall clock while a request is out: a healthy server
// that takes 50 ms to answer is not taken for a silent one (15 s of game time pass in about 9 ms
// at full speed) and gets each batch once.
TEST_F(KillTest, AFastRunWaitsForASlowHealthyServer) {
    server.Respond("/ev", {200, "{}", 50ms});
    const auto err = tmp / "run.err";
    Child run(Args("120", "run"), err);
    ASSERT_TRUE(run.Started());
    ASSERT_EQ(run.Wait(), 0) << ReadFile(err);
    const auto posts = server.RequestsTo("/ev");
    ASSERT_FALSE(posts.empty());
    std::multiset<std::string> arrived;
    for (const auto& post : posts) {
        for (const auto& fp : Arrived(post.Body))
            arrived.insert(fp);
    }
    const std::set<std::string> distinct(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived.size(), distinct.size()) << posts.size() << " posts";
    const auto accepted = Accepted(ReadFile(err));
    EXPECT_EQ(std::multiset<std::string>(accepted.begin(), accepted.end()), arrived);
    EXPECT_EQ(ReadFile(err).find("not sent"), std::string::npos) << ReadFile(err);
}

}  // namespace
