#pragma once
// FloatingJoystick: the base stick as it is (the base already shows the background where the
// finger goes down); the type exists so a scene can name it.
#include "game/fighters/Joystick.h"

namespace game {

class FloatingJoystick : public engine::ComponentT<FloatingJoystick, Joystick> {};

}  // namespace game
