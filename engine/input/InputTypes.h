#pragma once
// The value types of Input (touches, keys, devices, focus moves), apart from Input itself so
// that the run's context can hold the input state without the class that reads it.
#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct TouchPoint {
    int FingerId = 0;
    glm::vec2 Position{0};
    glm::vec2 DeltaPosition{0};
    TouchPhase Phase = TouchPhase::Canceled;
};

// PadUp..PadRight are a game pad's d-pad: the arrows of the pad.
enum class Key { W, A, S, D, Up, Down, Left, Right, Space, Enter, Escape, Backspace, Tab, Shift,
                 PadUp, PadDown, PadLeft, PadRight, Count };

enum class InputDevice { Touch, Keys, Pad };
enum class NavMove { Up, Down, Left, Right, Next, Previous };

}  // namespace engine
