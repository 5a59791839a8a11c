/*
 * Adds mode switching on top of Joystick: the press, release and drag handlers move, show or hide
 * the background according to joystickType, then pass the event to the base class. Start records
 * the configured place that Fixed mode later returns to.
 */
#include "game/fighters/VariableJoystick.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace game {

void VariableJoystick::MoveThreshold(float v) { moveThreshold = std::abs(v); }

// Going back to Fixed undoes any move made by a floating press or a drag; the other modes hide the
// background until the next press.
void VariableJoystick::SetMode(JoystickType type) {
    joystickType = type;
    if (type == JoystickType::Fixed) {
        background->SetAnchoredPosition(fixedPosition);
        background->GetSceneObject().SetActive(true);
    } else {
        background->GetSceneObject().SetActive(false);
    }
}

void VariableJoystick::Start() {
    Joystick::Start();
    // The place must be read before SetMode, which in Fixed mode writes it back; otherwise the
    // background would jump to (0, 0).
    fixedPosition = background->AnchoredPosition();
    SetMode(joystickType);
}

void VariableJoystick::OnPointerDown(const engine::PointerEventData& e) {
    if (joystickType != JoystickType::Fixed) {
        background->SetAnchoredPosition(ScreenPointToAnchoredPosition(e.Position));
        background->GetSceneObject().SetActive(true);
    }
    Joystick::OnPointerDown(e);
}

void VariableJoystick::OnPointerUp(const engine::PointerEventData& e) {
    if (joystickType != JoystickType::Fixed) background->GetSceneObject().SetActive(false);
    Joystick::OnPointerUp(e);
}

void VariableJoystick::HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius, const engine::Camera* c) {
    // With a threshold of 1, a magnitude of 1 does not drag the background but 1.2 does.
    if (joystickType == JoystickType::Dynamic && magnitude > moveThreshold) DragBackground(magnitude, normalised, radius, moveThreshold);
    Joystick::HandleInput(magnitude, normalised, radius, c);
}

}  // namespace game
