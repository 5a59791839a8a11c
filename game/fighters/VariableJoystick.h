#pragma once
// VariableJoystick: one stick that can act as any of the three types, switched with SetMode.
// Fixed keeps the background shown at its configured place between touches; Floating and
// Dynamic behave as their own types (Dynamic drags the background past moveThreshold).
#include "game/fighters/Joystick.h"

namespace game {

class VariableJoystick : public engine::ComponentT<VariableJoystick, Joystick> {
public:
    float moveThreshold = 1;                        // configured
    JoystickType joystickType = JoystickType::Fixed;  // configured

    float MoveThreshold() const { return moveThreshold; }
    void MoveThreshold(float v);
    JoystickType Type() const { return joystickType; }
    glm::vec2 FixedPosition() const { return fixedPosition; }
    void SetMode(JoystickType type);

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

protected:
    void Start() override;
    void HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius, const engine::Camera* cam) override;

private:
    glm::vec2 fixedPosition{0};
};

}  // namespace game
