/*
 * Places the background under the finger and drags it along on long pulls, leaving measuring,
 * clamping and reset to the base stick.
 */
#include "game/fighters/DynamicJoystick.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace game {

void DynamicJoystick::MoveThreshold(float v) { moveThreshold = std::abs(v); }

void DynamicJoystick::Start() {
    // A configured value bypasses the setter, so its sign is dropped here.
    moveThreshold = std::abs(moveThreshold);
    Joystick::Start();
    background->GetSceneObject().SetActive(false);
}

void DynamicJoystick::OnPointerDown(const engine::PointerEventData& e) {
    // Shown under the finger even while the stick is off, so the thumb sees where it landed.
    background->SetAnchoredPosition(ScreenPointToAnchoredPosition(e.Position));
    background->GetSceneObject().SetActive(true);
    // The base measures the push at once, so the background must already have moved.
    Joystick::OnPointerDown(e);
}

void DynamicJoystick::OnPointerUp(const engine::PointerEventData& e) {
    background->GetSceneObject().SetActive(false);
    Joystick::OnPointerUp(e);
}

void DynamicJoystick::HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius, const engine::Camera* c) {
    // At threshold 1, a pull of 1.5 radii shifts the background by half a radius.
    if (magnitude > moveThreshold) DragBackground(magnitude, normalised, radius, moveThreshold);
    Joystick::HandleInput(magnitude, normalised, radius, c);
}

}  // namespace game
