/*
 * Checks that the configured store fits the runtime and that the country code selects the
 * distribution. The behaviour is a scene component created with its store; Init hands it a device
 * and compares the store with the device's runtime, and the country can be asked only after a
 * device was given. The stub device exposes both facts as plain fields, so a test can change them
 * between calls.
 */
#include "kits/basekit/marketdistributions/MarketDistributionBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/TestWorld.h"

using KOZ::Kit::BaseKit::RuntimeType;
using KOZ::Kit::BaseKit::ScreenRatio;
using KOZ::Kit::BaseKit::Devices::DeviceManager;
using KOZ::Kit::BaseKit::Devices::DeviceTarget;
using KOZ::Kit::BaseKit::Devices::ScreenQuality;
using KOZ::Kit::BaseKit::MarketDistributions::CountryDistribution;
using KOZ::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour;
using KOZ::Kit::BaseKit::MarketDistributions::StoreDistribution;

namespace {

// Answers a chosen runtime and country; the other facts do not matter here.
class StubDevice final : public DeviceManager {
public:
    // These fields are read on every call, so a change made after Init is visible to the behaviour
    // under test.
    RuntimeType Runtime = RuntimeType::Android;
    std::string Country = "FR";

    std::string GetDeviceType() const override { return "stub"; }
    std::string GetDeviceCountryCode() const override { return Country; }
    std::string GetDeviceCountryName() const override { return "France"; }
    // Derived from Runtime so that the two answers cannot contradict each other.
    bool IsEditor() const override { return Runtime == RuntimeType::Editor; }
    ScreenRatio GetScreenRatio() const override { return ScreenRatio::ratio_16_9; }
    bool IsDevelopmentBuild() const override { return false; }
    RuntimeType GetRuntimeType() const override { return Runtime; }
    DeviceTarget GetDeviceTarget() const override { return DeviceTarget::Android; }
    std::string GetDeviceVersion() const override { return "30"; }
    ScreenQuality ReadScreenQuality() const override { return ScreenQuality::Good; }
};

class MarketDistributionTest : public ::testing::Test {
protected:
    // Creates the component on a new object in the world's scene, passing the store on to its
    // constructor. Init is left to the caller, because some tests check the state before it or its
    // failure. The reference must not be used after the world is gone.
    MarketDistributionBehaviour& Make(StoreDistribution store) {
        return _world.GetScene()
            .CreateGameObject("Graph")
            .AddComponent<MarketDistributionBehaviour>(store);
    }

    engine::testing::World _world;
    StubDevice _device;
};

TEST(MarketDistribution, StoreMustFitTheRuntime) {
    struct Case {
        RuntimeType runtime;
        StoreDistribution store;
        bool valid;
    };
    // Android and iOS each accept one store, the editor accepts both so that either can be tried
    // there, and an unsupported runtime refuses the store it is asked about.
    const std::vector<Case> cases = {
        {RuntimeType::Android, StoreDistribution::Google, true},
        {RuntimeType::Android, StoreDistribution::Apple, false},
        {RuntimeType::Ios, StoreDistribution::Apple, true},
        {RuntimeType::Ios, StoreDistribution::Google, false},
        {RuntimeType::Editor, StoreDistribution::Google, true},
        {RuntimeType::Editor, StoreDistribution::Apple, true},
        {RuntimeType::NotSupported, StoreDistribution::Google, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarketDistributionBehaviour::IsValidStore(c.runtime, c.store), c.valid)
            << static_cast<int>(c.runtime) << "/" << static_cast<int>(c.store);
    }
    // A value outside either enum is an error of the caller and raises, which keeps it apart from
    // the plain false of a store that does not fit. Each argument is tested with the other one
    // valid.
    EXPECT_THROW(MarketDistributionBehaviour::IsValidStore(RuntimeType::Android,
                                                           static_cast<StoreDistribution>(7)),
                 std::out_of_range);
    EXPECT_THROW(MarketDistributionBehaviour::IsValidStore(static_cast<RuntimeType>(9),
                                                           StoreDistribution::Google),
                 std::out_of_range);
}

TEST_F(MarketDistributionTest, AWrongStoreIsLoggedAndRaisedButTheDeviceIsKept) {
    // The stub reports Android by default, so the Apple store is the mismatch that Init has to
    // refuse.
    auto& market = Make(StoreDistribution::Apple);
    try {
        market.Init(_device);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), MarketDistributionBehaviour::ImpossibleStoreMessage);
    }
    // The same message must reach both the exception and the error log.
    EXPECT_TRUE(_world.CapturedLog().Contains(MarketDistributionBehaviour::ImpossibleStoreMessage,
                                              engine::LogType::Error));
    // Without a device this call raises a logic error, as the next test shows. An answer here
    // means that Init stores the device before it checks the store; reversing these steps would
    // break this line.
    EXPECT_EQ(market.GetCountryDistribution(), CountryDistribution::WorldWide);
}

TEST_F(MarketDistributionTest, OnlyTheExactChinaCodeIsChina) {
    auto& market = Make(StoreDistribution::Google);
    // Asking for the country before Init is a mistake in the order of calls and must raise, not
    // fall back to WorldWide.
    EXPECT_THROW(market.GetCountryDistribution(), std::logic_error);
    market.Init(_device);
    EXPECT_EQ(market.GetStoreDistribution(), StoreDistribution::Google);
    const std::vector<std::pair<std::string, CountryDistribution>> cases = {
        {"CN", CountryDistribution::China},
        {"cn", CountryDistribution::WorldWide},
        {"", CountryDistribution::WorldWide},
        {"HK", CountryDistribution::WorldWide}};
    // Init ran once, before the loop, so these rows also show that the country is read from the
    // device at each call. The comparison is exact: "cn" is not upper-cased, and "HK" counts as
    // WorldWide.
    for (const auto& [country, expected] : cases) {
        _device.Country = country;
        EXPECT_EQ(market.GetCountryDistribution(), expected) << country;
    }
    // A store that fits must not leave the mismatch message in the log.
    EXPECT_FALSE(_world.CapturedLog().Contains("Impossible"));
}

}  // namespace
