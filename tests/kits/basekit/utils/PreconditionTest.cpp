// The argument checks run on hot paths (a bullet's return to its pool, every frame): one that
// passes must not build its message.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "kits/basekit/utils/Precondition.h"
#include "support/CountingNew.h"

namespace {

using KOZ::Kit::BaseKit::Utils::Precondition;

// The four values reach CheckNotNull as different kinds (raw pointer, optional, shared pointer,
// std::function), so a message built for one kind alone would still be caught.
TEST(PreconditionTest, APassingCheckWithALongMessageAllocatesNothing) {
    const int value = 1;
    const std::optional<int> present = 2;
    const auto shared = std::make_shared<int>(3);
    const std::function<void()> callable = [] {};
    // Read after the values above are built, because make_shared allocates too; the difference
    // then covers just the loop. Each literal is longer than common small-string buffers, so
    // converting one to std::string would reach the heap and be counted.
    const std::uint64_t before = testsupport::HeapAllocations();
    for (int i = 0; i < 10; ++i) {
        Precondition::CheckNotNull(&value, "The object carries no Bullet, and more words");
        Precondition::CheckNotNull(present, "An optional value that is present after all");
        Precondition::CheckNotNull(shared, "A shared pointer that points at something real");
        Precondition::CheckNotNull(callable, "A callable that holds a function to call later");
    }
    EXPECT_EQ(testsupport::HeapAllocations() - before, 0u);
}

TEST(PreconditionTest, AFailingCheckThrowsItsMessage) {
    const int* none = nullptr;
    const std::string message = "The object carries no Bullet";
    try {
        Precondition::CheckNotNull(none, message);
        // FAIL returns from the test, so a missing throw here also skips the default-message half
        // below.
        FAIL() << "no throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
    try {
        // With no message argument, the exception carries the default text compared below.
        Precondition::CheckNotNull(std::optional<int>{});
        FAIL() << "no throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Object is null");
    }
}

}  // namespace
