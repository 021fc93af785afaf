/*
 * Draws 200 random UUIDs and checks their form, version, lower case and distinctness.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/device/Uuid.h"

namespace {

TEST(BrowserUuid, RandomUuidsAreVersion4AndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = engine::RandomUuid();
        // Ends the test on malformed text, so the fixed positions read below exist: 14 holds the
        // version digit, 19 the variant digit.
        ASSERT_TRUE(engine::IsUuidText(id)) << id;
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        EXPECT_EQ(id, [&] {
            std::string lower = id;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return lower;
        }());
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
