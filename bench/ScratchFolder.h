// A fresh folder under the system's temporary folder, removed afterwards, so every benchmark run
// of the game starts from level 0 with no saved files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace bench {

struct ScratchFolder {
    std::filesystem::path Path;
    ScratchFolder() {
        // A name of one length, so that the allocation numbers of a run are the same in the next
        // (paths are built in heap strings).
        std::random_device seed;
        char name[32];
        std::snprintf(name, sizeof name, "qv-bench-game-%010u", static_cast<unsigned>(seed()));
        Path = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(Path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace bench
