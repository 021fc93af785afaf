/*
 * Checks that two build flags select one of the four addresses in a pack, and how the library
 * treats repeated and unknown keys.
 */
#include "kits/basekit/network/UrlLibrary.h"

#include <gtest/gtest.h>

namespace {

using KOZ::Kit::BaseKit::Network::UrlLibrary;
using KOZ::Kit::BaseKit::Network::UrlPack;

// The fields are filled by position: development then production for ww, then the same pair for
// cn. Swapping two of them would select the wrong server.
const UrlPack Events{"https://ww-dev/ev", "https://ww-prod/ev", "https://cn-dev/ev",
                     "https://cn-prod/ev"};

TEST(UrlLibrary, BuildFlagsPickOneOfTheFour) {
    struct Case {
        bool Prod;
        bool Ww;
        const char* Url;
    };
    const Case cases[] = {{true, true, "https://ww-prod/ev"},
                          {true, false, "https://cn-prod/ev"},
                          {false, true, "https://ww-dev/ev"},
                          {false, false, "https://cn-dev/ev"}};
    for (const auto& c : cases) {
        UrlLibrary library(std::map<std::string, UrlPack>{{"events", Events}}, c.Prod, c.Ww);
        EXPECT_EQ(library.GetUrl("events"), c.Url) << c.Prod << c.Ww;
    }
}

TEST(UrlLibrary, FirstPackOfAKeyStaysAndUnknownKeysAreNamed) {
    UrlLibrary library(std::nullopt, true, true);
    library.AddManagedUrl("events", Events);
    // A second pack under a known key is ignored without an error, so "b" must not come back
    // below.
    library.AddManagedUrl("events", UrlPack{"a", "b", "c", "d"});
    EXPECT_EQ(library.GetUrl("events"), "https://ww-prod/ev");
    try {
        // Keys are case-sensitive, and the error text repeats the key as it was asked for.
        library.GetUrl("Events");
        FAIL() << "no error for an unknown key";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Unknown ManagedUrl key - Events");
    }
}

}  // namespace
