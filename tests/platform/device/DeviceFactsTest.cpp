#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/device/DesktopAnalyticsSdk.h"
#include "platform/device/DesktopAttributionSdk.h"
#include "platform/device/DesktopDeviceBridge.h"
#include "platform/device/DesktopNetworkReachability.h"
#include "platform/device/DesktopSocialSdk.h"
#include "platform/device/IcuRegionNames.h"
#include "platform/device/MachineFacts.h"

namespace {

// A code is two letters in either case. ZZ has the right form but names no country, so like the
// malformed codes it gives no value instead of echoing the code.
TEST(IcuRegionNames, GivesEnglishNamesOfKnownRegionsOnly) {
    const engine::IcuRegionNames names;
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"FR", "France"},     {"US", "United States"}, {"de", "Germany"},
        {"JP", "Japan"},      {"CN", "China"},         {"", std::nullopt},
        {"ZZ", std::nullopt}, {"USA", std::nullopt},   {"1A", std::nullopt},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(names.EnglishName(code), name) << code;
}

// The country is the two letters after the underscore, cut off at a dot or an at sign and put in
// upper case: de_at gives AT. A name without such a part gives an empty string, as does es_419,
// whose region is a number.
TEST(MachineFacts, CountryComesFromThePosixLocaleName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fr_FR.UTF-8", "FR"},
        {"de_at", "AT"},
        {"sr_RS@latin", "RS"},
        {"en_US.UTF-8@euro", "US"},
        {"C", ""},
        {"POSIX", ""},
        {"en", ""},
        {"C.UTF-8", ""},
        {"es_419.UTF-8", ""},
    };
    for (const auto& [locale, country] : cases) {
        EXPECT_EQ(engine::CountryOfPosixLocale(locale), country) << locale;
    }
}

TEST(MachineFacts, TheFirstSetLocaleVariableDecides) {
    std::map<std::string, std::string> env;
    // Reads from the map so that the process's own environment plays no part; null stands for an
    // unset variable, as with getenv.
    auto getEnv = [&](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(engine::LocaleCountry(getEnv), "");
    // LANGUAGE holds a list, of which the first entry counts: pt_BR gives BR. Each variable set
    // below outranks those before it, up to LC_ALL.
    env["LANGUAGE"] = "pt_BR:en_US";
    EXPECT_EQ(engine::LocaleCountry(getEnv), "BR");
    env["LANG"] = "it_IT.UTF-8";
    EXPECT_EQ(engine::LocaleCountry(getEnv), "IT");
    env["LC_MESSAGES"] = "C";
    EXPECT_EQ(engine::LocaleCountry(getEnv), "");  // a set variable wins even without a country
    env["LC_ALL"] = "ja_JP.UTF-8";
    EXPECT_EQ(engine::LocaleCountry(getEnv), "JP");
}

TEST(DesktopDeviceBridge, EmulatesTheLocaleAndSdkLevelOnly) {
    engine::DesktopDeviceBridge bridge("Workstation", "NL", 31, engine::BuildTarget::Ios);
    auto locale = bridge.CallStaticObject("java.util.Locale", "getDefault");
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(locale->CallString("getCountry"), "NL");
    EXPECT_THROW(locale->CallString("getLanguage"), engine::BridgeError);
    EXPECT_EQ(bridge.GetStaticInt("android.os.Build$VERSION", "SDK_INT"), 31);
    EXPECT_EQ(bridge.DeviceModel(), "Workstation");
    EXPECT_EQ(bridge.Target(), engine::BuildTarget::Ios);
    // A known class is not enough: a field that is not emulated throws too, so a missing value
    // cannot pass for a real one.
    EXPECT_THROW(bridge.GetStaticInt("android.os.Build$VERSION", "RELEASE"), engine::BridgeError);
    EXPECT_THROW(bridge.CallStaticObject("java.util.Currency", "getDefault"), engine::BridgeError);
}

TEST(DesktopNetworkReachability, ReachableUntilSetOffline) {
    engine::DesktopNetworkReachability reachability;
    EXPECT_TRUE(reachability.IsReachable());
    reachability.SetOffline(true);
    EXPECT_FALSE(reachability.IsReachable());
    EXPECT_EQ(reachability.Reachability(), engine::NetworkReachability::NotReachable);
    reachability.SetOffline(false);
    EXPECT_TRUE(reachability.IsReachable());
    // The constructor's argument sets the starting state to offline.
    EXPECT_FALSE(engine::DesktopNetworkReachability(true).IsReachable());
}

TEST(DesktopSdks, WriteWhatTheyAreToldButNeverTheKey) {
    engine::CapturingLog log;
    engine::DesktopAttributionSdk attribution(log);
    engine::DesktopAnalyticsSdk analytics(log);
    engine::DesktopSocialSdk social(log);
    attribution.SetIsDebug(false);
    attribution.InitSdk("K3yK3yK3yK3yK3yK3yK3yK", "");
    attribution.SetCustomerUserId("iid-1");
    attribution.StartSdk();
    social.Init();
    analytics.Initialize();
    analytics.AddProgressionEvent(engine::ProgressionStatus::Complete, "Level_00003");
    EXPECT_FALSE(attribution.GetAttributionId().has_value());
    EXPECT_TRUE(social.IsInitialized());
    // Searches for a fragment, so a shortened key in the log would be caught too.
    EXPECT_FALSE(log.Contains("K3yK3y"));
    EXPECT_TRUE(log.Contains("iid-1"));
    EXPECT_TRUE(log.Contains("attribution SDK: started"));
    EXPECT_TRUE(log.Contains("social SDK: initialized"));
    EXPECT_TRUE(log.Contains("progression Complete Level_00003"));
    // One entry for each of the seven calls that tell an SDK something; the two queries add none.
    EXPECT_EQ(log.Entries().size(), 7u);
}

}  // namespace
