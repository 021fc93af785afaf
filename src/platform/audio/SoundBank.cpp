#include "platform/audio/SoundBank.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundSynth.h"
#include "platform/json/Content.h"

namespace engine {

namespace {

bool IsCueName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool ByName(const SoundClip& a, const SoundClip& b) {
    return a.Name < b.Name;
}

}  // namespace

SoundBank::SoundBank(std::vector<SoundClip> clips) : _clips(std::move(clips)) {
    std::sort(_clips.begin(), _clips.end(), ByName);
    const auto twin =
        std::adjacent_find(_clips.begin(), _clips.end(),
                           [](const auto& a, const auto& b) { return a.Name == b.Name; });
    if (twin != _clips.end())
        throw std::invalid_argument("SoundBank: two clips are named " + twin->Name);
}

SoundBank SoundBank::LoadFolder(const std::filesystem::path& folder, int sampleRate) {
    namespace fs = std::filesystem;
    const std::string where = folder.string();
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status))
        throw content::ContentError(where, "", "is missing (the sound definitions' folder)");
    if (!fs::is_directory(status))
        throw content::ContentError(where, "", "is not a folder");

    std::vector<fs::path> files;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() == ".json" && it->is_regular_file(error))
            files.push_back(path);
    }
    if (error)
        throw content::ContentError(where, "", "cannot be listed: " + error.message());
    if (files.empty())
        throw content::ContentError(where, "", "holds no sound definition (*.json)");
    // By name, so that clip indices are the same on every machine.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    std::vector<SoundClip> clips;
    clips.reserve(files.size());
    for (const fs::path& path : files) {
        const std::string cue = path.stem().string();
        if (!IsCueName(cue))
            throw content::ContentError(path.string(), "",
                                        "file name is not a cue name (a..z, 0..9 and '_' only)");
        clips.push_back(MakeClip(cue, SoundDefinition::LoadFile(path), sampleRate));
    }
    return SoundBank(std::move(clips));
}

int SoundBank::IndexOf(std::string_view cue) const {
    const auto it = std::lower_bound(_clips.begin(), _clips.end(), cue,
                                     [](const SoundClip& clip, std::string_view name) {
                                         return std::string_view(clip.Name) < name;
                                     });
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
