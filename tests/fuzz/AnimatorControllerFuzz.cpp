// The character's animator file as the game reads it (AnimatorController::LoadFile on
// assets/player/animator.json): any bytes either give a machine whose compiled indices the
// Animator may follow without checking, or one ContentError naming the file.
#include <string>

#include "FuzzSupport.h"
#include "platform/animation/AnimatorController.h"
#include "platform/json/Content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::Scratch() / "player" / "animator.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    try {
        const engine::AnimatorController c = engine::AnimatorController::LoadFile(file);
        const int states = static_cast<int>(c.States().size());
        const int parameters = static_cast<int>(c.Parameters().size());
        const int conditions = static_cast<int>(c.CompiledConditions().size());
        QV_FUZZ_CHECK(c.EntryState() >= 0 && c.EntryState() < states, c.Name());
        for (const auto& t : c.Compiled()) {
            QV_FUZZ_CHECK(t.From >= -1 && t.From < states, c.Name());
            QV_FUZZ_CHECK(t.To >= 0 && t.To < states, c.Name());
            QV_FUZZ_CHECK(t.FirstCondition >= 0 && t.ConditionCount >= 0 &&
                              t.FirstCondition + t.ConditionCount <= conditions,
                          c.Name());
        }
        for (const auto& condition : c.CompiledConditions())
            QV_FUZZ_CHECK(condition.Parameter >= 0 && condition.Parameter < parameters, c.Name());
    } catch (const engine::content::ContentError& e) {
        fuzz::CheckRefusal(e.what(), file.string());
    }
    return 0;
}
