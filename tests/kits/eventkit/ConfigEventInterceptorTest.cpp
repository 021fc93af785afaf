/*
 * Checks how config entries from several providers become one JSON array, stored as a string in
 * the "configs" column of an event. Fake providers feed the interceptor, and the result is read
 * either from a built event or from the text of the exception that collecting throws. Providers
 * are asked again for each collection, so a changed fake shows in the next event. Along the way
 * the entries are checked for a key, a value and a key that is already taken.
 */
#include "kits/eventkit/ConfigEventInterceptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/eventkit/StoreDistributionEventColumnAdditionalDataProvider.h"

using KOZ::Kit::BaseKit::MarketDistributions::CountryDistribution;
using KOZ::Kit::BaseKit::MarketDistributions::MarketDistributionProvider;
using KOZ::Kit::BaseKit::MarketDistributions::StoreDistribution;
using KOZ::Kit::EventKit::AppConfig;
using KOZ::Kit::EventKit::ConfigEventInterceptor;
using KOZ::Kit::EventKit::Event;
using KOZ::Kit::EventKit::EventColumnAdditionalDataProvider;
using KOZ::Kit::EventKit::StoreDistributionEventColumnAdditionalDataProvider;

namespace {

// Hands out the same entries on each call and counts the calls, so a test can tell how often the
// interceptor asked.
class ListProvider final : public EventColumnAdditionalDataProvider {
public:
    explicit ListProvider(std::vector<AppConfig> configs) : _configs(std::move(configs)) {}
    std::vector<AppConfig> GetAppConfigs() override {
        ++Calls;
        return _configs;
    }
    int Calls = 0;

private:
    std::vector<AppConfig> _configs;
};

// Store is public so that a test can change the answer between two collections. The new value
// shows up in the next event, which means the column provider refers to this object and does not
// copy it; the object must outlive the interceptor.
class FixedStore final : public MarketDistributionProvider {
public:
    explicit FixedStore(StoreDistribution store) : Store(store) {}
    StoreDistribution GetStoreDistribution() const override { return Store; }
    CountryDistribution GetCountryDistribution() const override {
        return CountryDistribution::WorldWide;
    }
    StoreDistribution Store;
};

// Starts from a new builder each time, since "configs" can be put just once per event. "<absent>"
// keeps a missing column apart from "[]", which is what no providers give.
std::string ConfigsOf(ConfigEventInterceptor& interceptor) {
    Event::Builder builder("t", "v");
    interceptor.Intercept(builder);
    const Event event = builder.Build();
    const auto* configs = event.Find("configs");
    return configs != nullptr ? std::get<std::string>(*configs) : "<absent>";
}

// Catches runtime_error alone: an out_of_range or invalid_argument is a logic_error, so it escapes
// and fails the calling test.
std::string ErrorOf(ConfigEventInterceptor& interceptor) {
    try {
        interceptor.CollectConfigs();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(ConfigEventInterceptor, WithoutProvidersPutsAnEmptyArray) {
    ConfigEventInterceptor interceptor;
    EXPECT_EQ(ConfigsOf(interceptor), "[]");
}

TEST(ConfigEventInterceptor, StoreDistributionGivesTheStoreWordTwice) {
    FixedStore store(StoreDistribution::Google);
    ConfigEventInterceptor interceptor;
    interceptor.AddConfigProvider(
        std::make_shared<StoreDistributionEventColumnAdditionalDataProvider>(store));
    EXPECT_EQ(ConfigsOf(interceptor), R"([{"key":"store_distribution","value":"google"},)"
                                      R"({"key":"mobile_services","value":"google"}])");
    store.Store = StoreDistribution::Apple;
    EXPECT_EQ(ConfigsOf(interceptor), R"([{"key":"store_distribution","value":"apple"},)"
                                      R"({"key":"mobile_services","value":"apple"}])");
    // A store value without a word makes the collection throw instead of writing an entry with a
    // made-up or empty value.
    store.Store = static_cast<StoreDistribution>(4);
    EXPECT_THROW(interceptor.CollectConfigs(), std::out_of_range);
}

TEST(ConfigEventInterceptor, EntriesKeepTheirOrderExtrasAndEscapes) {
    ConfigEventInterceptor interceptor;
    // The leading {} has neither key nor value, yet it is skipped rather than refused. The second
    // entry lists "value" before "key" and adds "note", to show that fields keep the order they
    // were given and extras pass through.
    interceptor.AddConfigProvider(std::make_shared<ListProvider>(std::vector<AppConfig>{
        {},
        {{"value", "1"}, {"key", "a"}, {"note", "say \"hi\"\n"}},
    }));
    interceptor.AddConfigProvider(
        std::make_shared<ListProvider>(std::vector<AppConfig>{{{"key", "b"}, {"value", ""}}}));
    // In the raw string, \" and \n are the two-character JSON escapes of the real quote and line
    // break in the note. An empty "value" counts as present.
    EXPECT_EQ(ConfigsOf(interceptor),
              R"([{"value":"1","key":"a","note":"say \"hi\"\n"},{"key":"b","value":""}])");
}

TEST(ConfigEventInterceptor, BadEntriesAreRefusedWithTheirText) {
    struct Case {
        // One inner list per provider, so that a case can place the same key in two different
        // providers.
        std::vector<std::vector<AppConfig>> providers;
        std::string message;
    };
    // In order: no key, no value, one key from two providers, and two keys that differ in case
    // alone. The last is accepted, so keys are compared case-sensitively.
    const std::vector<Case> cases = {
        {{{{{"value", "1"}, {"b", "2"}}}},
         R"(Config should contains "key". {"value" : "1", "b" : "2"})"},
        {{{{{"key", "a"}}}}, R"(Config should contains "value". {"key" : "a"})"},
        {{{{{"key", "store_distribution"}, {"value", "google"}}},
          {{{"key", "store_distribution"}, {"value", "apple"}}}},
         "Config with key store_distribution duplicated"},
        {{{{{"key", "Store"}, {"value", "x"}}, {{"key", "store"}, {"value", "y"}}}}, "no error"},
    };
    for (const auto& c : cases) {
        ConfigEventInterceptor interceptor;
        for (const auto& configs : c.providers) {
            interceptor.AddConfigProvider(std::make_shared<ListProvider>(configs));
        }
        EXPECT_EQ(ErrorOf(interceptor), c.message);
    }
}

TEST(ConfigEventInterceptor, AProviderAddedTwiceIsAskedTwice) {
    auto provider =
        std::make_shared<ListProvider>(std::vector<AppConfig>{{{"key", "k"}, {"value", "v"}}});
    ConfigEventInterceptor interceptor;
    interceptor.AddConfigProvider(provider);
    interceptor.AddConfigProvider(provider);
    // Providers are not deduplicated on adding: the second ask returns "k" again and runs into the
    // duplicate check.
    EXPECT_EQ(ErrorOf(interceptor), "Config with key k duplicated");
    EXPECT_EQ(provider->Calls, 2);
    EXPECT_THROW(interceptor.AddConfigProvider(nullptr), std::invalid_argument);
}

TEST(ConfigEventInterceptor, AnEventThatHasConfigsAlreadyFails) {
    ConfigEventInterceptor interceptor;
    Event::Builder builder("t", "v");
    builder.Put("configs", "mine");
    try {
        interceptor.Intercept(builder);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Key already put: configs");
    }
    // The refused Put leaves the builder usable and the earlier value unchanged.
    EXPECT_EQ(std::get<std::string>(*builder.Build().Find("configs")), "mine");
}

}  // namespace
