#pragma once
// MoveTutorial: the movement hint over the stick area, shown at every level start and hidden on
// the first frame the stick is visible (a finger is on it) or when the level is lost. A won
// level leaves it as it is. Its object must be active as the scene loads: its first frame
// subscribes and then hides it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Joystick;

class MoveTutorial : public engine::ComponentT<MoveTutorial> {
public:
    engine::Ref<Joystick> m_Joystick;  // configured: the player's stick

    bool Shown() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnLevelStarted();
    void Hide();

    bool m_Subscribed = false;
};

}  // namespace game
