/*
 * Builds feedback sequences from authored JSON or from effects made in code, and checks their
 * sound cues against a caller's list. LoadFile reads the text and hands it to Parse, which checks
 * the top-level keys and turns each array element into one effect through ParseEffect. The total
 * duration is either authored or derived from the effects, and an authored one must cover them
 * all. RequireSoundCues is a separate step for the caller, because parsing knows nothing of which
 * sounds exist.
 */
#include "platform/animation/FeedbackSequence.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "platform/animation/ContentFields.h"

namespace engine {

namespace {

using detail::Json;
using detail::Node;

// Bounds delay, duration and totalDuration one by one, not their sums: a delay of 3600 and a
// duration of 3600 give an end of 7200 s when totalDuration is left out.
constexpr float kMaxSeconds = 3600.0f;

// Takes the latest end, not that of the last element: effects ending at 1.0 and then 0.7 give 1.0.
// No effects give 0.
float EndOf(const std::vector<FeedbackEffect>& effects) {
    float end = 0.0f;
    for (const auto& e : effects)
        end = std::max(end, e.End());
    return end;
}

// Reads the shared fields first, then branches on the type, since each type allows its own set of
// keys. A new type needs a branch here, a place in the Params variant and the enum at the same
// position, and a name in ToString.
FeedbackEffect ParseEffect(const Node& json) {
    json.RequireObject();
    const std::string type = detail::String(json, "type");
    FeedbackEffect effect;
    effect.Label = detail::String(json, "label", std::string());
    effect.Delay = detail::Number(json, "delay", 0.0f, 0.0f, kMaxSeconds);

    if (type == "cameraShake") {
        detail::AllowOnly(json, {"type", "label", "delay", "duration", "amplitude", "frequency"});
        effect.Duration = detail::Number(json, "duration", std::nullopt, 0.0f, kMaxSeconds);
        CameraShakeEffect p;
        p.Amplitude = detail::Number(json, "amplitude", p.Amplitude, 0.0f, 100.0f);
        p.Frequency = detail::Number(json, "frequency", p.Frequency, 0.0f, 1000.0f);
        effect.Params = p;
    } else if (type == "flash") {
        detail::AllowOnly(json, {"type", "label", "delay", "duration", "color"});
        effect.Duration = detail::Number(json, "duration", std::nullopt, 0.0f, kMaxSeconds);
        FlashEffect p;
        p.Color = detail::Colour(json, "color", p.Color);
        effect.Params = p;
    } else if (type == "particleBurst") {
        detail::AllowOnly(json, {"type", "label", "delay", "duration", "count", "particles"});
        // A burst may leave its duration out and is then instant, ending at its delay; sound cues
        // do the same.
        effect.Duration = detail::Number(json, "duration", 0.0f, 0.0f, kMaxSeconds);
        ParticleBurstEffect p;
        p.Count = detail::Integer(json, "count", p.Count, 1, 100000);
        p.Particles = detail::String(json, "particles", std::string());
        effect.Params = p;
    } else if (type == "scalePunch") {
        detail::AllowOnly(json,
                          {"type", "label", "delay", "duration", "punch", "vibrato", "elasticity"});
        effect.Duration = detail::Number(json, "duration", std::nullopt, 0.0f, kMaxSeconds);
        ScalePunchEffect p;
        // Passes no default, unlike the fields below, so the struct's own 0.2 is not used for a
        // parsed effect.
        p.Punch = detail::Vec3(json, "punch", std::nullopt);
        p.Vibrato = detail::Integer(json, "vibrato", p.Vibrato, 0, 100);
        p.Elasticity = detail::Number(json, "elasticity", p.Elasticity, 0.0f, 1.0f);
        effect.Params = p;
    } else if (type == "soundCue") {
        detail::AllowOnly(json, {"type", "label", "delay", "duration", "cue", "volume"});
        effect.Duration = detail::Number(json, "duration", 0.0f, 0.0f, kMaxSeconds);
        SoundCueEffect p;
        p.Cue = detail::String(json, "cue");
        // A cue that is present but empty gets past the read above, so it is refused here.
        if (p.Cue.empty())
            json["cue"].Fail("must not be empty");
        p.Volume = detail::Number(json, "volume", p.Volume, 0.0f, 1.0f);
        effect.Params = p;
    } else {
        json["type"].Fail(
            "unknown effect type (known: cameraShake, flash, particleBurst, scalePunch, soundCue)");
    }
    return effect;
}

}  // namespace

// These spellings must stay equal to the ones ParseEffect compares against.
std::string_view ToString(FeedbackEffectType type) {
    switch (type) {
        case FeedbackEffectType::CameraShake:
            return "cameraShake";
        case FeedbackEffectType::Flash:
            return "flash";
        case FeedbackEffectType::ParticleBurst:
            return "particleBurst";
        case FeedbackEffectType::ScalePunch:
            return "scalePunch";
        case FeedbackEffectType::SoundCue:
            return "soundCue";
    }
    return "unknown";
}

// Members initialise in the order they are declared, so EndOf must read _effects: the parameter
// has been moved from by then. Declaring _totalDuration before _effects would break this.
FeedbackSequence::FeedbackSequence(std::string name, std::vector<FeedbackEffect> effects)
    : _name(std::move(name)), _effects(std::move(effects)), _totalDuration(EndOf(_effects)) {}

FeedbackSequence FeedbackSequence::Parse(std::string_view text, const std::string& file) {
    const Json json = detail::ParseContent(text, file);
    const Node root(json, file, "", text);
    detail::AllowOnly(root, {"name", "totalDuration", "effects"});

    FeedbackSequence sequence;
    sequence._name = detail::String(root, "name");
    const Node effects = root["effects"].RequireArray();
    sequence._effects.reserve(effects.Size());
    for (std::size_t i = 0; i < effects.Size(); ++i) {
        sequence._effects.push_back(ParseEffect(effects[i]));
    }
    // A derived total is the largest end, so it needs no check against the effects.
    if (!root.Has("totalDuration")) {
        sequence._totalDuration = EndOf(sequence._effects);
        return sequence;
    }
    sequence._totalDuration =
        detail::Number(root, "totalDuration", std::nullopt, 0.0f, kMaxSeconds);
    // An effect running past the authored end would be cut off without anyone noticing.
    for (std::size_t i = 0; i < sequence._effects.size(); ++i) {
        const FeedbackEffect& e = sequence._effects[i];
        // The small slack absorbs rounding in delay + duration. With a total of 1.0, an effect
        // ending at 1.0 passes, while delay 0.5 with duration 0.6 fails.
        if (e.End() > sequence._totalDuration + 1e-6f) {
            // One effect was stored per array element, in order, so the same index finds the JSON
            // node to blame.
            effects[i].Fail("ends at " + detail::ShowNumber(e.End()) +
                            " s (delay + duration), after totalDuration " +
                            detail::ShowNumber(sequence._totalDuration) + " s");
        }
    }
    return sequence;
}

void RequireSoundCues(const FeedbackSequence& sequence, const std::string& file,
                      const std::function<bool(std::string_view cue)>& known,
                      const std::string& soundsFolder) {
    const auto& effects = sequence.Effects();
    for (std::size_t i = 0; i < effects.size(); ++i) {
        // Null for every other effect type, so known is asked about sound cues only. The first
        // unknown cue throws, and later ones go unreported.
        const auto* cue = std::get_if<SoundCueEffect>(&effects[i].Params);
        if (cue == nullptr || known(cue->Cue))
            continue;
        throw content::ContentError(
            file, "effects[" + std::to_string(i) + "].cue",
            "no sound \"" + content::Excerpt(cue->Cue) + "\" in " + soundsFolder);
    }
}

FeedbackSequence FeedbackSequence::LoadFile(const std::filesystem::path& path) {
    return Parse(detail::ReadContent(path), path.string());
}

}  // namespace engine
