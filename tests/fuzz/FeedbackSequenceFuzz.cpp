// A feedback sequence as the game reads one (FeedbackSequence::LoadFile, then the check that each
// sound cue names a sound of the shipped bank): any bytes either give a sequence whose effects lie
// within its total duration, or one ContentError naming the file.
#include <string>

#include "ContentFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Sounds();  // rendered once, before the first input is timed
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::Scratch() / "player" / "Hurt.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    try {
        const engine::FeedbackSequence sequence = engine::FeedbackSequence::LoadFile(file);
        fuzz::CheckCues(sequence, file);
        // What plays it stops at the total duration: no effect may run past it.
        for (const engine::FeedbackEffect& e : sequence.Effects()) {
            QV_FUZZ_CHECK(e.Delay >= 0.0f && e.Duration >= 0.0f &&
                              e.End() <= sequence.TotalDuration() + 1e-3f,
                          engine::content::ShowNumber(e.End()) + " > " +
                              engine::content::ShowNumber(sequence.TotalDuration()));
        }
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckRefusal(e.what(), file.string());
    }
    return 0;
}
