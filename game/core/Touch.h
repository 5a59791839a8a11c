#pragma once
// Touch: the touch screen's first finger, read straight from the input layer (touches only; a
// mouse reaches the game as the first touch through the front end, not here).
#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace game {

struct Touch {
    // At least one finger is on the screen (one lifted this frame still counts, as the input
    // layer reports it until the next frame).
    static bool HasInput() { return engine::Input::TouchCount() > 0; }
    // The first finger's screen position as (x, y, 0); zero with no finger down.
    static glm::vec3 Position() {
        if (engine::Input::TouchCount() == 0) return glm::vec3(0);
        return glm::vec3(engine::Input::GetTouch(0).Position, 0);
    }
    // The first finger's phase; Canceled with no finger down.
    static engine::TouchPhase Phase() {
        if (engine::Input::TouchCount() == 0) return engine::TouchPhase::Canceled;
        return engine::Input::GetTouch(0).Phase;
    }
};

}  // namespace game
