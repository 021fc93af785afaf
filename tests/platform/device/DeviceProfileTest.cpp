/*
 * Checks how a device profile is put together from optional overrides, the machine's facts and a
 * default app identifier. Values that are given win, and the rest come from the machine or from
 * defaults that depend on the runtime. The finished profile then feeds the application info and
 * the desktop bridge, so the tests follow some values all the way there.
 */
#include "platform/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/device/DesktopDeviceBridge.h"

using engine::BuildTarget;
using engine::DeviceProfile;
using engine::DeviceProfileOverrides;
using engine::RuntimePlatform;

namespace {

// The device model and country that apply when no override names them.
const engine::MachineFacts Machine{"Workstation X1", "NL"};
constexpr const char* Identifier = "com.example.default";

// Sets only what decides the kind of build; an empty optional means not given, which is different
// from a value of false.
DeviceProfileOverrides With(std::optional<std::string> runtime, std::optional<std::string> target,
                            std::optional<bool> development = std::nullopt) {
    DeviceProfileOverrides overrides;
    overrides.Runtime = std::move(runtime);
    overrides.Target = std::move(target);
    overrides.DevelopmentBuild = development;
    return overrides;
}

// The file name is passed along so that an error can say which settings are at fault.
DeviceProfile Resolve(const DeviceProfileOverrides& overrides) {
    return DeviceProfile::Resolve(overrides, "phone.json", Machine, Identifier);
}

// Without a runtime the profile is the editor's. An editor counts as a development build and the
// others do not, unless the override says otherwise, in either direction. With no target given,
// the editor takes Android and the other runtimes here take their own.
TEST(DeviceProfile, RuntimeDecidesBuildKindAndTarget) {
    struct Case {
        DeviceProfileOverrides overrides;
        RuntimePlatform platform;
        bool editor, development;
        BuildTarget target;
    };
    const std::vector<Case> cases = {
        {With(std::nullopt, std::nullopt), RuntimePlatform::LinuxEditor, true, true,
         BuildTarget::Android},
        {With("editor", "ios"), RuntimePlatform::LinuxEditor, true, true, BuildTarget::Ios},
        {With("android", std::nullopt), RuntimePlatform::Android, false, false,
         BuildTarget::Android},
        {With("ios", "ios", true), RuntimePlatform::IPhonePlayer, false, true, BuildTarget::Ios},
        {With("other", std::nullopt), RuntimePlatform::LinuxPlayer, false, false,
         BuildTarget::Other},
        {With("editor", std::nullopt, false), RuntimePlatform::LinuxEditor, true, false,
         BuildTarget::Android},
    };
    for (const auto& c : cases) {
        const auto p = Resolve(c.overrides);
        // Names the runtime in a failure, with \"default\" for a case that sets none.
        SCOPED_TRACE(c.overrides.Runtime.value_or("default"));
        EXPECT_EQ(p.Platform, c.platform);
        EXPECT_EQ(p.IsEditor, c.editor);
        EXPECT_EQ(p.IsDevelopmentBuild, c.development);
        EXPECT_EQ(p.Target, c.target);
    }
}

// An editor may aim at either phone, but a phone runtime fixes its target. The message has to name
// both the setting and the file.
TEST(DeviceProfile, ATargetThatContradictsAPhoneRuntimeIsRefused) {
    try {
        Resolve(With("android", "ios"));
        FAIL() << "no error";
    } catch (const engine::SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("\"target\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("phone.json"), std::string::npos) << e.what();
    }
}

TEST(DeviceProfile, MachineFactsYieldToOverridesAndReachTheApplicationAndBridge) {
    const auto plain = Resolve({});
    EXPECT_EQ(plain.DeviceModel, "Workstation X1");
    EXPECT_EQ(plain.Country, "NL");
    EXPECT_EQ(plain.AppIdentifier, Identifier);
    EXPECT_EQ(plain.SdkInt, DeviceProfile::DefaultSdkInt);

    DeviceProfileOverrides overrides;
    overrides.DeviceModel = "Pixel 7";
    // An empty country is still a given value, so it must replace the machine's NL; treating empty
    // as unset would bring NL back.
    overrides.Country = "";
    overrides.AppIdentifier = "com.example.game";
    overrides.AppVersion = "3.1.4";
    overrides.SdkInt = 34;
    const auto p = Resolve(overrides);
    const auto info = p.MakeApplicationInfo("/data");
    EXPECT_EQ(info.Identifier, "com.example.game");
    EXPECT_EQ(info.Version, "3.1.4");
    EXPECT_EQ(info.PersistentDataPath, "/data");
    // No runtime was overridden, so the profile is still the editor's.
    EXPECT_TRUE(info.IsEditor);

    // Built from the profile alone, so the bridge must report the overrides and not the machine's
    // facts.
    engine::DesktopDeviceBridge bridge(p);
    EXPECT_EQ(bridge.DeviceModel(), "Pixel 7");
    EXPECT_EQ(bridge.CallStaticObject("java.util.Locale", "getDefault")->CallString("getCountry"),
              "");
    EXPECT_EQ(bridge.GetStaticInt("android.os.Build$VERSION", "SDK_INT"), 34);
    EXPECT_EQ(bridge.Target(), BuildTarget::Android);
}

}  // namespace
