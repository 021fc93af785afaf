/*
 * Wipes both trail renderers and switches them together; showing and hiding differ only in the
 * flag they pass.
 */
#include "ui/TutoTrailUI.h"

namespace KOZ::PrototypeTemplate {

void TutoTrailUI::Show() {
    Reset(true);
}

void TutoTrailUI::Hide() {
    Reset(false);
}

void TutoTrailUI::Reset(bool enabled) {
    for (engine::TrailRenderer* trail : {&*_outlineTrail, &*_trail}) {
        trail->Clear();
        trail->SetEnabled(enabled);
    }
}

}  // namespace KOZ::PrototypeTemplate
