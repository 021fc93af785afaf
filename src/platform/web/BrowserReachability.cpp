/*
 * Mirrors the browser's online state in one file-wide flag. The constructor installs the window
 * listeners and seeds the flag from navigator.onLine; later events update it through
 * qv_set_browser_online, and Reachability() only reads it.
 */
#include "platform/web/BrowserReachability.h"

#include <emscripten/emscripten.h>

namespace {

bool g_browserOnline = true;

// clang-format off
EM_JS(int, qv_reachability_listen, (), {
    if (Module.qvReachability) {
        // Each call makes a new function object, so without this removal the old listener would
        // stay registered beside the new one.
        window.removeEventListener("online", Module.qvReachability);
        window.removeEventListener("offline", Module.qvReachability);
    }
    Module.qvReachability = function(event) {
        _qv_set_browser_online(event.type === "online" ? 1 : 0);
    };
    window.addEventListener("online", Module.qvReachability);
    window.addEventListener("offline", Module.qvReachability);
    return navigator.onLine === false ? 0 : 1;
});

EM_JS(void, qv_reachability_stop, (), {
    if (!Module.qvReachability) return;
    window.removeEventListener("online", Module.qvReachability);
    window.removeEventListener("offline", Module.qvReachability);
    Module.qvReachability = undefined;
});
// clang-format on

}  // namespace

// The window's "online" / "offline" listener reports here.
extern "C" EMSCRIPTEN_KEEPALIVE void qv_set_browser_online(int online) {
    g_browserOnline = online != 0;
}

namespace engine {

BrowserReachability::BrowserReachability(bool offline) : _offline(offline) {
    g_browserOnline = qv_reachability_listen() != 0;
}

BrowserReachability::~BrowserReachability() {
    qv_reachability_stop();
}

NetworkReachability BrowserReachability::Reachability() const {
    // The flag keeps following events while held offline, so SetOffline(false) reveals the
    // browser's current state at once.
    if (_offline || !g_browserOnline)
        return NetworkReachability::NotReachable;
    return NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace engine
