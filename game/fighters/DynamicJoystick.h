#pragma once
// DynamicJoystick: the background jumps to the finger on a press (so a press reports nothing)
// and is dragged along once the finger pulls further than moveThreshold radii from its centre,
// so the thumb never runs off the stick.
#include "game/fighters/Joystick.h"

namespace game {

class DynamicJoystick : public engine::ComponentT<DynamicJoystick, Joystick> {
public:
    float moveThreshold = 1;  // configured; not negative after start-up

    float MoveThreshold() const { return moveThreshold; }
    void MoveThreshold(float v);

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

protected:
    void Start() override;
    void HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius, const engine::Camera* cam) override;
};

}  // namespace game
