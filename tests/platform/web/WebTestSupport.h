// Helpers of the browser tests: the loopback peer's address (given by the runner as --peer=URL)
// and a wait that hands control back to the browser, so fetches, timers and storage can answer.
#pragma once

#include <emscripten/emscripten.h>

#include <functional>
#include <string>

namespace webtest {

/// The peer's base address, "http://127.0.0.1:PORT"; empty when the runner gave none.
const std::string& PeerUrl();

/// Polls `poll` and yields to the browser every 5 ms until `done` is true or `seconds` of real
/// time have passed; true when `done` became true.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0,
                      const std::function<void()>& poll = {}) {
    const double deadline = emscripten_get_now() + seconds * 1000.0;
    for (;;) {
        if (poll)
            poll();
        if (done())
            return true;
        if (emscripten_get_now() >= deadline)
            return false;
        emscripten_sleep(5);
    }
}

/// Yields to the browser for `milliseconds` of real time.
inline void Pause(int milliseconds) {
    emscripten_sleep(static_cast<unsigned>(milliseconds));
}

}  // namespace webtest
