#pragma once
// Grower: a fighter's level and size. Kills raise the level; the camera follows its growth.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class Grower : public engine::ComponentT<Grower> {
public:
    int Level = 1;
    engine::Event<> Growed;
};

}  // namespace game
