#include "platform/animation/FeedbackSequence.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <utility>

#include "platform/animation/AssetJson.h"

namespace engine {

namespace {

using detail::AssetJson;
using Json = AssetJson::Json;

constexpr float kMaxSeconds = 3600.0f;

float EndOf(const std::vector<FeedbackEffect>& effects) {
    float end = 0.0f;
    for (const auto& e : effects)
        end = std::max(end, e.End());
    return end;
}

std::string Seconds(float s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

FeedbackEffect ParseEffect(const AssetJson& in, const Json& json, const std::string& path) {
    in.RequireObject(json, path);
    const std::string type = in.String(json, "type", path);
    FeedbackEffect effect;
    effect.Label = in.String(json, "label", path, std::string());
    effect.Delay = in.Number(json, "delay", path, 0.0f, 0.0f, kMaxSeconds);

    if (type == "cameraShake") {
        in.AllowOnly(json, {"type", "label", "delay", "duration", "amplitude", "frequency"}, path);
        effect.Duration = in.Number(json, "duration", path, std::nullopt, 0.0f, kMaxSeconds);
        CameraShakeEffect p;
        p.Amplitude = in.Number(json, "amplitude", path, p.Amplitude, 0.0f, 100.0f);
        p.Frequency = in.Number(json, "frequency", path, p.Frequency, 0.0f, 1000.0f);
        effect.Params = p;
    } else if (type == "flash") {
        in.AllowOnly(json, {"type", "label", "delay", "duration", "color"}, path);
        effect.Duration = in.Number(json, "duration", path, std::nullopt, 0.0f, kMaxSeconds);
        FlashEffect p;
        p.Color = in.Colour(json, "color", path, p.Color);
        effect.Params = p;
    } else if (type == "particleBurst") {
        in.AllowOnly(json, {"type", "label", "delay", "duration", "count", "particles"}, path);
        effect.Duration = in.Number(json, "duration", path, 0.0f, 0.0f, kMaxSeconds);
        ParticleBurstEffect p;
        p.Count = in.Integer(json, "count", path, p.Count, 1, 100000);
        p.Particles = in.String(json, "particles", path, std::string());
        effect.Params = p;
    } else if (type == "scalePunch") {
        in.AllowOnly(json, {"type", "label", "delay", "duration", "punch", "vibrato", "elasticity"},
                     path);
        effect.Duration = in.Number(json, "duration", path, std::nullopt, 0.0f, kMaxSeconds);
        ScalePunchEffect p;
        p.Punch = in.Vec3(json, "punch", path, std::nullopt);
        p.Vibrato = in.Integer(json, "vibrato", path, p.Vibrato, 0, 100);
        p.Elasticity = in.Number(json, "elasticity", path, p.Elasticity, 0.0f, 1.0f);
        effect.Params = p;
    } else if (type == "soundCue") {
        in.AllowOnly(json, {"type", "label", "delay", "duration", "cue", "volume"}, path);
        effect.Duration = in.Number(json, "duration", path, 0.0f, 0.0f, kMaxSeconds);
        SoundCueEffect p;
        p.Cue = in.String(json, "cue", path);
        if (p.Cue.empty())
            in.Fail(AssetJson::Field(path, "cue"), "must not be empty");
        p.Volume = in.Number(json, "volume", path, p.Volume, 0.0f, 1.0f);
        effect.Params = p;
    } else {
        in.Fail(AssetJson::Field(path, "type"),
                "unknown effect type \"" + type +
                    "\" (known: cameraShake, flash, particleBurst, scalePunch, soundCue)");
    }
    return effect;
}

}  // namespace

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

FeedbackSequence::FeedbackSequence(std::string name, std::vector<FeedbackEffect> effects)
    : _name(std::move(name)), _effects(std::move(effects)), _totalDuration(EndOf(_effects)) {}

FeedbackSequence FeedbackSequence::Parse(std::string_view text, const std::string& file) {
    const AssetJson in(file);
    const Json json = in.Parse(text);
    in.RequireObject(json, "");
    in.AllowOnly(json, {"name", "totalDuration", "effects"}, "");

    FeedbackSequence sequence;
    sequence._name = in.String(json, "name", "");
    const Json& effects = in.RequireArray(json, "effects", "");
    sequence._effects.reserve(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        sequence._effects.push_back(ParseEffect(in, effects[i], AssetJson::Index("effects", i)));
    }
    const float end = EndOf(sequence._effects);
    if (json.contains("totalDuration")) {
        sequence._totalDuration =
            in.Number(json, "totalDuration", "", std::nullopt, 0.0f, kMaxSeconds);
        // An effect running past the authored end would be cut off without anyone noticing.
        for (std::size_t i = 0; i < sequence._effects.size(); ++i) {
            const FeedbackEffect& e = sequence._effects[i];
            if (e.End() > sequence._totalDuration + 1e-6f) {
                in.Fail(AssetJson::Index("effects", i),
                        "ends at " + Seconds(e.End()) +
                            " s (delay + duration), after totalDuration " +
                            Seconds(sequence._totalDuration) + " s");
            }
        }
    } else {
        sequence._totalDuration = end;
    }
    return sequence;
}

FeedbackSequence FeedbackSequence::LoadFile(const std::filesystem::path& path) {
    return Parse(AssetJson::ReadText(path), path.string());
}

}  // namespace engine
