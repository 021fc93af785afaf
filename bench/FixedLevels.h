// The shipped fixed levels as the game benchmarks start them: an offline, quiet, autoplayed run
// in a scratch folder, stored at the level asked for, and the pick of the one that scores
// highest on a measure of its first frame.
#pragma once

#include <cstddef>
#include <functional>

#include "ScratchFolder.h"
#include "app/HeadlessRunner.h"
#include "platform/core/Log.h"

namespace bench {

/// The first nine entries of assets/levels/levels.json (stored levels 0..8) are fixed tracks.
constexpr int kFixedLevels = 9;

/// An autoplayed offline run starting at `level`, with no frame budget to speak of.
inline HeadlessRunConfig FixedLevelConfig(int level, const ScratchFolder& data, engine::ILog& log) {
    HeadlessRunConfig config;
    config.Options.Headless = true;
    config.Options.Autoplay = true;
    config.Options.Offline = true;
    config.Options.Quiet = true;
    config.Options.Seed = 3;
    config.Options.Frames = 1000000;
    config.Options.StartLevel = level;
    config.Options.DataDir = data.Path.string();
    config.AssetsDir = QV_ASSETS_DIR;
    config.Log = &log;
    return config;
}

/// The fixed level whose first frame scores highest on `measure` (the first such on a tie).
inline int HighestFixedLevel(engine::ILog& log,
                             const std::function<std::size_t(HeadlessRunner&)>& measure) {
    int best = 0;
    std::size_t most = 0;
    for (int level = 0; level < kFixedLevels; ++level) {
        ScratchFolder data;
        HeadlessRunner runner(FixedLevelConfig(level, data, log));
        runner.Step();
        if (const std::size_t score = measure(runner); score > most) {
            most = score;
            best = level;
        }
    }
    return best;
}

}  // namespace bench
