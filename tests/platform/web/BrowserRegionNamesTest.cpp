/*
 * Checks that two-letter region codes are turned into English names and that anything else gives
 * no name. One test goes through chosen codes, including malformed ones; the other tries every
 * pair of capital letters and checks that the number of names is plausible.
 */
#include "platform/web/BrowserRegionNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(BrowserRegionNames, NamesKnownRegionsAndNothingElse) {
    struct Case {
        // A std::string and not a char pointer, so that the code made of F and a NUL keeps both
        // bytes instead of being read as "F".
        std::string Code;
        std::optional<std::string> Name;
    };
    const Case cases[] = {
        {"FR", "France"},
        {"DE", "Germany"},
        {"JP", "Japan"},
        {"US", "United States"},
        {"GB", "United Kingdom"},
        {"CI", "C\xC3\xB4te d\xE2\x80\x99Ivoire"},  // non-ASCII survives the trip
        {"ZZ", std::nullopt},                       // the browser says "Unknown Region"
        {"XA", std::nullopt},                       // user-assigned, named only for testing
        {"QO", std::nullopt},
        {"AA", std::nullopt},
        {"fr", std::nullopt},
        {"Fr", std::nullopt},
        {"F", std::nullopt},
        {"FRA", std::nullopt},
        {"", std::nullopt},
        {"1F", std::nullopt},
        {"001", std::nullopt},
        {std::string("F\0", 2), std::nullopt},
        {"\xC3\x89", std::nullopt},
    };
    const engine::BrowserRegionNames names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(names.EnglishName(c.Code), c.Name);
    }
}

TEST(BrowserRegionNames, EveryAssignedTwoLetterCodeThatHasANameIsNotTheCodeItself) {
    const engine::BrowserRegionNames names;
    int named = 0;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const std::string code{a, b};
            const auto name = names.EnglishName(code);
            if (!name)
                continue;
            ++named;
            // A lookup that hands back the code when it knows no name would be caught here.
            EXPECT_NE(*name, code);
            EXPECT_FALSE(name->empty());
        }
    }
    // ISO 3166 assigns 249 codes; the browser also names some reserved ones (EU, UN, IC).
    EXPECT_GE(named, 240);
    // Of the 676 pairs tried, most must stay unnamed; a placeholder name given to unknown codes
    // would push the count past this limit.
    EXPECT_LE(named, 300);
}

}  // namespace
