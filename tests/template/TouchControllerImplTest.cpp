/*
 * Tests when a touch controller calls its start, touching and end steps. A recording subclass
 * notes each call as a letter, and the tests script the input, step one frame and compare the
 * letters of that frame. The steps come from a routine on the host component that starts in the
 * subclass's constructor, so the controller and its host must each be able to go first.
 */
#include "template/TouchControllerImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "template/ControllerTestSupport.h"

namespace {

using KOZ::PrototypeTemplate::TouchControllerImpl;
using quorvane_test::ControllerScene;

// Writes its steps as letters: S(tart), T(ouching), E(nd).
class RecordingController final : public TouchControllerImpl {
public:
    explicit RecordingController(engine::Component& host) { StartUpdateRoutine(host); }
    // Hands over the letters and empties the store in one go, so each check sees only the steps
    // since the last one.
    std::string TakeSteps() { return std::exchange(_steps, {}); }

protected:
    void DoOnTouchStart() override { _steps += 'S'; }
    void DoOnTouching() override { _steps += 'T'; }
    void DoOnTouchEnd() override { _steps += 'E'; }

private:
    std::string _steps;
};

struct TouchControllerTest : ::testing::Test, ControllerScene {};

using Act = std::function<void(engine::testing::World&)>;
struct StepCase {
    std::string Name;
    std::vector<std::pair<Act, std::string>> Frames;  ///< input for the frame, steps expected
};

TEST_F(TouchControllerTest, StepsFollowATouchBegunOutsideTheInterface) {
    const Act none = [](engine::testing::World&) {};
    // The first and last frames of a touch both contain a touching step, hence ST and TE. Where
    // the touch began decides for its whole length: dragging off the button starts nothing, and
    // dragging onto it ends nothing. After a cancel the end comes one frame late and without a
    // touching step.
    const std::vector<StepCase> cases = {
        {"mouse press, hold, release",
         {{[](auto& w) {
               w.Press({500, 500});
           },
           "ST"},
          {[](auto& w) {
               w.Hold({520, 500});
           },
           "T"},
          {[](auto& w) { w.Release(); }, "TE"},
          {none, ""}}},
        {"begun on the button and dragged onto the play area",
         {{[](auto& w) {
               w.Press({50, 50}, true);
           },
           ""},
          {[](auto& w) {
               w.Hold({500, 500});
           },
           ""},
          {[](auto& w) { w.Release(); }, ""},
          {none, ""}}},
        {"begun on the play area and released on the button",
         {{[](auto& w) {
               w.Press({500, 500}, true);
           },
           "ST"},
          {[](auto& w) {
               w.Hold({50, 50});
           },
           "T"},
          {[](auto& w) { w.Release(); }, "TE"}}},
        // A touch the system cancels vanishes without an ended phase; it still ends.
        {"cancelled touch",
         {{[](auto& w) {
               w.InputScript().TouchDown(0, {500, 500});
           },
           "ST"},
          {[](auto& w) { w.InputScript().TouchCancel(0); }, "T"},
          {none, "E"},
          {none, ""}}},
    };
    // One controller serves all the cases, so each must finish with no touch in progress or it
    // would spoil the next.
    RecordingController controller(host);
    for (const StepCase& c : cases) {
        for (std::size_t i = 0; i < c.Frames.size(); ++i) {
            SCOPED_TRACE(c.Name + ", frame " + std::to_string(i + 1));
            c.Frames[i].first(world);
            world.Step();
            EXPECT_EQ(controller.TakeSteps(), c.Frames[i].second);
        }
        EXPECT_FALSE(controller.IsTouching());
    }
}

TEST_F(TouchControllerTest, RoutineEndsWithTheControllerAndWithTheHost) {
    {
        RecordingController controller(host);
        EXPECT_EQ(world.Routines().AliveCount(host), 1u);
    }
    // A controller gone before its host leaves no routine behind that refers to it.
    EXPECT_EQ(world.Routines().AliveCount(host), 0u);
    // Gives a routine wrongly left behind a touch to react to, after its controller has been
    // destroyed.
    world.Press({500, 500});
    world.Step();

    auto controller = std::make_unique<RecordingController>(host);
    // Now the other order: the host goes while the controller still exists.
    world.GetScene().Destroy(host.GetGameObject());
    world.Step();
    EXPECT_EQ(world.Routines().AliveCount(), 0u);
    controller.reset();  // its host is gone: nothing to stop
}

}  // namespace
