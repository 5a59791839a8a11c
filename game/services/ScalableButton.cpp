/*
 * Adds a scale change and a click sound to the standard button's state handling.
 */
#include "game/services/ScalableButton.h"

#include "engine/core/SceneObject.h"
#include "game/services/AudioSystem.h"

namespace game {

void ScalableButton::DoStateTransition(engine::SelectionState state, bool instant) {
    if (!GetSceneObject().ActiveInHierarchy()) return;
    // Without a transition only the base call is skipped; scale and sound still follow.
    if (Transition() != engine::ButtonTransition::None) engine::Button::DoStateTransition(state, instant);
    if (state == engine::SelectionState::Pressed) {
        GetTransform().SetLocalScale(glm::vec3(PressedScale));
        if (!m_SoundPlayed) {
            if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayButtonClick();
            m_SoundPlayed = true;
        }
    } else {
        GetTransform().SetLocalScale(glm::vec3(1));
        m_SoundPlayed = false;
    }
}

// This has no active check, so it can restore full scale where DoStateTransition would return
// early and leave 0.95.
void ScalableButton::InstantClearState() {
    engine::Button::InstantClearState();
    GetTransform().SetLocalScale(glm::vec3(1));
    m_SoundPlayed = false;
}

}  // namespace game
