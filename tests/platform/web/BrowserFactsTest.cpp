/*
 * Checks how a country is picked out of browser language tags, and how the browser and its
 * platform are named. The first test feeds tags straight to the parser. The others go through
 * ReadBrowserFacts and the live navigator object, with navigator.languages replaced for a case
 * through small JavaScript helpers. The expected values hold in Chromium with en-US as its
 * language.
 */
#include "platform/web/BrowserFacts.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/JsText.h"

namespace {

TEST(CountryOfLanguageTag, TakesTheRegionSubtagOnly) {
    struct Case {
        const char* Tag;
        const char* Country;
    };
    const Case cases[] = {
        {"en-GB", "GB"},
        {"zh-Hant-TW", "TW"},
        {"sr-Latn-RS", "RS"},
        {"de-CH-1996", "CH"},
        {"en-US-u-ca-gregory", "US"},
        {"zh-yue-HK", "HK"},  // an extended language subtag before the region
        {"en-gb", "GB"},
        {"EN_gb", "GB"},
        {"es-419", ""},  // a numeric area is not a country
        {"en", ""},
        {"zh-Hant", ""},
        {"en-x-GB", ""},  // private use
        {"x-GB", ""},
        {"i-klingon", ""},
        {"de-1996-CH", ""},  // the region comes before any variant
        {"", ""},
        {"-GB", ""},
        {"e1-GB", ""},
        {"en-G1", ""},
        {"en-GBR", ""},
    };
    // For zh-Hant-TW the script is passed over and TW is found, while en-GBR gives an empty string
    // and is not cut down to GB.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        EXPECT_EQ(engine::CountryOfLanguageTag(c.Tag), c.Country);
    }
}

// clang-format off
EM_JS(void, facts_set_languages, (const char* json), {
    var list = JSON.parse(UTF8ToString(json));
    Object.defineProperty(navigator, "languages", {configurable: true, get: function() { return list; }});
});
// The replacement is an own property hiding the browser's getter, so deleting it brings the real
// list back. This works because it was defined as configurable.
EM_JS(void, facts_restore_languages, (), { delete navigator.languages; });
// Returns the UTF-8 byte length and leaves the text in Module.qvText, where TakeJsText picks it
// up.
EM_JS(int, facts_platform, (), {
    Module.qvText = navigator.platform || "";
    return lengthBytesUTF8(Module.qvText);
});
// clang-format on

// Replaces navigator.languages for the test (JSON array text), and puts it back.
class NavigatorLanguages {
public:
    explicit NavigatorLanguages(const std::string& json) { facts_set_languages(json.c_str()); }
    ~NavigatorLanguages() { facts_restore_languages(); }
};

TEST(ReadBrowserFacts, CountryIsTheFirstLanguageThatNamesOne) {
    struct Case {
        const char* Languages;
        const char* Country;
    };
    const Case cases[] = {
        {R"(["en-US"])", "US"},
        {R"(["fr", "es-419", "de-CH", "en-GB"])", "CH"},
        {R"(["en", "es-419"])", ""},
        {R"([])", "US"},  // none listed: navigator.language, "en-US" here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Languages);
        // Made anew in each pass, so one case's list is removed before the next is set.
        NavigatorLanguages languages(c.Languages);
        EXPECT_EQ(engine::ReadBrowserFacts().Country, c.Country);
    }
}

TEST(ReadBrowserFacts, ModelNamesTheBrowserAndItsPlatform) {
    const std::string platform = engine::web::TakeJsText(facts_platform()).value_or("");
    ASSERT_FALSE(platform.empty());
    EXPECT_EQ(engine::ReadBrowserFacts().DeviceModel, "Chromium on " + platform);
}

}  // namespace
