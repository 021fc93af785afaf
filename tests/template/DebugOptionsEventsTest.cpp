// The static debug hooks: delivery to subscribers, removal, and the reset that scene loads and
// tests rely on.
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/StaticState.h"
#include "support/TestWorld.h"
#include "template/DebugOptionsEvents.h"

using KOZ::PrototypeTemplate::DebugOptionsEvents;

namespace {

// Records what the hooks deliver. It is subscribed by address, so it has to stay alive for as long
// as a hook may still call it.
struct Listener {
    std::vector<int> Levels;
    int Resets = 0;
    void OnLevel(int level) { Levels.push_back(level); }
    void OnReset() { ++Resets; }
};

TEST(DebugOptionsEventsTest, DeliversArgumentsUntilTheSubscriberRemovesItself) {
    engine::testing::World world;
    Listener listener;
    DebugOptionsEvents::OnLevelChanged.Add(&listener, &Listener::OnLevel);
    DebugOptionsEvents::OnReset.Add(&listener, &Listener::OnReset);
    // Starts at a value that is never sent, so an undelivered call would be noticed.
    int currency = -1;
    DebugOptionsEvents::OnCurrencyChanged.Add([&](int value) { currency = value; });

    DebugOptionsEvents::OnLevelChanged.Invoke(5);
    DebugOptionsEvents::OnReset.Invoke();
    DebugOptionsEvents::OnCurrencyChanged.Invoke(250);
    // Hooks without subscribers are skipped.
    DebugOptionsEvents::OnWinLevel.Invoke();
    DebugOptionsEvents::OnLoseLevel.Invoke();
    // Removal names the same object and method as the subscription did. The 6 sent afterwards must
    // not arrive, which leaves only the 5 in Levels.
    DebugOptionsEvents::OnLevelChanged.Remove(&listener, &Listener::OnLevel);
    DebugOptionsEvents::OnLevelChanged.Invoke(6);

    EXPECT_EQ(listener.Levels, std::vector<int>{5});
    EXPECT_EQ(listener.Resets, 1);
    EXPECT_EQ(currency, 250);
}

TEST(DebugOptionsEventsTest, EverySceneLoadDropsTheSubscriptions) {
    engine::testing::World world;
    Listener listener;
    // Subscribes to all five hooks. OnWinLevel and OnLoseLevel borrow the OnReset handler because
    // they take no argument either; the hooks are not raised here, so what the handlers do does
    // not matter.
    const auto subscribeAll = [&] {
        DebugOptionsEvents::OnReset.Add(&listener, &Listener::OnReset);
        DebugOptionsEvents::OnWinLevel.Add(&listener, &Listener::OnReset);
        DebugOptionsEvents::OnLoseLevel.Add(&listener, &Listener::OnReset);
        DebugOptionsEvents::OnCurrencyChanged.Add(&listener, &Listener::OnLevel);
        DebugOptionsEvents::OnLevelChanged.Add(&listener, &Listener::OnLevel);
    };
    // Empty is asked of each hook separately, so a single one left out of the reset makes the
    // check fail.
    const auto allEmpty = [] {
        return DebugOptionsEvents::OnReset.Empty() && DebugOptionsEvents::OnWinLevel.Empty() &&
               DebugOptionsEvents::OnLoseLevel.Empty() &&
               DebugOptionsEvents::OnCurrencyChanged.Empty() &&
               DebugOptionsEvents::OnLevelChanged.Empty();
    };

    subscribeAll();
    world.LoadScene({"Game", nullptr});
    EXPECT_TRUE(allEmpty());

    // The scene load has already emptied the hooks, so they must be filled again; otherwise the
    // check after ResetAll would pass even if it did nothing.
    subscribeAll();
    engine::StaticState::ResetAll();
    EXPECT_TRUE(allEmpty());
}

}  // namespace
