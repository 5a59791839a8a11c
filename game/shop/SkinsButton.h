#pragma once
// SkinsButton: a button elsewhere in the interface (the start screen's) that opens the shop by
// activating its screen object; the screen's own hooks do the rest.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class Button; class SceneObject; }

namespace game {

class SkinsButton : public engine::ComponentT<SkinsButton> {
public:
    // Configured in the scene.
    engine::Ref<engine::SceneObject> m_Screen;
    engine::Ref<engine::Button> m_Btn;

protected:
    void Awake() override;

private:
    void OnClick();
};

}  // namespace game
