/*
 * Stores the character's equipment and derives the visibility of all three models from that stored
 * value, so both public methods set the field before they call ShowModels to refresh the scene.
 */
#include "player/PlayerEquipment.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& model, bool shown) {
    if (engine::GameObject* object = model.Get())
        object->SetActive(shown);
}

}  // namespace

void PlayerEquipment::LoadLevel(Equipment startingEquipment) {
    _currentEquipment = startingEquipment;
    ShowModels();
}

void PlayerEquipment::GainEquipment() {
    _currentEquipment = Equipment::Riffle;
    ShowModels();
}

void PlayerEquipment::ShowModels() {
    const bool armed = _currentEquipment == Equipment::Riffle;
    Show(_riffle, armed);
    Show(_nakedPlayer, !armed);
    Show(_equippedPlayer, armed);
}
