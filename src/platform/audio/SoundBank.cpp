/*
 * Keeps the clips sorted by name so that a cue is found by binary search.
 */
#include "platform/audio/SoundBank.h"

#include <algorithm>
#include <utility>

namespace engine {

// The order must match the comparison in IndexOf; clips of equal name keep their given order, and
// the first is found.
SoundBank::SoundBank(std::vector<SoundClip> clips) : _clips(std::move(clips)) {
    std::stable_sort(_clips.begin(), _clips.end(),
                     [](const SoundClip& a, const SoundClip& b) { return a.Name < b.Name; });
}

int SoundBank::IndexOf(std::string_view cue) const {
    const auto it = std::lower_bound(
        _clips.begin(), _clips.end(), cue,
        [](const SoundClip& clip, std::string_view name) { return clip.Name < name; });
    // The search yields the first name not below the cue: "b" among "a" and "c" lands on "c".
    if (it == _clips.end() || it->Name != cue)
        return -1;
    return static_cast<int>(it - _clips.begin());
}

const SoundClip* SoundBank::Find(std::string_view cue) const {
    const int index = IndexOf(cue);
    return index < 0 ? nullptr : &_clips[static_cast<std::size_t>(index)];
}

std::size_t SoundBank::Bytes() const {
    std::size_t bytes = 0;
    for (const SoundClip& clip : _clips)
        bytes += clip.Bytes();
    return bytes;
}

}  // namespace engine
