// A sound definition (assets/sounds/NAME.json) read and rendered as SoundBank::LoadFolder does it:
// a refusal is a ContentError naming the file; an accepted definition renders at the game's rate,
// within the length it declares (a bounded number of samples) and peaking exactly at its volume.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundSynth.h"
#include "platform/json/Content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::Scratch() / "fuzz_cue.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    engine::SoundDefinition definition;
    try {
        definition = engine::SoundDefinition::LoadFile(file);
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckRefusal(e.what(), file.string());
        return 0;
    }
    QV_FUZZ_CHECK(definition.MaxVoices >= 1 && definition.MaxVoices <= 16,
                  std::to_string(definition.MaxVoices) + " voices");
    const engine::SoundClip clip =
        engine::MakeClip("fuzz_cue", definition, engine::kSoundSampleRate);
    const double expected = static_cast<double>(definition.Seconds()) * engine::kSoundSampleRate;
    QV_FUZZ_CHECK(std::abs(static_cast<double>(clip.Samples.size()) - expected) <= 1.0,
                  std::to_string(clip.Samples.size()) + " samples for " +
                      std::to_string(definition.Seconds()) + " s");
    // A clip longer than the longest sound a definition may declare holds a voice for ages.
    QV_FUZZ_CHECK(clip.Seconds() <= 10.0 + 1.0 / engine::kSoundSampleRate,
                  std::to_string(clip.Seconds()) + " s");
    int peak = 0;
    for (const std::int16_t s : clip.Samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    const int target = static_cast<int>(std::round(definition.Volume * 32767.0));
    QV_FUZZ_CHECK(peak == target || peak == 0,
                  "peak " + std::to_string(peak) + ", volume " + std::to_string(target));
    return 0;
}
