/*
 * Checks how DesktopServices turns options and a settings file into a running world. Each test
 * writes the settings file first, then constructs the services, and reads the outcome back through
 * the world's Platform, the thrown error or the captured log. The shutdown tests put a slow
 * loopback server behind a request to see in which order the last frames, the quit hooks and the
 * time limit take effect. The last test stands apart and checks ConsoleLog against a temporary
 * stream.
 */
#include "app/DesktopServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kits/eventkit/sessions/Session.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/DesktopNetworkReachability.h"
#include "platform/device/IDeviceBridge.h"
#include "platform/device/IRegionNames.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/physics/Physics.h"
#include "platform/render/FixedScreen.h"
#include "platform/tween/Tweens.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "template/GameCoordinatorConstants.h"

namespace {

using engine::DesktopServices;
using engine::DesktopServicesOptions;
using namespace std::chrono_literals;

// Googletest builds a new fixture for each test, so the folder and the log start empty. The
// services are locals of the test bodies and are destroyed before the log they are given a pointer
// to.
class DesktopServicesTest : public ::testing::Test {
protected:
    // Every call writes the same settings.json, so a second call in one test replaces what earlier
    // options point to; construct the services before calling it again. The temporary stream
    // closes at the end of its statement, so the file is complete when the options are returned.
    DesktopServicesOptions Options(const std::string& settingsJson = "{}") {
        std::ofstream(tmp / "settings.json") << settingsJson;
        DesktopServicesOptions o;
        // Only named here, not created: the tests check when the services make this folder
        // themselves.
        o.DataDir = tmp / "data";
        o.SettingsFile = tmp / "settings.json";
        o.Seed = 42;
        o.Log = &log;
        return o;
    }

    testsupport::TempDir tmp;
    engine::CapturingLog log;
};

TEST_F(DesktopServicesTest, FillsEveryServiceAndStage) {
    DesktopServices app(Options());
    const engine::Platform& p = app.GetWorld().GetPlatform();
    // The pointers are held as const void* so that unrelated interfaces fit in one list, with a
    // name to show on failure. A service added to Platform needs its own row here.
    const std::vector<std::pair<const char*, const void*>> services = {
        {"Log", p.Log},
        {"Application", p.Application},
        {"Preferences", p.Preferences},
        {"Reachability", p.Reachability},
        {"Http", p.Http},
        {"DeviceBridge", p.DeviceBridge},
        {"RegionNames", p.RegionNames},
        {"AdvertisingId", p.AdvertisingId},
        {"Haptics", p.Haptics},
        {"Attribution", p.Attribution},
        {"Analytics", p.Analytics},
        {"Social", p.Social},
        {"DebugPanel", p.DebugPanel},
        {"Screen", p.Screen},
        {"PointerOverUi", p.PointerOverUi},
        {"Rng", p.Rng},
        {"Settings", p.Settings},
    };
    for (const auto& [name, service] : services)
        EXPECT_NE(service, nullptr) << name;

    auto& world = app.GetWorld();
    // Addresses are compared, so a second Physics or Tweens attached to the world would fail even
    // if it behaved the same.
    EXPECT_EQ(engine::Physics::Find(world), &app.GetPhysics());
    EXPECT_EQ(&engine::Tweens::Of(world), &app.GetTweens());
    EXPECT_EQ(p.Screen->Width(), 1080);
    EXPECT_EQ(p.Screen->Height(), 1920);
    EXPECT_EQ(p.Application->PersistentDataPath(), (tmp / "data").string());
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "data"));
    // The desktop runs as a development host by default.
    EXPECT_TRUE(p.Application->IsEditor());
    EXPECT_TRUE(p.Application->IsDevelopmentBuild());
    EXPECT_EQ(p.DeviceBridge->Target(), engine::BuildTarget::Android);
    EXPECT_TRUE(p.Reachability->IsReachable());
    EXPECT_EQ(p.RegionNames->EnglishName("fr").value_or(""), "France");
    // Keys never reach the log.
    EXPECT_FALSE(log.Contains(app.Settings().AppKeyAndroid));
}

