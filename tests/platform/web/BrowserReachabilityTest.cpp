/*
 * Checks that reachability follows the window's online and offline events, starts from
 * navigator.onLine, and can be held offline by the program. The tests dispatch the events by hand
 * on the real window and override navigator.onLine where the starting state matters. Two inputs
 * are combined: the network counts as reachable when the browser is online and the hold is off.
 */
#include "platform/web/BrowserReachability.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

namespace {

using engine::BrowserReachability;
using engine::NetworkReachability;

// clang-format off
EM_JS(void, reach_dispatch, (const char* type), { window.dispatchEvent(new Event(UTF8ToString(type))); });
EM_JS(void, reach_browser_says_offline, (int offline), {
    if (offline) Object.defineProperty(navigator, "onLine", {configurable: true, get: function() { return false; }});
    else delete navigator.onLine;
});
EM_JS(int, reach_is_listening, (), { return Module.qvReachability ? 1 : 0; });
// clang-format on

TEST(BrowserReachability, FollowsTheWindowsOnlineAndOfflineEvents) {
    BrowserReachability reachability;
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    reach_dispatch("offline");
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::NotReachable);
    EXPECT_FALSE(reachability.IsReachable());
    // A repeated event must leave the state as it is, not toggle it.
    reach_dispatch("offline");
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::NotReachable);
    reach_dispatch("online");
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST(BrowserReachability, HeldOfflineWhateverTheBrowserSays) {
    BrowserReachability reachability(true);
    EXPECT_TRUE(reachability.IsOffline());
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::NotReachable);
    // The hold outranks the browser's event; the online state shows through once SetOffline(false)
    // lifts the hold.
    reach_dispatch("online");
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::NotReachable);
    reachability.SetOffline(false);
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    reach_dispatch("offline");  // not held, yet the browser is offline
    EXPECT_EQ(reachability.Reachability(), NetworkReachability::NotReachable);
    reach_dispatch("online");
}

TEST(BrowserReachability, StartsFromNavigatorOnLineAndStopsListeningWhenGone) {
    // Has to come before the object is made, because no event is sent here and the starting value
    // can come from navigator.onLine alone.
    reach_browser_says_offline(1);
    {
        BrowserReachability reachability;
        EXPECT_EQ(reachability.Reachability(), NetworkReachability::NotReachable);
        EXPECT_EQ(reach_is_listening(), 1);
    }
    // Removes the override before `again` is built, which would otherwise start offline too.
    reach_browser_says_offline(0);
    EXPECT_EQ(reach_is_listening(), 0);
    BrowserReachability again;
    EXPECT_EQ(again.Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace
