/*
 * Checks the event type with small handlers that write to a string journal, whose order and
 * content then show which of them ran. The cases go from plain raises and removals to handlers
 * that change the list while it is being raised: they remove themselves or others, add, clear,
 * raise again or throw. Handlers reach the journal through a pointer or a reference, so it must
 * outlive every raise.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"

using engine::Event;
using engine::EventToken;
using ::testing::ElementsAre;

namespace {

// Two members with the same signature let one object subscribe in two ways. With the name "a" and
// the value 1 they write "a:1" and "a other:1", so the journal tells them apart.
struct Listener {
    std::vector<std::string>* Journal;
    std::string Name;
    void OnValue(int v) { Journal->push_back(Name + ":" + std::to_string(v)); }
    void OnOther(int v) { Journal->push_back(Name + " other:" + std::to_string(v)); }
};

TEST(EventTest, RaisesInSubscriptionOrderAndNothingWithoutHandlers) {
    Event<int> e;
    e.Invoke(1);  // no handlers: nothing happens
    std::vector<std::string> j;
    Listener a{&j, "a"}, b{&j, "b"};
    e.Add(&a, &Listener::OnValue);
    e.Add([&](int v) { j.push_back("lambda:" + std::to_string(v)); });
    e.Add(&b, &Listener::OnValue);
    e(7);
    EXPECT_THAT(j, ElementsAre("a:7", "lambda:7", "b:7"));
    EXPECT_EQ(e.Count(), 3u);
}

TEST(EventTest, RemovalByObjectAndMemberTakesTheLatestMatchOnly) {
    Event<int> e;
    std::vector<std::string> j;
    Listener a{&j, "a"}, b{&j, "b"};
    e.Add(&a, &Listener::OnValue);
    e.Add(&a, &Listener::OnOther);
    e.Add(&b, &Listener::OnValue);
    e.Add(&a, &Listener::OnValue);
    // The pair was added first and last. Taking the last leaves "a:1" at the head of the journal;
    // taking the first would have given "a other:1", "b:1", "a:1".
    e.Remove(&a, &Listener::OnValue);  // the second subscription of the pair
    e.Remove(&b, &Listener::OnOther);  // never subscribed: ignored
    e(1);
    EXPECT_THAT(j, ElementsAre("a:1", "a other:1", "b:1"));
    j.clear();
    e.RemoveAll(&a);
    e(2);
    EXPECT_THAT(j, ElementsAre("b:2"));
}

TEST(EventTest, HandlerRemovingItselfDuringARaise) {
    Event<> e;
    std::vector<std::string> j;
    // Declared before the handler, which captures it by reference: Add returns the token only once
    // the handler exists, and the handler reads it later, during the raise.
    EventToken self = 0;
    self = e.Add([&] {
        j.push_back("once");
        e.Remove(self);
    });
    e.Add([&] { j.push_back("always"); });
    e();
    e();
    EXPECT_THAT(j, ElementsAre("once", "always", "always"));
    EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, HandlersRemovedBeforeTheirTurnAreSkippedAndAddedOnesWait) {
    Event<> e;
    std::vector<std::string> j;
    EventToken second = 0;
    e.Add([&] {
        j.push_back("first");
        e.Remove(second);
        e.Add([&] { j.push_back("added"); });
    });
    second = e.Add([&] { j.push_back("second"); });
    e();
    EXPECT_THAT(j, ElementsAre("first"));
    j.clear();
    // The first handler subscribes one more "added" here, but that one waits in its turn, so the
    // entry appears once.
    e();
    EXPECT_THAT(j, ElementsAre("first", "added"));
}

TEST(EventTest, HandlerThatSubscribesManyKeepsRunningSafely) {
    // Growth of the list during a raise must not move the handler that is running.
    Event<> e;
    std::vector<std::string> j;
    std::string big(64, 'x');  // large capture: the callable lives outside the function object
    e.Add([&e, &j, big] {
        for (int i = 0; i < 100; ++i)
            e.Add([] {});
        // Reads the capture after the hundred additions, when a list that had grown by moving its
        // handlers would already have lost it.
        j.push_back(big.substr(0, 3));
    });
    e();
    EXPECT_THAT(j, ElementsAre("xxx"));
    EXPECT_EQ(e.Count(), 101u);
}

TEST(EventTest, ClearDuringARaiseStopsTheRest) {
    Event<> e;
    std::vector<std::string> j;
    e.Add([&] {
        j.push_back("first");
        e.Clear();
    });
    e.Add([&] { j.push_back("second"); });
    e();
    EXPECT_THAT(j, ElementsAre("first"));
    EXPECT_TRUE(e.Empty());
    e();
    EXPECT_EQ(j.size(), 1u);
}

TEST(EventTest, NestedRaiseAndThrowingHandlerLeaveTheListConsistent) {
    Event<int> e;
    std::vector<std::string> j;
    EventToken t = 0;
    t = e.Add([&](int depth) {
        j.push_back("d" + std::to_string(depth));
        // Depth 0 raises again from inside the handler, and depth 1 then removes that handler
        // while both raises are still under way.
        if (depth == 0)
            e(1);
        if (depth == 1)
            e.Remove(t);
    });
    e(0);
    EXPECT_THAT(j, ElementsAre("d0", "d1"));
    EXPECT_TRUE(e.Empty());

    e.Add([](int) { throw std::runtime_error("handler failed"); });
    EventToken dead = e.Add([](int) {});
    EXPECT_THROW(e(0), std::runtime_error);
    // The throw ended the raise early, so this removal checks that the list still takes changes:
    // two handlers become one.
    e.Remove(dead);
    EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, CopiesKeepTheSubscriptionsAndTokens) {
    Event<int> e;
    int calls = 0;
    const EventToken token = e.Add([&](int) { ++calls; });
    Event<int> copy = e;
    copy(1);
    EXPECT_EQ(calls, 1);
    // A token given out by the original also names the subscription in the copy, yet removing it
    // there leaves the original's own in place.
    copy.Remove(token);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(e.Count(), 1u);
    Event<int> moved = std::move(e);
    moved(2);
    EXPECT_EQ(calls, 2);
}

}  // namespace
