/*
 * Checks how device facts are derived: the ratio and quality classes of the screen, the country
 * name, the runtime and build target, and the model and country that the module obtains through
 * the bridge. The fixture wires a fake bridge, region names and a fixed screen into one Platform
 * by pointer, so a test changes an input and asks the device again. The classing functions are
 * static and need no fixture; the other tests build a device directly or through DeviceModule.
 */
#include "kits/basekit/devices/DeviceManagerImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kits/basekit/devices/DeviceModule.h"
#include "platform/core/Application.h"
#include "platform/core/Platform.h"
#include "platform/device/IcuRegionNames.h"
#include "platform/render/FixedScreen.h"
#include "support/FakeDeviceBridge.h"

using KOZ::Kit::BaseKit::RuntimeType;
using KOZ::Kit::BaseKit::ScreenRatio;
using KOZ::Kit::BaseKit::Devices::DeviceManagerImpl;
using KOZ::Kit::BaseKit::Devices::DeviceModule;
using KOZ::Kit::BaseKit::Devices::DeviceTarget;
using KOZ::Kit::BaseKit::Devices::ScreenQuality;

namespace {

class DeviceFixture : public ::testing::Test {
protected:
    DeviceFixture() {
        Use(engine::ApplicationInfo{"com.example.game", "1.2.3", false, false,
                                    engine::RuntimePlatform::Android, "/tmp"});
        // The country is lower case here so that the module test can show it being upper-cased,
        // from "fr" to "FR".
        _bridge.SetStaticObject("java.util.Locale", "getDefault",
                                std::map<std::string, std::string>{{"getCountry", "fr"}});
        _bridge.SetStaticInt("android.os.Build$VERSION", "SDK_INT", 30);
        _bridge.SetDeviceModel("Pixel 7");
        _platform.DeviceBridge = &_bridge;
        _platform.RegionNames = &_regions;
        _platform.Screen = &_screen;
    }

    // Replaces the application and points the platform at the new one. Both steps belong together,
    // since the assignment destroys the application the platform pointed at before.
    void Use(engine::ApplicationInfo info) {
        _app = std::make_unique<engine::Application>(std::move(info));
        _platform.Application = _app.get();
    }

    std::unique_ptr<engine::Application> _app;
    engine::testing::FakeDeviceBridge _bridge;
    engine::IcuRegionNames _regions;
    // Portrait, with a ratio of 2340 / 1080 = 2.17 and a density above 400, so the starting
    // classes are ratio_18_9 and Good.
    engine::FixedScreen _screen{1080, 2340, 440.0f};
    // Declared last and therefore destroyed first, while the objects it points at still exist.
    engine::Platform _platform;
};

TEST(DeviceManagerImpl, ScreenRatioClassesTheLongSideOverTheShortSide) {
    struct Case {
        int w, h;
        ScreenRatio expected;
    };
    // The rows fence in both boundaries. 1000x1899 gives 1.899 and is still 16:9, while 2160x1080
    // gives 2.0 and is 18:9; 1536x2048 gives 1.33 and is 4:3, while 1080x1836 gives 1.7 and is
    // 16:9. The first two rows swap width and height to show that orientation does not matter.
    const std::vector<Case> cases = {
        {1080, 2340, ScreenRatio::ratio_18_9}, {2340, 1080, ScreenRatio::ratio_18_9},
        {2160, 1080, ScreenRatio::ratio_18_9}, {1920, 1080, ScreenRatio::ratio_16_9},
        {1080, 1836, ScreenRatio::ratio_16_9}, {1536, 2048, ScreenRatio::ratio_4_3},
        {1000, 1000, ScreenRatio::ratio_4_3},  {1000, 1899, ScreenRatio::ratio_16_9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceManagerImpl::RatioOf(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

TEST(DeviceManagerImpl, ScreenQualityThresholdsAreExclusive) {
    // A density equal to a limit stays in the lower class: 200 is Poor and 200.5 Average, 400 is
    // Average and 401 Good.
    const std::vector<std::pair<float, ScreenQuality>> cases = {
        {0.0f, ScreenQuality::Poor},      {200.0f, ScreenQuality::Poor},
        {200.5f, ScreenQuality::Average}, {400.0f, ScreenQuality::Average},
        {401.0f, ScreenQuality::Good},
    };
    for (const auto& [dpi, quality] : cases) {
        EXPECT_EQ(DeviceManagerImpl::QualityOf(dpi), quality) << dpi;
    }
}

TEST_F(DeviceFixture, CountryNameFallsBackToTheUnitedStates) {
    // An empty code, a two-letter code that belongs to no country and a three-letter code all take
    // the fallback, so callers get a name for each of them.
    const std::vector<std::pair<std::string, std::string>> cases = {{"FR", "France"},
                                                                    {"CN", "China"},
                                                                    {"", "United States"},
                                                                    {"ZZ", "United States"},
                                                                    {"FRA", "United States"}};
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(DeviceManagerImpl(_platform, "model", code).GetDeviceCountryName(), name) << code;
    }
    // A platform without region names is a supported state: even a known code then gets the
    // fallback.
    _platform.RegionNames = nullptr;
    EXPECT_EQ(DeviceManagerImpl(_platform, "model", "FR").GetDeviceCountryName(), "United States");
}

TEST_F(DeviceFixture, BuildFactsComeFromTheApplicationAndTheBridge) {
    struct Case {
        bool editor, development;
        engine::RuntimePlatform platform;
        engine::BuildTarget target;
        RuntimeType runtime;
        DeviceTarget deviceTarget;
    };
    // Runtime and target have separate sources, which the third row shows: an editor that builds
    // for iOS reports Editor as its runtime and Ios as its target. A Linux player with target
    // Other is NotSupported in both.
    const std::vector<Case> cases = {
        {false, false, engine::RuntimePlatform::Android, engine::BuildTarget::Android,
         RuntimeType::Android, DeviceTarget::Android},
        {false, true, engine::RuntimePlatform::IPhonePlayer, engine::BuildTarget::Ios,
         RuntimeType::Ios, DeviceTarget::Ios},
        {true, true, engine::RuntimePlatform::LinuxEditor, engine::BuildTarget::Ios,
         RuntimeType::Editor, DeviceTarget::Ios},
        {false, false, engine::RuntimePlatform::LinuxPlayer, engine::BuildTarget::Other,
         RuntimeType::NotSupported, DeviceTarget::NotSupported},
    };
    for (const auto& c : cases) {
        // The application and the target are set before the device is built, so each row is
        // checked on a device that has seen only its own inputs.
        Use(engine::ApplicationInfo{"id", "1", c.editor, c.development, c.platform, "/tmp"});
        _bridge.TargetPlatform = c.target;
        const DeviceManagerImpl device(_platform, "model", "FR");
        EXPECT_EQ(device.IsEditor(), c.editor);
        EXPECT_EQ(device.IsDevelopmentBuild(), c.development);
        EXPECT_EQ(device.GetRuntimeType(), c.runtime);
        EXPECT_EQ(device.GetDeviceTarget(), c.deviceTarget);
    }
}

TEST_F(DeviceFixture, ScreenAndVersionAreAskedOfThePlatform) {
    const DeviceManagerImpl device(_platform, "model", "FR");
    EXPECT_EQ(device.GetScreenRatio(), ScreenRatio::ratio_18_9);
    EXPECT_FALSE(device.IsLandscape());
    EXPECT_EQ(device.ReadScreenQuality(), ScreenQuality::Good);
    // The device built before the resize must give the new answers, so screen facts are not kept
    // from construction. 2048 over 1536 is 1.33, hence 4:3, and a density of 0 falls to Poor.
    _screen.Resize(2048, 1536);
    _screen.SetDpi(0.0f);
    EXPECT_TRUE(device.IsLandscape());
    EXPECT_EQ(device.GetScreenRatio(), ScreenRatio::ratio_4_3);
    EXPECT_EQ(device.ReadScreenQuality(), ScreenQuality::Poor);
    EXPECT_EQ(device.GetDeviceVersion(), "30");
    // The version is likewise asked again on each call, so the same device moves from "30" to
    // "34".
    _bridge.SetStaticInt("android.os.Build$VERSION", "SDK_INT", 34);
    EXPECT_EQ(device.GetDeviceVersion(), "34");

    // This bridge has no SDK_INT set. The error has to reach the caller instead of turning into an
    // empty or zero version.
    engine::testing::FakeDeviceBridge bare;
    _platform.DeviceBridge = &bare;
    EXPECT_THROW(device.GetDeviceVersion(), engine::BridgeError);
}

TEST_F(DeviceFixture, ModuleReadsModelAndUpperCasedCountryOnce) {
    const auto device = DeviceModule().ProvideDeviceManager(_platform);
    EXPECT_EQ(device->GetDeviceType(), "Pixel 7");
    EXPECT_EQ(device->GetDeviceCountryCode(), "FR");
    EXPECT_EQ(device->GetDeviceCountryName(), "France");
    // Three getters have run by now, yet the locale was fetched once and its country read once. A
    // further entry here would mean that a getter goes back to the bridge.
    EXPECT_EQ(_bridge.Calls,
              (std::vector<std::string>{"java.util.Locale.getDefault()", "object.getCountry()"}));
    // The locale object obtained through the bridge has to be released again once its country is
    // read.
    EXPECT_EQ(_bridge.LiveObjects(), 0);

    // Unlike the version, the country is fixed when the device is made, so a later change of
    // locale does not show.
    _bridge.SetStaticObject("java.util.Locale", "getDefault",
                            std::map<std::string, std::string>{{"getCountry", "DE"}});
    EXPECT_EQ(device->GetDeviceCountryCode(), "FR");
}

TEST_F(DeviceFixture, ModuleGivesAnEmptyCountryWithoutALocaleOrCountry) {
    // Here getDefault yields no object at all, while the second half has a locale whose country is
    // empty. Both must end in an empty code, not in an error.
    _bridge.SetStaticObject("java.util.Locale", "getDefault", std::nullopt);
    EXPECT_EQ(DeviceModule().ProvideDeviceManager(_platform)->GetDeviceCountryCode(), "");
    _bridge.SetStaticObject("java.util.Locale", "getDefault",
                            std::map<std::string, std::string>{{"getCountry", ""}});
    const auto device = DeviceModule().ProvideDeviceManager(_platform);
    EXPECT_EQ(device->GetDeviceCountryCode(), "");
    EXPECT_EQ(device->GetDeviceCountryName(), "United States");
}

}  // namespace
