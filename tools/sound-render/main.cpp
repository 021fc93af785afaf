// sound-render: renders sound definitions to WAV files to listen to, and prints what can be
// checked without ears: length, peak, loudness over time and pitch at the start and the end.
//
//   sound-render [--rate HZ] [--out FOLDER] [--no-wav] PATH...
//
// PATH is one definition (NAME.json) or a folder of them (read as the game's sound bank reads
// assets/sounds). Each sound becomes FOLDER/NAME.wav (default: the working folder).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Wav.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/SoundDefinition.h"
#include "platform/audio/SoundSynth.h"

namespace {

constexpr const char* Usage =
    "usage: sound-render [--rate HZ] [--out FOLDER] [--no-wav] PATH...\n"
    "  PATH          a sound definition (NAME.json) or a folder of them\n"
    "  --rate HZ     sample rate (default 44100)\n"
    "  --out FOLDER  where NAME.wav files go (default: the working folder)\n"
    "  --no-wav      only print the figures\n";

/// Sign changes per second over [begin, end).
double CrossingRate(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end,
                    int rate) {
    // Zero samples are skipped and the last nonzero sign is kept, so 5, 0, -3 counts as one
    // crossing and 5, 0, 3 as none. A plain tone crosses twice per cycle, so 440 Hz reads as about
    // 880.
    int crossings = 0;
    int last = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int sign = s[i] > 0 ? 1 : (s[i] < 0 ? -1 : 0);
        if (sign != 0 && last != 0 && sign != last)
            ++crossings;
        if (sign != 0)
            last = sign;
    }
    return end > begin ? crossings * static_cast<double>(rate) / static_cast<double>(end - begin)
                       : 0.0;
}

// Root mean square in sample units. The sum is a double because a few squares of full-scale
// samples would overflow an int. An empty range gives 0 instead of dividing by zero.
double Rms(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

void PrintFigures(const engine::SoundClip& clip) {
    const auto& s = clip.Samples;
    // Held as an int because -32768 has magnitude 32768, one more than a 16-bit sample can hold.
    int peak = 0;
    for (std::int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    const std::size_t tenth = std::max<std::size_t>(1, s.size() / 10);
    std::printf("%-16s %6.3f s %7zu samples  peak %5d (%.2f)  voices %d\n", clip.Name.c_str(),
                clip.Seconds(), s.size(), peak, peak / 32767.0, clip.MaxVoices);
    if (s.size() < 10)
        return;  // too short for tenths
    // Loudness of each tenth against the peak, as a row of levels 0..9.
    std::string envelope;
    for (std::size_t w = 0; w < 10; ++w) {
        const std::size_t begin = std::min(s.size(), w * tenth);
        // The last window runs to the end and takes the remainder of the division: 1005 samples
        // make nine windows of 100 and one of 105.
        const std::size_t end = w == 9 ? s.size() : std::min(s.size(), begin + tenth);
        // Measured against the clip's own peak, so the row shows the shape of the sound and not
        // its absolute loudness. A steady sine gives about 0.707, shown as 7. A silent clip has
        // peak 0 and shows zeros.
        const double level = peak > 0 ? Rms(s, begin, end) / peak : 0.0;
        // The clamp keeps each level to one digit: a window held at the peak gives 1.0, which
        // would be 10 and is shown as 9.
        envelope.push_back(
            static_cast<char>('0' + std::clamp(static_cast<int>(level * 10.0), 0, 9)));
    }
    std::printf("  envelope %s  crossings/s first tenth %6.0f, last tenth %6.0f  ends %d..%d\n",
                envelope.c_str(), CrossingRate(s, 0, tenth, clip.SampleRate),
                CrossingRate(s, s.size() - tenth, s.size(), clip.SampleRate),
                s.empty() ? 0 : s.front(), s.empty() ? 0 : s.back());
}

// The end check refuses trailing text such as "44100Hz". The rate may already hold an out-of-range
// number when this returns false, so the caller must not go on with it.
bool ParseRate(std::string_view text, int& rate) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    return error == std::errc() && end == text.data() + text.size() && rate >= 1000 &&
           rate <= 384000;
}

}  // namespace

// Returns 0 on success or after help, 2 for a command line it cannot use and 1 when loading or
// writing fails. Options may stand before or after the paths, since nothing is loaded until the
// whole line is parsed.
int main(int argc, char** argv) {
    int rate = engine::kSoundSampleRate;
    std::filesystem::path out = ".";
    bool writeWav = true;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        // With no value after it, --rate or --out falls through to the dash branch below, which
        // prints the usage and returns 2.
        if (arg == "--rate" && i + 1 < argc) {
            if (!ParseRate(argv[++i], rate)) {
                std::fputs("sound-render: --rate must be a whole number within 1000..384000\n",
                           stderr);
                return 2;
            }
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--no-wav") {
            writeWav = false;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fputs(Usage, stderr);
            return 2;
        } else {
            inputs.emplace_back(arg);
        }
    }
    if (inputs.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }

    // Every input is loaded before anything is printed or written, so an exception from one bad
    // definition ends the run without figures or WAV files for the others.
    try {
        std::vector<engine::SoundClip> clips;
        for (const auto& input : inputs) {
            if (std::filesystem::is_directory(input)) {
                const engine::SoundBank bank = engine::SoundBank::LoadFolder(input, rate);
                // The clips are copied out because the bank is destroyed at the end of this
                // iteration.
                clips.insert(clips.end(), bank.Clips().begin(), bank.Clips().end());
            } else {
                // The clip takes the file name without folder or extension, so sounds/beep.json is
                // written as beep.wav.
                clips.push_back(engine::MakeClip(input.stem().string(),
                                                 engine::SoundDefinition::LoadFile(input), rate));
            }
        }
        if (writeWav)
            std::filesystem::create_directories(out);
        for (const engine::SoundClip& clip : clips) {
            // Printed before the write, so a clip's figures appear even when its file cannot be
            // written.
            PrintFigures(clip);
            const auto path = out / (clip.Name + ".wav");
            if (writeWav && !soundrender::WriteWav(path, clip.Samples, clip.SampleRate)) {
                std::fprintf(stderr, "sound-render: cannot write %s\n", path.string().c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound-render: %s\n", e.what());
        return 1;
    }
    return 0;
}
