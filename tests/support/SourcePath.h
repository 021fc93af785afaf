// Files of the source tree for tests: ctest runs them with QV_SOURCE_DIR set; a binary started by
// hand from the checkout finds them in the working folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

inline std::filesystem::path SourcePath(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return root != nullptr ? std::filesystem::path(root) / relative
                           : std::filesystem::path(relative);
}

}  // namespace testsupport
