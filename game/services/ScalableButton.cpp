#include "game/services/ScalableButton.h"

#include "engine/core/SceneObject.h"

namespace game {

void ScalableButton::DoStateTransition(engine::SelectionState state, bool instant) {
    if (!GetSceneObject().ActiveInHierarchy()) return;
    if (Transition() != engine::ButtonTransition::None) engine::Button::DoStateTransition(state, instant);
    const float s = state == engine::SelectionState::Pressed ? PressedScale : 1.0f;
    GetTransform().SetLocalScale(glm::vec3(s));
}

void ScalableButton::InstantClearState() {
    engine::Button::InstantClearState();
    GetTransform().SetLocalScale(glm::vec3(1));
}

}  // namespace game
