#pragma once
// Joystick: the on-screen stick. The full stick (types, dead zone, snapping) comes with the
// fighters' input work; the level flow only hands it to each new player.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game {

class Joystick : public engine::ComponentT<Joystick> {
public:
    glm::vec2 Direction() const { return m_Input; }

protected:
    glm::vec2 m_Input{0};
};

}  // namespace game
