#pragma once
// LoseScreen: opens on LevelFailed and offers a restart, which sets the same level up again at
// once and closes the screen in the same click. The screen is its own object; it hides itself on
// its first frame and lives as long as the scene, so it never unsubscribes.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class Button; }

namespace game {

class LoseScreen : public engine::ComponentT<LoseScreen> {
public:
    engine::Ref<engine::Button> m_Restart;  // configured

protected:
    void Start() override;

private:
    void OnLevelFailed();
    void OnRestart();
};

}  // namespace game
