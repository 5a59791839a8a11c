#pragma once
// FixedJoystick: the base stick as it is; the type exists so a scene can name it.
#include "game/fighters/Joystick.h"

namespace game {

class FixedJoystick : public engine::ComponentT<FixedJoystick, Joystick> {};

}  // namespace game
