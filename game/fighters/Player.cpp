#include "game/fighters/Player.h"

#include "game/fighters/Grower.h"
#include "game/fighters/Joystick.h"

namespace game {

void Player::Init(engine::Ref<Joystick> joystick, int, engine::Ref<engine::SceneObject> sawTutorial) {
    m_Joystick = joystick;
    m_SawTutorial = sawTutorial;
}

Joystick* Player::GetJoystick() const { return m_Joystick.Get(); }

Grower* Player::GetGrower() const { return GetComponent<Grower>(); }

}  // namespace game
