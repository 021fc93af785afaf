/*
 * Wraps indexes, clamps integer sums and differences, and tests whether the pointer is over the
 * interface, keeping no state of its own.
 */
#include "template/TemplateUtils.h"

#include <limits>
#include <stdexcept>

#include "platform/core/PointerOverUi.h"
#include "platform/core/World.h"
#include "template/InputWrapper.h"

namespace KOZ::PrototypeTemplate {

int TemplateUtils::GetModularIndexOfCollection(int index, int startRepeatingIndex, int length) {
    // Negative indexes also pass through unchanged when length is not negative.
    if (index < length)
        return index;
    // No repeating range: the modulo would divide by zero or by a negative count.
    if (length <= startRepeatingIndex) {
        throw std::out_of_range(
            "GetModularIndexOfCollection: length must be greater than "
            "startRepeatingIndex");
    }
    // 64-bit so that extreme arguments cannot overflow the differences.
    const long long span = static_cast<long long>(length) - startRepeatingIndex;
    const long long offset = static_cast<long long>(index) - startRepeatingIndex;
    // With length 5 and startRepeatingIndex 2 the span is 3; index 7 has offset 5, and 5 % 3 = 2
    // gives 4.
    return static_cast<int>(startRepeatingIndex + offset % span);
}

int TemplateUtils::SaturatingAdd(int a, int b) {
    int sum = 0;
    // Only a positive b can push the sum past the top, so its sign picks the limit: 2147483647 + 1
    // stays at 2147483647.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return sum;
}

int TemplateUtils::SaturatingSubtract(int a, int b) {
    int difference = 0;
    // Subtracting a negative b moves upward, so the sign test is reversed.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return difference;
}

bool TemplateUtils::IsPointerOverUI() {
    engine::World* world = InputWrapper::GetWorld();
    if (world == nullptr)
        return false;
    const engine::IPointerOverUi* ui = world->GetPlatform().PointerOverUi;
    // The null test comes first, so a platform without this service yields false.
    return ui != nullptr && ui->HasEventSystem() && ui->IsPointerOverUi(-1);
}

}  // namespace KOZ::PrototypeTemplate
