/*
 * Quit hooks run at most once; each reload request is counted, then handed to the handler if one
 * is set.
 */
#include "platform/core/Application.h"

namespace engine {

EventToken Application::AddQuitHook(std::function<void()> hook) {
    return _quitHooks.Add(std::move(hook));
}

void Application::RunQuitHooks() {
    if (_quitHooksRan)
        return;
    // Set before the hooks run, so a hook that calls back in here does not start them again.
    _quitHooksRan = true;
    _quitHooks.Invoke();
}

void Application::RequestReloadFirstScene() {
    ++_reloadRequests;
    if (_reload)
        _reload();
}

}  // namespace engine
