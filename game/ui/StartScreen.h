#pragma once
// StartScreen: the tap-to-start overlay shown while a freshly set-up level waits for its first
// touch. A tap only raises the controller's first-touch flag; the level starts on a later frame
// and LevelStarted hides the screen.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class Button; }

namespace game {

class StartScreen : public engine::ComponentT<StartScreen> {
public:
    engine::Ref<engine::Button> m_Btn;  // configured

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLevelSetuped();
    void OnLevelStarted();
    void OnClick();
};

}  // namespace game
