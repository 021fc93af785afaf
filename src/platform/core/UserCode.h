// The one policy for exceptions thrown by user code (a hook, a routine step, a tween callback,
// an event handler, a contact): the exception is logged as an error naming the host and the
// hook, and only that call ends. Every caller of user code in the engine goes through here.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace engine {

/// Logs a failure of user code: "Exception in <host>.<hook>: <what>". With an empty hook the
/// host's description names the whole call ("Exception in <host>: <what>"), as DescribeCall does
/// for a component's hooks.
void ReportUserCodeFailure(ILog& log, std::string_view host, std::string_view hook,
                           std::exception_ptr error);

/// Runs `code`; when it throws, logs the failure (the host's description is built only then, by
/// `describeHost()`) and returns false. Nothing escapes.
template <typename Describe, typename F>
bool RunUserCode(ILog& log, Describe&& describeHost, std::string_view hook, F&& code) noexcept {
    try {
        code();
        return true;
    } catch (...) {
        try {
            ReportUserCodeFailure(log, describeHost(), hook, std::current_exception());
        } catch (...) {
            // a log that cannot take the line must not take the frame down with it
        }
        return false;
    }
}

}  // namespace engine
