// A recorded session: what the game saw (seed, frame step, start level, the held spans with
// their press points, the taps), so that a replay gives the same game frame for frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "app/RunOptions.h"

struct ReplayTap {
    double Time = 0.0;      ///< game seconds when the tap came (before the next frame)
    glm::vec2 Point{0.0f};  ///< screen pixels from the bottom-left
};

struct Replay {
    static constexpr int Version = 1;

    std::uint32_t Seed = 0;
    double Dt = 1.0 / 60.0;
    /// The stored level (from 0) of the first level load.
    int StartLevel = 0;
    /// Frames run (0: stopped before the first).
    long Frames = 0;
    /// Held spans of game time, in order; a frame is held when its start lies in [Start, End).
    std::vector<HoldInterval> Holds;
    /// Where each span's press went, parallel to Holds.
    std::vector<glm::vec2> Points;
    std::vector<ReplayTap> Taps;

    /// The file's text (one compact JSON object; numbers read back exactly).
    std::string ToJson() const;
    /// Parses a replay text; engine::content::ContentError naming `file` and the field.
    static Replay Parse(std::string_view text, const std::string& file);
    /// Reads a file; ContentError for a missing or unreadable file too.
    static Replay Read(const std::filesystem::path& path);
    /// Writes atomically (a temporary file beside it, then a rename); std::runtime_error naming
    /// the path on failure.
    void Write(const std::filesystem::path& path) const;
};

/// "0.5-1.25,3-4.5": the spans in the --input form, each number the shortest text that reads
/// back as the same double.
std::string FormatHoldIntervals(const std::vector<HoldInterval>& spans);
