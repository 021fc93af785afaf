/*
 * Tests two static helpers: one maps a growing index onto a collection whose tail repeats, the
 * other tells whether the mouse is over the interface. The second depends on the world given to
 * InputWrapper and on that world's platform service, so the test adds them one at a time and
 * expects false until both are there.
 */
#include "template/TemplateUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/TestWorld.h"
#include "template/FakePointerOverUi.h"
#include "template/InputWrapper.h"

namespace {

using KOZ::PrototypeTemplate::InputWrapper;
using KOZ::PrototypeTemplate::TemplateUtils;

TEST(TemplateUtilsTest, ModularIndexUsesTheFirstEntriesOnceAndRepeatsTheRest) {
    // Start 2 and length 5 leave three repeating entries. Index 7 is past the end, so it becomes 2
    // + (7 - 2) % 3 = 4.
    const std::vector<int> expected = {0, 1, 2, 3, 4, 2, 3, 4, 2, 3};
    for (int index = 0; index < static_cast<int>(expected.size()); ++index) {
        EXPECT_EQ(TemplateUtils::GetModularIndexOfCollection(index, 2, 5), expected[index])
            << "index " << index;
    }
    struct Case {
        int Index, Start, Length, Expected;
    };
    const Case cases[] = {
        {7, 0, 3, 1},           // everything repeats
        {1000, 4, 5, 4},        // only the last entry repeats
        {1, 3, 2, 1},           // below length: unchanged whatever the range
        {2147483647, 1, 3, 1},  // no overflow at the top of int
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemplateUtils::GetModularIndexOfCollection(c.Index, c.Start, c.Length),
                  c.Expected)
            << c.Index << " " << c.Start << " " << c.Length;
    }
}

TEST(TemplateUtilsTest, ModularIndexWithoutRepeatingRangeIsRefused) {
    // A start at or beyond the length leaves nothing to repeat. The indices are not below the
    // length, so they cannot pass unchanged.
    EXPECT_THROW(TemplateUtils::GetModularIndexOfCollection(5, 5, 5), std::out_of_range);
    EXPECT_THROW(TemplateUtils::GetModularIndexOfCollection(6, 7, 5), std::out_of_range);
}

TEST(TemplateUtilsTest, PointerOverUiAsksTheEventSystemForTheMouse) {
    engine::testing::World world;
    EXPECT_FALSE(TemplateUtils::IsPointerOverUI());  // no world attached

    InputWrapper::SetWorld(&world);
    quorvane_test::FakePointerOverUi ui{world, {0.0f, 0.0f}, {100.0f, 100.0f}};
    world.InputScript().MovePointer({50.0f, 50.0f});
    world.Step();
    EXPECT_FALSE(TemplateUtils::IsPointerOverUI());  // no service

    world.GetPlatform().PointerOverUi = &ui;
    EXPECT_TRUE(TemplateUtils::IsPointerOverUI());
    EXPECT_EQ(ui.LastFingerAsked, -1);
    // The pointer is still inside the rectangle, so only the absent event system can turn the
    // answer to false.
    ui.EventSystemPresent = false;
    EXPECT_FALSE(TemplateUtils::IsPointerOverUI());

    ui.EventSystemPresent = true;
    world.InputScript().MovePointer({150.0f, 50.0f});
    world.Step();
    EXPECT_FALSE(TemplateUtils::IsPointerOverUI());
}

}  // namespace
