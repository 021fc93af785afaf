/*
 * Feeds browser-style touch, mouse and key events to a mapper and checks what the engine's input
 * sample then reports. The mapper writes into a scripted input source that the fixture owns, so a
 * test sends events first, then calls Sample() and compares held state, pointer, keys and touches.
 * The event methods' return values are checked too: in these tests false marks an event that
 * changed nothing. The last test needs no fixture, because it looks up key codes through a static
 * function.
 */
#include "platform/web/WebInputMapper.h"

#include <gtest/gtest.h>

#include "platform/core/ScriptedInputSource.h"

namespace {

using engine::KeyCode;
using engine::WebInputMapper;

// A 1080 x 1920 screen letterboxed into a 540 x 1000 canvas (bars of 20 above and below).
class WebInputMapperTest : public ::testing::Test {
protected:
    WebInputMapperTest() : mapper(input, {1080.0f, 1920.0f}) {
        // The scale is the smaller of 540/1080 and 1000/1920, so 0.5, and the picture is 540 x
        // 960. Canvas y 500 therefore maps to (500 - 20) / 0.5 = 960.
        mapper.SetLayout(540, 1000, engine::FitLetterbox(540, 1000, 1080, 1920));
    }

    // Returns a copy, so a sample a test has kept is not altered by later calls.
    engine::InputSample Sample() {
        input.Sample(sample);
        return sample;
    }

    // Declared before the mapper, whose constructor takes it.
    engine::ScriptedInputSource input;
    WebInputMapper mapper;
    engine::InputSample sample;
};

TEST_F(WebInputMapperTest, AFingerHoldsUntilTheLastOneLiftsAndMapsThroughTheLetterbox) {
    // The canvas's centre is the screen's; its top edge (under the bar) is the screen's top.
    EXPECT_EQ(mapper.ToScreen({270.0f, 500.0f}), glm::vec2(540.0f, 960.0f));
    EXPECT_TRUE(mapper.TouchStart(17, {270.0f, 500.0f}));
    EXPECT_TRUE(mapper.TouchStart(4, {100.0f, 900.0f}));
    EXPECT_FALSE(mapper.TouchStart(17, {0.0f, 0.0f}));  // the browser repeats a start
    engine::InputSample s = Sample();
    EXPECT_TRUE(s.PrimaryHeld);
    ASSERT_EQ(s.Touches.size(), 2u);
    // The browser's ids 17 and 4 become 0 and 1, in the order the fingers landed.
    EXPECT_EQ(s.Touches[0].FingerId, 0);
    EXPECT_EQ(s.Touches[1].FingerId, 1);
    // Still the first finger's point, although the second landed later.
    EXPECT_EQ(s.PointerPosition, glm::vec2(540.0f, 960.0f));

    EXPECT_TRUE(mapper.TouchEnd(17, false));
    EXPECT_TRUE(Sample().PrimaryHeld);
    EXPECT_FALSE(mapper.TouchEnd(17, false));  // already lifted
    EXPECT_TRUE(mapper.TouchEnd(4, true));
    EXPECT_FALSE(Sample().PrimaryHeld);
    EXPECT_FALSE(mapper.Held());
    EXPECT_FALSE(mapper.TouchMove(4, {1.0f, 1.0f}));
}

TEST_F(WebInputMapperTest, TheMouseAndTheSpaceBarHoldTogetherAndBothMustLetGo) {
    mapper.MouseButton(true, {270.0f, 500.0f});
    EXPECT_TRUE(mapper.Key("Space", true, false));
    mapper.MouseButton(false, {270.0f, 500.0f});
    EXPECT_TRUE(Sample().PrimaryHeld);
    EXPECT_FALSE(mapper.Key("Space", true, true));  // a repeat changes nothing
    EXPECT_TRUE(mapper.Key("Space", false, false));
    EXPECT_FALSE(Sample().PrimaryHeld);
}

TEST_F(WebInputMapperTest, WasdAndTheArrowsShareAKeyAndReleaseAllLetsEverythingGo) {
    EXPECT_TRUE(mapper.Key("KeyA", true, false));
    EXPECT_TRUE(mapper.Key("ArrowLeft", true, false));
    // ArrowLeft still holds the shared key, so this release must not clear it.
    EXPECT_TRUE(mapper.Key("KeyA", false, false));
    EXPECT_TRUE(Sample().KeysHeld.test(static_cast<std::size_t>(KeyCode::LeftArrow)));
    EXPECT_TRUE(mapper.TouchStart(1, {10.0f, 10.0f}));
    Sample();  // the touch has begun (one that begins and ends between samples reports Began)
    mapper.ReleaseAll();
    const engine::InputSample s = Sample();
    EXPECT_FALSE(s.KeysHeld.test(static_cast<std::size_t>(KeyCode::LeftArrow)));
    EXPECT_FALSE(s.PrimaryHeld);
    ASSERT_EQ(s.Touches.size(), 1u);
    EXPECT_EQ(s.Touches[0].Phase, engine::TouchPhase::Canceled);
    EXPECT_EQ(mapper.Touches(), 0u);
}

TEST(WebInputMapperKeys, DomCodesNameTheEngineKeys) {
    struct Case {
        const char* Code;
        KeyCode Key;
    };
    // The None rows sit just off a valid form: F0 and F13 fall outside F1 to F12, Keya has a
    // lower-case letter, KeyAB has one letter too many.
    const Case cases[] = {
        {"KeyA", KeyCode::A},          {"KeyZ", KeyCode::Z},
        {"Digit0", KeyCode::Alpha0},   {"Digit9", KeyCode::Alpha9},
        {"F1", KeyCode::F1},           {"F12", KeyCode::F12},
        {"Space", KeyCode::Space},     {"Enter", KeyCode::Return},
        {"ArrowUp", KeyCode::UpArrow}, {"Backquote", KeyCode::BackQuote},
        {"F13", KeyCode::None},        {"F0", KeyCode::None},
        {"Keya", KeyCode::None},       {"KeyAB", KeyCode::None},
        {"", KeyCode::None},           {"Fx", KeyCode::None},
        {"MetaLeft", KeyCode::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebInputMapper::KeyFor(c.Code), c.Key) << c.Code;
}

}  // namespace
