/*
 * Drives WindowImpl through its visibility states and checks the state, the events heard, and what
 * happens to the canvas and its group. The fixture builds one game object with both components;
 * Make adds a window to it, wires the components in and starts the log before the test calls Init.
 * A window with the base steps finishes inside Open or Close, while a manual one stays halfway
 * until the test ends the step, which lets Reach stop it in a chosen state. Tests take the log
 * after setup, so later comparisons hold only the events of the calls under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowStatusLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TestWorld.h"
#include "ui/WindowImpl.h"

namespace {

using namespace uitest;

/// A window with the base steps: it opens and closes at once.
class InstantWindow : public WindowImpl {};

/// A window whose steps wait for the test to end them, as an animation would.
class ManualWindow : public WindowImpl {
public:
    void FinishOpening() { WindowOpened(); }
    void FinishClosing() { WindowClosed(); }
    // Running totals over the window's life; tests compare them before and after a call.
    int openings = 0;
    int closings = 0;

protected:
    // Does not report the end of the step, so the window stays Opening until FinishOpening is
    // called.
    void OpenInternal() override { ++openings; }
    void CloseInternal() override { ++closings; }
};

class WindowImplTest : public ::testing::Test {
protected:
    // Declared first because the members below are created from its scene, in declaration order.
    engine::testing::World world;
    engine::GameObject& object = world.GetScene().CreateGameObject("Window");
    engine::Canvas& canvas = object.AddComponent<engine::Canvas>();
    engine::CanvasGroup& group = object.AddComponent<engine::CanvasGroup>();
    StatusLog log;

    template <typename W>
    W& Make() {
        W& window = object.AddComponent<W>();
        window.SetCanvas(canvas);
        window.SetCanvasGroup(group);
        // Listening starts here, ahead of Init, so the Closed event that Init raises is also
        // recorded.
        log.Listen(window, "W");
        return window;
    }

    /// Brings a manual window to `status` from Closed, then forgets the events.
    void Reach(ManualWindow& window, Status status) {
        // The steps build on each other and need a Closed window: Opening takes Open alone, Opened
        // adds FinishOpening, and Closing adds Close on top of both.
        if (status != Status::Closed)
            window.Open();
        if (status == Status::Opened || status == Status::Closing)
            window.FinishOpening();
        if (status == Status::Closing)
            window.Close();
        log.Take();
    }
};

TEST_F(WindowImplTest, InitLeavesTheWindowClosedHiddenAndSwitchedOff) {
    InstantWindow& window = Make<InstantWindow>();
    window.Init();
    EXPECT_EQ(window.VisibilityStatus(), Status::Closed);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"W:Closed"});  // heard once
    EXPECT_FALSE(canvas.Enabled());
    EXPECT_FALSE(group.Enabled());
}

TEST_F(WindowImplTest, BaseStepsOpenAndCloseWithinOneCall) {
    InstantWindow& window = Make<InstantWindow>();
    window.Init();
    log.Take();

    window.Open();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"W:Opening", "W:Opened"}));
    EXPECT_TRUE(canvas.Enabled());
    EXPECT_TRUE(group.Interactable());
    EXPECT_TRUE(group.BlocksRaycasts());

    window.Close();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"W:Closing", "W:Closed"}));
    EXPECT_FALSE(canvas.Enabled());
    EXPECT_FALSE(group.Interactable());
    EXPECT_FALSE(group.BlocksRaycasts());
}

TEST_F(WindowImplTest, OpenedRestoresTheAuthoredInteractableFlag) {
    group.SetInteractable(false);  // authored: the window shows but takes no input
    InstantWindow& window = Make<InstantWindow>();
    window.Init();
    window.Open();
    EXPECT_FALSE(group.Interactable());
    // Only the interactable flag follows the authored value; the group still blocks raycasts once
    // opened.
    EXPECT_TRUE(group.BlocksRaycasts());
}

TEST_F(WindowImplTest, GuardsAcceptOpenOnlyFromClosedAndCloseOnlyFromOpeningOrOpened) {
    struct Case {
        Status from;
        bool open;  ///< Open() when true, Close() otherwise
        Status to;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {Status::Closed, true, Status::Opening, {"W:Opening"}},
        {Status::Opening, true, Status::Opening, {}},
        {Status::Opened, true, Status::Opened, {}},
        {Status::Closing, true, Status::Closing, {}},
        {Status::Closed, false, Status::Closed, {}},
        {Status::Opening, false, Status::Closing, {"W:Closing"}},
        {Status::Opened, false, Status::Closing, {"W:Closing"}},
        {Status::Closing, false, Status::Closing, {}},
    };
    ManualWindow& window = Make<ManualWindow>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(StatusName(c.from)) + (c.open ? " Open" : " Close"));
        // One window serves all the cases, so Init has to bring it back to Closed from whatever
        // state the last case left.
        window.Init();
        Reach(window, c.from);
        ASSERT_EQ(window.VisibilityStatus(), c.from);
        // Read after Reach, whose own calls also run the steps: reaching Closing already adds one
        // opening and one closing.
        const int openings = window.openings;
        const int closings = window.closings;
        c.open ? window.Open() : window.Close();
        EXPECT_EQ(window.VisibilityStatus(), c.to);
        EXPECT_EQ(log.Take(), c.events);
        // The animated step starts only when the guard lets the call through.
        const bool accepted = !c.events.empty();
        // For Close from Opening the event list is not empty, so closings must grow by 1 and
        // openings by 0; for a refused call both stay put.
        EXPECT_EQ(window.openings - openings, accepted && c.open ? 1 : 0);
        EXPECT_EQ(window.closings - closings, accepted && !c.open ? 1 : 0);
    }
}

TEST_F(WindowImplTest, OpenDuringClosingIsIgnoredUntilTheClosingEnds) {
    ManualWindow& window = Make<ManualWindow>();
    window.Init();
    Reach(window, Status::Closing);
    window.Open();
    EXPECT_EQ(window.VisibilityStatus(), Status::Closing);
    window.FinishClosing();
    window.Open();
    // The log was emptied in Reach, so an accepted first Open would show as an extra line before
    // W:Closed.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"W:Closed", "W:Opening"}));
    EXPECT_TRUE(canvas.Enabled());
}

TEST_F(WindowImplTest, WhicheverStepEndsLastSetsTheState) {
    // A window closed while opening whose opening step still completes afterwards.
    ManualWindow& window = Make<ManualWindow>();
    window.Init();
    Reach(window, Status::Opening);
    window.Close();
    window.FinishClosing();
    // A late end of the opening step is not checked against the current state: it moves the window
    // from Closed to Opened.
    window.FinishOpening();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"W:Closing", "W:Closed", "W:Opened"}));
    EXPECT_EQ(window.VisibilityStatus(), Status::Opened);
}

TEST_F(WindowImplTest, HandlersSeeTheNewStateAndMayChangeItAgain) {
    InstantWindow& window = Make<InstantWindow>();
    window.Init();
    log.Take();
    // A listener that closes the window as soon as it is opened: the handler runs inside
    // WindowOpened, which has already stored Opened, so the Close is accepted.
    window.OnVisibilityStatusChanged().Add([&](IWindow& w) {
        // The handler also hears Opening, Closing and Closed, so it must pick out Opened before it
        // acts.
        if (w.VisibilityStatus() == Status::Opened)
            w.Close();
    });
    window.Open();
    // The log reads the state at the moment it is called, so it must hear Opened before the
    // handler closes the window; Make added it first.
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"W:Opening", "W:Opened", "W:Closing", "W:Closed"}));
    EXPECT_EQ(window.VisibilityStatus(), Status::Closed);
    EXPECT_FALSE(canvas.Enabled());
}

}  // namespace
