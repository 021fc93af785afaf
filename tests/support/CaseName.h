// Readable, stable names for value-parameterised tests: the case's `Name` text when it has one,
// else its index, so CTest lists "BadFiles/not_json" instead of the case's raw bytes.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name;
        if constexpr (requires { info.param.Name; }) {
            for (const char* c = info.param.Name; *c != '\0'; ++c) {
                name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
            }
        }
        return name.empty() ? "case" + std::to_string(info.index) : name;
    }
};

}  // namespace testsupport
