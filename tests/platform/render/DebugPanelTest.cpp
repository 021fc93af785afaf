/*
 * Drives a RecordingDebugPanel the way a user would, pressing actions and entering values by
 * option name, with no real panel on screen. Options arrive in named containers and work through
 * callbacks that capture the test's locals, so effects show up in those locals.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/render/RecordingDebugPanel.h"

using engine::DebugOption;
using engine::RecordingDebugPanel;

TEST(RecordingDebugPanel, PressesActionsAndEditsIntFieldsThroughTheRegisteredContainer) {
    RecordingDebugPanel panel;
    int wins = 0;
    int level = 0;
    panel.AddOptionContainer({"DebugOptions",
                              {DebugOption::Action("Cheats", "WinGame", [&] { ++wins; }),
                               DebugOption::Int(
                                   "Cheats", "Level", [&] { return level; },
                                   [&](int v) {
                                       // Refuses negatives: entering -1 leaves level at 3, and
                                       // Enter returns the value read back, not the one passed in.
                                       if (v >= 0)
                                           level = v;
                                   }),
                               DebugOption::Action("Debug", "Reset", [&] {
                                   // Removes the container that holds this running lambda, so
                                   // Press must cope with the option vanishing during the call.
                                   panel.RemoveOptionContainer("DebugOptions");
                               })}});

    panel.Press("WinGame");
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(panel.Enter("Level", 3), 3);
    EXPECT_EQ(panel.Enter("Level", -1), 3) << "the field shows what the setter kept";
    // Level exists but is an int field, so pressing it throws just as an unknown name does.
    EXPECT_THROW(panel.Press("Level"), std::out_of_range);
    EXPECT_THROW(panel.Read("Missing"), std::out_of_range);

    // An action may take its own container away while it runs.
    panel.Press("Reset");
    EXPECT_TRUE(panel.Containers().empty());
    EXPECT_EQ(panel.Find("WinGame"), nullptr);
}

TEST(RecordingDebugPanel, ReplacesAContainerOfTheSameNameAndKeepsContainersAcrossTeardown) {
    RecordingDebugPanel panel;
    panel.AddOptionContainer({"Options", {DebugOption::Action("A", "First", [] {})}});
    panel.AddOptionContainer({"Options", {DebugOption::Action("A", "Second", [] {})}});
    panel.DestroyPanel();

    // Two adds leave one container, and it outlives DestroyPanel.
    ASSERT_EQ(panel.Containers().size(), 1u);
    EXPECT_EQ(panel.Find("First"), nullptr);
    EXPECT_NE(panel.Find("Second"), nullptr);
    EXPECT_EQ(panel.AddCount(), 2);
    EXPECT_EQ(panel.DestroyCount(), 1);
}
