// The browser test program's entry: takes the runner's --peer=URL, then runs GoogleTest.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "WebTestSupport.h"

namespace {
std::string g_peerUrl;
}

const std::string& webtest::PeerUrl() {
    return g_peerUrl;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--peer="))
            g_peerUrl = std::string(arg.substr(7));
    }
    return RUN_ALL_TESTS();
}
