#include "platform/web/BrowserVibration.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::BrowserVibration;

// Stands in for the page's navigator.vibrate: records the lengths asked for and answers `accept`
// (the Vibration API answers false when the page may not vibrate); `present` 0 removes it.
// clang-format off
EM_JS(void, vibrate_stand_in, (int present, int accept), {
    Module.qvVibrations = [];
    var stand = present ? function(ms) { Module.qvVibrations.push(ms); return !!accept; } : undefined;
    Object.defineProperty(navigator, "vibrate", {configurable: true, value: stand});
});
// Deleting the own property uncovers the browser's own vibrate again.
EM_JS(void, vibrate_restore, (), { delete navigator.vibrate; });
EM_JS(int, vibrate_count, (), { return Module.qvVibrations.length; });
// With an empty log the index is -1 and the value undefined, which `| 0` turns into 0.
EM_JS(int, vibrate_last, (), { return Module.qvVibrations[Module.qvVibrations.length - 1] | 0; });
// clang-format on

class VibrateRecorder {
public:
    explicit VibrateRecorder(bool present, bool accept = true) {
        vibrate_stand_in(present, accept);
    }
    ~VibrateRecorder() { vibrate_restore(); }
    int Count() const { return vibrate_count(); }
    int Last() const { return vibrate_last(); }
};

TEST(BrowserVibration, VibratesForThePulsesLengthWhenAMotorRuns) {
    struct Case {
        float Low;
        float High;
        unsigned Milliseconds;
        bool Plays;
    };
    const Case cases[] = {
        {0.5f, 0.6f, 60, true},  {0.0f, 0.2f, 20, true}, {0.45f, 0.0f, 110, true},
        {0.0f, 0.0f, 60, false}, {NAN, 0.0f, 60, false}, {-1.0f, -1.0f, 60, false},
        {0.5f, 0.5f, 0, false},
    };
    VibrateRecorder recorder(true);
    BrowserVibration vibration;
    EXPECT_TRUE(BrowserVibration::Available());
    int calls = 0;
    // One running motor is enough: 0.45 and 0 play for 110 ms. Zero, negative and NaN strengths do
    // not count as running, and a length of 0 plays nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Milliseconds);
        EXPECT_EQ(vibration.Rumble(c.Low, c.High, c.Milliseconds), c.Plays);
        calls += c.Plays;
        // Checked for the silent cases too, so a pulse that should not play must not even reach
        // the browser.
        EXPECT_EQ(recorder.Count(), calls);
        if (c.Plays)
            EXPECT_EQ(recorder.Last(), static_cast<int>(c.Milliseconds));
    }
}

TEST(BrowserVibration, ARefusingOrMissingVibrationApiPlaysNothing) {
    {
        VibrateRecorder refusing(true, false);
        EXPECT_TRUE(BrowserVibration::Available());
        EXPECT_FALSE(BrowserVibration().Rumble(0.5f, 0.5f, 60));
        // The browser was asked once; its false answer is what makes Rumble return false.
        EXPECT_EQ(refusing.Count(), 1);
    }
    // An own property holding undefined hides the real function, so the API looks missing even in
    // a browser that has it.
    VibrateRecorder missing(false);
    EXPECT_FALSE(BrowserVibration::Available());
    EXPECT_FALSE(BrowserVibration().Rumble(0.5f, 0.5f, 60));
    EXPECT_EQ(missing.Count(), 0);
}

}  // namespace
