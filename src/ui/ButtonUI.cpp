/*
 * Checks a click callback for emptiness, then moves it into the authored button's click event.
 */
#include "ui/ButtonUI.h"

#include <utility>

#include "kits/basekit/utils/Precondition.h"

namespace KOZ::PrototypeTemplate {

void ButtonUI::Init(std::function<void()> callback) {
    Kit::BaseKit::Utils::Precondition::CheckNotNull(callback);
    _button->OnClick.Add(std::move(callback));
}

}  // namespace KOZ::PrototypeTemplate