TEST_F(DesktopServicesTest, SettingsAndCommandLineShapeTheProfile) {
    auto o = Options(R"({"runtime": "ios", "country": "JP", "sdkInt": 33})");
    o.Offline = true;
    DesktopServices app(o);
    const engine::Platform& p = app.GetWorld().GetPlatform();
    EXPECT_FALSE(p.Application->IsEditor());
    EXPECT_FALSE(p.Application->IsDevelopmentBuild());
    EXPECT_EQ(p.Application->GetRuntimePlatform(), engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(p.DeviceBridge->Target(), engine::BuildTarget::Ios);
    // The value is sdkInt from the settings, read under its Android name although the runtime here
    // is ios.
    EXPECT_EQ(p.DeviceBridge->GetStaticInt("android.os.Build$VERSION", "SDK_INT"), 33);
    EXPECT_FALSE(p.Reachability->IsReachable());

    // A phone runtime fixes the build target, so asking for the other one on the command line is
    // an error.
    auto phone = Options(R"({"runtime": "android"})");
    phone.Target = "ios";
    EXPECT_THROW(DesktopServices{phone}, engine::SettingsError);

    // The editor runtime leaves the target free. This call also puts "{}" back in the settings
    // file; with the android runtime still there, the ios target would throw again.
    auto editor = Options();
    editor.Target = "ios";
    EXPECT_EQ(DesktopServices(editor).GetPlatform().DeviceBridge->Target(),
              engine::BuildTarget::Ios);
}

TEST_F(DesktopServicesTest, TheTemplateAndTheEventKitReadTheSettingsFileThroughThePlatform) {
    // Every value differs from the others, so two keys read in each other's place would show. The
    // key eventsUrlDevCn is left out on purpose, to see its fallback.
    DesktopServices app(Options(R"({
        "attributionDevKey": "attr-key", "xAppId": "app-id",
        "appKeyAndroid": "android-ww", "appKeyAndroidCn": "android-cn",
        "appKeyIos": "ios-ww", "appKeyIosCn": "ios-cn",
        "eventsUrlProd": "https://prod.example/ev", "eventsUrlProdCn": "https://prod-cn.example/ev",
        "eventsUrlDev": "https://dev.example/ev",
        "sessionUrlProd": "https://prod.example/ping", "sessionUrlDev": "https://dev.example/ping",
        "sdkClientWord": "word" })"));
    const engine::SettingValues* settings = app.GetWorld().GetPlatform().Settings;
    const auto c = KOZ::PrototypeTemplate::GameCoordinatorConstants::From(settings);
    const std::vector<std::pair<std::string, std::string>> coordinator = {
        {c.AttributionDevKey, "attr-key"},
        {c.XAppID, "app-id"},
        {c.AppKeyAndroidWw, "android-ww"},
        {c.AppKeyAndroidCn, "android-cn"},
        {c.AppKeyIosWw, "ios-ww"},
        {c.AppKeyIosCn, "ios-cn"},
        {c.EventsUrlProdWw, "https://prod.example/ev"},
        {c.EventsUrlProdCn, "https://prod-cn.example/ev"},
        {c.EventsUrlDevWw, "https://dev.example/ev"},
        {c.EventsUrlDevCn, "https://dev.example/ev"},  // follows the worldwide value
        {c.SessionUrlProd, "https://prod.example/ping"},
        {c.SessionUrlDev, "https://dev.example/ping"},
    };
    for (const auto& [read, expected] : coordinator)
        EXPECT_EQ(read, expected);
    const auto session = KOZ::PrototypeTemplate::SessionSettings::From(settings);
    EXPECT_EQ(session.SessionUrlProd, "https://prod.example/ping");
    EXPECT_EQ(session.SessionUrlDev, "https://dev.example/ping");
    EXPECT_EQ(session.XAppId, "app-id");
    EXPECT_EQ(session.SdkClientWord, "word");
    // Checked last, after the services and both readers have handled the keys.
    EXPECT_FALSE(log.Contains("attr-key") || log.Contains("android-ww") || log.Contains("ios-cn"));
}

TEST_F(DesktopServicesTest, OneSeedGivesOneSequence) {
    std::vector<std::uint32_t> first, second;
    {
        // The scope ends the first services before the second are built on the same data folder.
        // The second run finds that folder already there and must still draw the same numbers.
        DesktopServices app(Options());
        for (int i = 0; i < 4; ++i)
            first.push_back(app.GetWorld().GetPlatform().Rng->NextUInt());
        EXPECT_EQ(app.Seed(), 42u);
    }
    {
        DesktopServices app(Options());
        for (int i = 0; i < 4; ++i)
            second.push_back(app.GetWorld().GetPlatform().Rng->NextUInt());
    }
    EXPECT_EQ(first, second);
}

TEST_F(DesktopServicesTest, BadSettingsStopBeforeTheDataFolderIsMade) {
    auto o = Options(R"({"eventsUrlProd": "http://example.com/ev"})");
    try {
        DesktopServices app(o);
        ADD_FAILURE() << "accepted a plain http address off loopback";
    } catch (const engine::SettingsError& e) {
        // The message has to name the file, so that the user knows which one to correct.
        EXPECT_NE(std::string(e.what()).find("settings.json"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "data"));
}

// A routine that waits on a request, as the event sender's post does.
class Waiter final : public engine::Component {
public:
    // Must be set before Wait is started, since the routine's condition uses it without a null
    // check.
    std::shared_ptr<engine::IHttpRequest> Request;
    bool SawAnswer = false;

    engine::Routine Wait() {
        co_await engine::WaitUntil{[this] { return Request->IsDone(); }};
        // Set only when the routine is resumed after the answer arrives, so it proves that frames
        // went on running and not merely that the transfer ended.
        SawAnswer = Request->ResponseCode() == 200;
    }
};

TEST_F(DesktopServicesTest, ShutdownLetsRequestsFinishBeforeTheQuitHooks) {
    testsupport::LoopbackServer server;
    // The 300 ms delay keeps the request in flight when Shutdown begins, so there is something to
    // wait for.
    server.Respond("/ev", {200, "ok", 300ms});
    DesktopServices app(Options());
    auto& world = app.GetWorld();
    auto& waiter = world.GetScene().CreateGameObject("waiter").AddComponent<Waiter>();
    waiter.Request = app.Http().CreateRequest(server.Url("/ev"), "POST");
    waiter.Request->Send();
    waiter.StartRoutine(waiter.Wait());
    bool answerSeenAtQuit = false;
    int hookRuns = 0;
    // The hook notes what the waiter had seen at that moment; reading SawAnswer after Shutdown
    // could not tell whether the answer came before the hooks.
    app.App().AddQuitHook([&] {
        ++hookRuns;
        answerSeenAtQuit = waiter.SawAnswer;
    });
    const float gameTime = world.GetTime().time();

    const auto report = app.Shutdown();
    EXPECT_EQ(report.RequestsLeftInFlight, 0u);
    EXPECT_GT(report.FramesRun, 0);
    EXPECT_TRUE(answerSeenAtQuit);
    EXPECT_EQ(hookRuns, 1);
    // Frames ran during the wait, yet game time must stand still, so nothing timed by it advances
    // while the game is closing.
    EXPECT_FLOAT_EQ(world.GetTime().time(), gameTime) << "game time moved during shutdown";
    EXPECT_TRUE(std::filesystem::exists(tmp / "data" / DesktopServices::PreferencesFileName));

    // A second Shutdown must not run the hooks again.
    app.Shutdown();
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(DesktopServicesTest, ShutdownGivesUpOnASilentServer) {
    testsupport::LoopbackServer server;
    server.Respond("/ev", {200, "late", 5s});
    DesktopServices app(Options());
    auto request = app.Http().CreateRequest(server.Url("/ev"), "POST");
    request->Send();
    bool quitHookRan = false;
    app.App().AddQuitHook([&] { quitHookRan = true; });

    // With a limit of 0.2 s the answer due after 5 s cannot arrive. Giving up still runs the quit
    // hooks, and the abandoned request is both counted and warned about.
    const auto report = app.Shutdown(0.2);
    EXPECT_EQ(report.RequestsLeftInFlight, 1u);
    EXPECT_TRUE(quitHookRan);
    EXPECT_TRUE(log.Contains("still running at exit", engine::LogType::Warning));
    // The server is declared first and would otherwise be destroyed last, after the request and
    // the services.
    server.Stop();
}

TEST(ConsoleLogTest, QuietKeepsWarningsAndErrors) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    engine::ConsoleLog log(true, out);
    // Quiet drops this line from the output but still counts it, which is why Lines() is 4 while
    // three lines are printed.
    log.Log("plain");
    log.LogWarning("careful");
    log.LogError("broken");
    log.SetQuiet(false);
    log.Log("shown");
    // A stream that was written to must be repositioned before it is read.
    std::rewind(out);
    std::string text(256, '\0');
    // Cuts the 256-byte buffer to what was read, here 37 characters, so no zero bytes spoil the
    // comparison.
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    EXPECT_EQ(text, "warning: careful\nerror: broken\nshown\n");
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_EQ(log.Lines(), 4);
}

}  // namespace
