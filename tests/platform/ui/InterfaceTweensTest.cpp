/*
 * Checks the tween factories on interface components by running them against a simulated world in
 * steps of 0.1 s. A fixture holds the world, the tweens and the components, and each test starts
 * tweens, advances frames and reads the component back. The first test runs seven cases through
 * one loop, so each case has to finish its tween before the next begins. The other tests cover a
 * delayed fade and a component destroyed in mid-tween.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace {

using engine::Ease;
using engine::Tween;

/// A world with its tweens and one interface object carrying every tweenable component.
class TweenInterfaceTest : public ::testing::Test {
protected:
    // The order of these members matters: the tweens take the world, and the components live in
    // its scene, so the world is built first and destroyed last.
    engine::testing::World world;
    engine::Tweens tweens{world};
    engine::GameObject& object = world.GetScene().CreateGameObject("Panel");
    engine::RectTransform& rect = object.AddComponent<engine::RectTransform>();
    engine::Image& image = object.AddComponent<engine::Image>();
    engine::Text& text = world.GetScene().CreateGameObject("Label").AddComponent<engine::Text>();
    engine::SpriteRenderer& sprite =
        world.GetScene().CreateGameObject("Splash").AddComponent<engine::SpriteRenderer>();
    engine::CanvasGroup& group = object.AddComponent<engine::CanvasGroup>();
};

TEST_F(TweenInterfaceTest, EachFactoryDrivesItsValueFromStartToEnd) {
    // The functions capture the fixture by reference and run only in the loop below, so building
    // the table starts no tween.
    struct Case {
        std::string name;
        std::function<void()> setStart;  ///< puts the value at 0.2
        std::function<Tween()> make;     ///< tweens it to 0.8 in one second
        std::function<float()> read;
        // Address the tween should be registered under, compared as a bare pointer.
        const void* id;
    };
    const Case cases[] = {
        {"anchored x", [&] { rect.SetAnchoredPositionX(0.2f); },
         [&] { return tweens.AnchorPosX(rect, 0.8f, 1.0f); },
         [&] { return rect.AnchoredPosition().x; }, &rect},
        {"anchored y", [&] { rect.SetAnchoredPositionY(0.2f); },
         [&] { return tweens.AnchorPosY(rect, 0.8f, 1.0f); },
         [&] { return rect.AnchoredPosition().y; }, &rect},
        {"image fill", [&] { image.SetFillAmount(0.2f); },
         [&] { return tweens.FillAmount(image, 0.8f, 1.0f); }, [&] { return image.FillAmount(); },
         &image},
        {"image alpha", [&] { image.SetAlpha(0.2f); },
         [&] { return tweens.Fade(image, 0.8f, 1.0f); }, [&] { return image.Color().a; }, &image},
        {"text alpha", [&] { text.SetAlpha(0.2f); }, [&] { return tweens.Fade(text, 0.8f, 1.0f); },
         [&] { return text.Color().a; }, &text},
        {"sprite alpha",
         [&] {
             // Sets all four channels to different values, so the check after the loop would
             // notice a fade that touched red, green or blue.
             sprite.SetColor({0.1f, 0.3f, 0.5f, 0.2f});
         },
         [&] { return tweens.Fade(sprite, 0.8f, 1.0f); }, [&] { return sprite.Color().a; },
         &sprite},
        {"canvas group alpha", [&] { group.SetAlpha(0.2f); },
         [&] { return tweens.Fade(group, 0.8f, 1.0f); }, [&] { return group.Alpha(); }, &group},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setStart();
        c.make().SetEase(Ease::Linear);
        EXPECT_EQ(tweens.ActiveCount(c.id), 1);  // the component is the id
        // Five frames make 0.5 s, half the duration: 0.2 + 0.6 * 0.5 = 0.5 with linear easing.
        world.StepFrames(5, 0.1f);
        EXPECT_NEAR(c.read(), 0.5f, 1e-5f);
        // Brings the total to 1.1 s, one frame past the end, so rounding in the summed steps
        // cannot leave the tween unfinished. The value must stop at 0.8 and not overshoot.
        world.StepFrames(6, 0.1f);
        EXPECT_FLOAT_EQ(c.read(), 0.8f);
        // Without an id the count covers every tween. The two anchored cases share the rect as id,
        // so a leftover from x would make the count for y 2.
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
    // A fade changes the alpha only.
    EXPECT_EQ(sprite.Color(), glm::vec4(0.1f, 0.3f, 0.5f, 0.8f));
    // Both axes end at 0.8, so the y tween left the finished x alone.
    EXPECT_EQ(rect.AnchoredPosition(), glm::vec2(0.8f, 0.8f));
}

TEST_F(TweenInterfaceTest, FadesStartFromTheAlphaAtTheirStart) {
    group.SetAlpha(1.0f);
    tweens.Fade(group, 0.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.3f);
    world.StepFrames(2, 0.1f);
    // At 0.2 s the 0.3 s delay is still running, so the fade has not yet taken its start value.
    group.SetAlpha(0.5f);
    // In total 0.8 s pass, less 0.3 s of delay. A start taken at creation, from 1.0, would give
    // 0.5 here instead of 0.25.
    world.StepFrames(6, 0.1f);  // 0.5 s of fading from 0.5
    EXPECT_NEAR(group.Alpha(), 0.25f, 1e-5f);
}

TEST_F(TweenInterfaceTest, RemovedComponentEndsItsTweenQuietly) {
    int completes = 0;
    Tween fill = tweens.FillAmount(image, 0.0f, 1.0f).OnComplete([&] { ++completes; });
    Tween slide = tweens.AnchorPosY(rect, 700.0f, 1.0f);
    world.StepFrames(2, 0.1f);
    // Destroys the image component only, at 0.2 s. Its object and the rect stay, so the slide
    // still has its target.
    world.GetScene().Destroy(image);
    // Runs to 1.4 s, well past both durations, so a completion that was merely late would show up
    // too.
    world.StepFrames(12, 0.1f);
    EXPECT_FALSE(fill.IsActive());
    EXPECT_EQ(completes, 0);
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, 700.0f);  // the rest of the object goes on
    EXPECT_FALSE(slide.IsActive());
}

}  // namespace
