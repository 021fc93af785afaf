// What the character carries (nothing or the rifle) and the matching character model: the rifle
// and the armed model are shown only when armed, the unarmed model only when not.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

/// The character's equipment.
enum class Equipment { None = 0, Riffle = 1 };

class PlayerEquipment final : public engine::Component {
public:
    /// Level start: the equipment becomes `startingEquipment` and the models follow.
    void LoadLevel(Equipment startingEquipment);
    /// The rifle pickup: armed from now on.
    void GainEquipment();

    Equipment CurrentEquipment() const { return _currentEquipment; }

    // --- authored references (child objects of the character; an unset one is skipped) ---
    void SetModels(engine::GameObject* riffle, engine::GameObject* nakedPlayer,
                   engine::GameObject* equippedPlayer) {
        _riffle = riffle;
        _nakedPlayer = nakedPlayer;
        _equippedPlayer = equippedPlayer;
    }

private:
    void ShowModels();

    engine::Ref<engine::GameObject> _riffle;
    engine::Ref<engine::GameObject> _nakedPlayer;
    engine::Ref<engine::GameObject> _equippedPlayer;
    Equipment _currentEquipment = Equipment::None;
};
