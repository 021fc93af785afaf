// A test world with every service the kits and the coordinator use: real HTTP (polled each frame)
// to a loopback server that the deployment settings point at, switchable reachability, a desktop
// device bridge, recording SDKs and a fixed screen.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/SettingValues.h"
#include "platform/device/DesktopDeviceBridge.h"
#include "platform/device/DesktopNetworkReachability.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/render/FixedScreen.h"
#include "support/FakeRegionNames.h"
#include "support/LoopbackServer.h"
#include "support/RecordingSdks.h"
#include "support/TestWorld.h"

namespace testsupport {

class KitWorld : public engine::testing::World {
public:
    KitWorld()
        : bridge("Pixel Test", "FR", 30, engine::BuildTarget::Android),
          regionNames(std::map<std::string, std::string, std::less<>>{
              {"FR", "France"}, {"US", "United States"}, {"CN", "China"}}) {
        PointSettingsAt(server);
        auto& p = GetPlatform();
        p.Http = &http;
        p.Reachability = &reachability;
        p.DeviceBridge = &bridge;
        p.RegionNames = &regionNames;
        p.Attribution = &attribution;
        p.Analytics = &analytics;
        p.Social = &social;
        p.Screen = &screen;
        p.Settings = &settings;
        AddPollStage(http);
        server.RespondByDefault({200, "{}"});
    }
    ~KitWorld() override {
        // The scene goes while the services it uses still exist.
        Teardown();
        RemovePollStage(http);
    }

    /// Sends every endpoint of the settings to `target`; the keys keep their built-in values.
    void PointSettingsAt(const LoopbackServer& target) {
        for (const char* name :
             {"eventsUrlProd", "eventsUrlProdCn", "eventsUrlDev", "eventsUrlDevCn"})
            settings.Set(name, target.Url("/ev"));
        settings.Set("sessionUrlProd", target.Url("/ping"));
        settings.Set("sessionUrlDev", target.Url("/ping"));
    }

    /// Steps frames of `dt` in real time until `done` holds or `timeout` of wall time passed.
    template <typename Pred>
    bool StepUntil(Pred done, std::chrono::milliseconds timeout, float dt = 0.02f) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(dt * 1000)));
        }
        return true;
    }

    LoopbackServer server;
    engine::SettingValues settings;
    engine::CurlHttpClient http;
    engine::DesktopNetworkReachability reachability;
    engine::DesktopDeviceBridge bridge;
    engine::testing::FakeRegionNames regionNames;
    engine::testing::RecordingAttributionSdk attribution;
    engine::testing::RecordingAnalyticsSdk analytics;
    engine::testing::RecordingSocialSdk social;
    engine::FixedScreen screen;
};

}  // namespace testsupport
