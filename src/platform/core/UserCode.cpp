/*
 * Joins host, hook and the exception's description into one line and logs it as an error; an empty
 * hook drops the dot.
 */
#include "platform/core/UserCode.h"

namespace engine {

void ReportUserCodeFailure(ILog& log, std::string_view host, std::string_view hook,
                           std::exception_ptr error) {
    std::string line = "Exception in ";
    line += host;
    if (!hook.empty()) {
        line += '.';
        line += hook;
    }
    line += ": ";
    line += DescribeException(error);
    log.LogError(line);
}

}  // namespace engine
