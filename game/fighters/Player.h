#pragma once
// Player: the fighter the person steers. Set-up hands it the stick, the chosen skin and the saw
// hint; its movement, throws and death arrive with the fighters' work.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace game {

class Joystick;
class Grower;

class Player : public engine::ComponentT<Player> {
public:
    void Init(engine::Ref<Joystick> joystick, int skinIndex, engine::Ref<engine::SceneObject> sawTutorial);
    Grower* GetGrower() const;
    Joystick* GetJoystick() const;
    engine::SceneObject* SawTutorial() const { return m_SawTutorial.Get(); }

private:
    engine::Ref<Joystick> m_Joystick;
    engine::Ref<engine::SceneObject> m_SawTutorial;
};

}  // namespace game
