// An authored feedback sequence: effects (camera shake, flash, particle burst, scale punch, sound
// cue) placed on a time line, and the sequence's total duration. Loaded from JSON in assets/;
// the format is described in docs/content.md.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// Shakes the live camera.
struct CameraShakeEffect {
    float Amplitude = 0.2f;   ///< world units
    float Frequency = 20.0f;  ///< oscillations per second
};
/// Tints the whole screen and fades out.
struct FlashEffect {
    glm::vec4 Color{1.0f, 1.0f, 1.0f, 0.6f};
};
/// Plays a particle burst.
struct ParticleBurstEffect {
    int Count = 10;
    /// Name of the child object whose ParticleSystem bursts; empty: a burst at the sequence's
    /// object drawn by the renderer.
    std::string Particles;
};
/// Punches the object's scale and springs back.
struct ScalePunchEffect {
    glm::vec3 Punch{0.2f};
    int Vibrato = 10;
    float Elasticity = 1.0f;
};
/// Plays a named sound.
struct SoundCueEffect {
    std::string Cue;
    float Volume = 1.0f;
};

enum class FeedbackEffectType { CameraShake, Flash, ParticleBurst, ScalePunch, SoundCue };

struct FeedbackEffect {
    /// Author's label, shown by tools; may be empty.
    std::string Label;
    /// Seconds after the start of the sequence.
    float Delay = 0.0f;
    /// Seconds the effect lasts (0: instant).
    float Duration = 0.0f;
    std::variant<CameraShakeEffect, FlashEffect, ParticleBurstEffect, ScalePunchEffect,
                 SoundCueEffect>
        Params;

    FeedbackEffectType Type() const { return static_cast<FeedbackEffectType>(Params.index()); }
    float End() const { return Delay + Duration; }
};

/// The file name of each effect type ("cameraShake", ...).
std::string_view ToString(FeedbackEffectType type);

class FeedbackSequence;

/// content::ContentError naming `file`, the effect ("effects[1].cue") and the cue when a sound
/// cue of `sequence` is not `known`; `soundsFolder` says where the sounds were looked for.
void RequireSoundCues(const FeedbackSequence& sequence, const std::string& file,
                      const std::function<bool(std::string_view cue)>& known,
                      const std::string& soundsFolder);

class FeedbackSequence {
public:
    FeedbackSequence() = default;
    /// A sequence made in code; the total duration is the end of its last effect.
    FeedbackSequence(std::string name, std::vector<FeedbackEffect> effects);

    /// Parses JSON text; `file` names the source in errors. content::ContentError naming the file
    /// and the field on any fault.
    static FeedbackSequence Parse(std::string_view json, const std::string& file);
    /// Reads and parses a file.
    static FeedbackSequence LoadFile(const std::filesystem::path& path);

    const std::string& Name() const { return _name; }
    const std::vector<FeedbackEffect>& Effects() const { return _effects; }
    /// Seconds from the start to the end of the sequence: the authored "totalDuration", else
    /// the end of the last effect.
    float TotalDuration() const { return _totalDuration; }

private:
    std::string _name;
    std::vector<FeedbackEffect> _effects;
    float _totalDuration = 0.0f;
};

}  // namespace engine
