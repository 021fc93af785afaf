// Every sound of the game, rendered once at load: one clip per definition file of a folder
// (assets/sounds/NAME.json is the cue NAME), in name order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace engine {

class SoundBank {
public:
    SoundBank() = default;
    explicit SoundBank(std::vector<SoundClip> clips);

    /// Reads and renders every "*.json" of `folder`. content::ContentError naming the file on a
    /// bad definition, a file name that is not a cue name (lower-case letters, digits, '_'), or a
    /// folder that is missing or holds no definition.
    static SoundBank LoadFolder(const std::filesystem::path& folder, int sampleRate = 44100);

    std::span<const SoundClip> Clips() const { return _clips; }
    /// Index of the clip named `cue`, or -1. Allocates nothing.
    int IndexOf(std::string_view cue) const;
    const SoundClip* Find(std::string_view cue) const;
    /// Memory of every rendered sample.
    std::size_t Bytes() const;

private:
    std::vector<SoundClip> _clips;  ///< sorted by name
};

}  // namespace engine
