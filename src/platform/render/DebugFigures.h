// The engine's and the game's figures that a developer panel shows beside the debug options.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

/// What the panel shows below the options.
struct DebugFigures {
    double FrameMilliseconds = 0.0;   ///< real time of the last displayed frame
    double UpdateMilliseconds = 0.0;  ///< world frames run for it
    double RenderMilliseconds = 0.0;
    int DrawCalls = 0;
    int Objects = 0;
    int Routines = 0;
    int Tweens = 0;
    /// Pool name and its size (inactive / total).
    std::vector<std::pair<std::string, std::string>> Pools;
    int PendingEvents = 0;
    int StoredEvents = 0;
    int Level = 0;  ///< level shown to the player
    double GameSeconds = 0.0;
};

}  // namespace engine
