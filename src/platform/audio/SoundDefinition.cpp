/*
 * Reads a sound's synthesizer parameters from JSON and refuses values outside their ranges. Fields
 * left out keep the defaults of SoundDefinition, and the checks run on the resulting values,
 * defaults included. Order matters in Parse: the envelope comes first, because its total length is
 * checked and then limits the pitch jumps.
 */
#include "platform/audio/SoundDefinition.h"

#include <limits>
#include <string>

#include "platform/json/Content.h"

namespace engine {

namespace {

using content::Node;

// Long enough for any jingle; a longer one is a typo that would hold a voice for ages.
constexpr float kMaxSeconds = 10.0f;
constexpr float kMinSeconds = 0.001f;
constexpr float kMinHz = 20.0f;
constexpr float kMaxHz = 20000.0f;
// Checked before the list is reserved and read.
constexpr std::size_t kMaxJumps = 64;

// Without the key the wave is square; an unknown name is an error, not a fallback.
SoundWave ParseWave(const Node& root) {
    if (!root.Has("wave"))
        return SoundWave::Square;
    const std::string wave = content::String(root, "wave");
    if (wave == "square")
        return SoundWave::Square;
    if (wave == "sawtooth")
        return SoundWave::Sawtooth;
    if (wave == "triangle")
        return SoundWave::Triangle;
    if (wave == "sine")
        return SoundWave::Sine;
    if (wave == "noise")
        return SoundWave::Noise;
    root["wave"].Fail("unknown wave (known: square, sawtooth, triangle, sine, noise)");
}

/// A filter's cut-off: 0 (off) or an audible frequency; a cut-off of a few Hz would only be a
/// slip of the decimal point.
float CutOff(const Node& root, const std::string& key) {
    const float hz = content::Number(root, key, 0.0f, 0.0f, kMaxHz);
    // Number takes a single range, so the gap between 0 and 10 is refused here: 5 fails, 10
    // passes. A missing key gives exactly 0 and stays off.
    if (hz != 0.0f && hz < 10.0f)
        root[key].Fail("must be 0 (off) or within 10..20000");
    return hz;
}

// Needs the finished envelope length. The result is strictly ascending in time, with each jump
// before the end of the sound; no key gives an empty list.
std::vector<SoundPitchJump> ParseJumps(const Node& root, float seconds) {
    std::vector<SoundPitchJump> jumps;
    if (!root.Has("jumps"))
        return jumps;
    const Node list = root["jumps"].RequireArray();
    if (list.Size() > kMaxJumps)
        list.Fail("holds more than " + std::to_string(kMaxJumps) + " jumps");
    jumps.reserve(list.Size());
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const Node item = list[i].RequireObject();
        content::AllowOnly(item, {"at", "ratio"});
        SoundPitchJump jump;
        jump.At = content::Number(item, "at", std::nullopt, 0.0f, kMaxSeconds);
        // Four octaves down to four octaves up.
        jump.Ratio = content::Number(item, "ratio", std::nullopt, 0.0625f, 16.0f);
        // Equal times are refused too: 0.1 followed by 0.1 fails. The first jump has nothing to be
        // compared with.
        if (!jumps.empty() && jump.At <= jumps.back().At)
            item["at"].Fail("must be after the previous jump's");
        // A jump at or after the end would never be heard.
        if (jump.At >= seconds)
            item["at"].Fail("is not before the end of the sound (" + content::ShowNumber(seconds) +
                            " s)");
        jumps.push_back(jump);
    }
    return jumps;
}

}  // namespace

SoundDefinition SoundDefinition::Parse(std::string_view json, const std::string& file) {
    const content::Json value = content::ParseText(json, file);
    const Node root = Node(value, file, "", json).RequireObject();
    content::AllowOnly(root,
                       {"label",        "wave",         "attack", "sustain",      "decay",
                        "punch",        "frequency",    "slide",  "minFrequency", "jumps",
                        "vibratoDepth", "vibratoSpeed", "duty",   "dutySweep",    "noise",
                        "lowPass",      "highPass",     "volume", "seed",         "maxVoices"});
    SoundDefinition d;
    // The result is dropped, since the definition has no field for a label.
    content::String(root, "label", std::string());
    d.Wave = ParseWave(root);
    d.Attack = content::Number(root, "attack", d.Attack, 0.0f, kMaxSeconds);
    d.Sustain = content::Number(root, "sustain", d.Sustain, 0.0f, kMaxSeconds);
    d.Decay = content::Number(root, "decay", d.Decay, 0.0f, kMaxSeconds);
    // Defaults count: a file that sets only sustain to 0 still has the 0.2 s decay. This test
    // precedes the minimum so that a sound of zero length gets its own message.
    if (d.Seconds() <= 0.0f)
        root.Fail("empty sound (attack + sustain + decay is 0 s)");
    // Shorter, it would round to no samples at all: a cue that never sounds.
    if (d.Seconds() < kMinSeconds)
        root.Fail("shorter than 1 ms (attack + sustain + decay is " +
                  content::ShowNumber(d.Seconds()) + " s)");
    // Each part alone may reach 10 s, so the sum needs its own limit: 4 + 4 + 3 passes the single
    // ranges and fails here.
    if (d.Seconds() > kMaxSeconds)
        root.Fail("longer than 10 s (attack + sustain + decay is " +
                  content::ShowNumber(d.Seconds()) + " s)");
    d.Punch = content::Number(root, "punch", d.Punch, 0.0f, 4.0f);
    d.Frequency = content::Number(root, "frequency", d.Frequency, kMinHz, kMaxHz);
    d.Slide = content::Number(root, "slide", d.Slide, -50.0f, 50.0f);
    d.MinFrequency = content::Number(root, "minFrequency", d.MinFrequency, kMinHz, kMaxHz);
    // Compares values after defaults: a minFrequency of 500 with no frequency fails against the
    // default 440. Equal values pass.
    if (d.MinFrequency > d.Frequency)
        root[root.Has("minFrequency") ? "minFrequency" : "frequency"].Fail(
            "minFrequency is above frequency");
    d.Jumps = ParseJumps(root, d.Seconds());
    d.VibratoDepth = content::Number(root, "vibratoDepth", d.VibratoDepth, 0.0f, 1.0f);
    d.VibratoSpeed = content::Number(root, "vibratoSpeed", d.VibratoSpeed, 0.0f, 100.0f);
    d.Duty = content::Number(root, "duty", d.Duty, 0.05f, 0.95f);
    d.DutySweep = content::Number(root, "dutySweep", d.DutySweep, -10.0f, 10.0f);
    d.Noise = content::Number(root, "noise", d.Noise, 0.0f, 1.0f);
    d.LowPass = CutOff(root, "lowPass");
    d.HighPass = CutOff(root, "highPass");
    d.Volume = content::Number(root, "volume", d.Volume, 0.0f, 1.0f);
    // Integer works in int, which sets the upper limit; the lower limit of 0 means the cast to
    // unsigned keeps the value.
    d.Seed = static_cast<std::uint32_t>(content::Integer(root, "seed", static_cast<int>(d.Seed), 0,
                                                         std::numeric_limits<int>::max()));
    d.MaxVoices = content::Integer(root, "maxVoices", d.MaxVoices, 1, 16);
    return d;
}

SoundDefinition SoundDefinition::LoadFile(const std::filesystem::path& path) {
    return Parse(content::ReadFile(path), path.string());
}

}  // namespace engine
