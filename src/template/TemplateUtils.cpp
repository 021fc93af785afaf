#include "template/TemplateUtils.h"

#include <stdexcept>

#include "platform/core/PointerOverUi.h"
#include "platform/core/World.h"
#include "template/InputWrapper.h"

namespace KOZ::PrototypeTemplate {

int TemplateUtils::GetModularIndexOfCollection(int index, int startRepeatingIndex, int length) {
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
    return static_cast<int>(startRepeatingIndex + offset % span);
}

bool TemplateUtils::IsPointerOverUI() {
    engine::World* world = InputWrapper::GetWorld();
    if (world == nullptr)
        return false;
    const engine::IPointerOverUi* ui = world->GetPlatform().PointerOverUi;
    return ui != nullptr && ui->HasEventSystem() && ui->IsPointerOverUi(-1);
}

}  // namespace KOZ::PrototypeTemplate
