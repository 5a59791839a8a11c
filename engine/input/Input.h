#pragma once
// Input: the touch and key state of the current frame, fed by a front end (window) or a script
// (headless). Positions are screen pixels with the origin at the bottom left.
//   front end:  Input::FingerDown(id, pos) / FingerMove / FingerUp / PressBack, then the frame,
//               then Input::EndFrame().
// A finger lifted this frame still counts in TouchCount() with phase Ended; it is gone next frame.
#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct TouchPoint {
    int FingerId = 0;
    glm::vec2 Position{0};
    glm::vec2 DeltaPosition{0};
    TouchPhase Phase = TouchPhase::Canceled;
};

class Input {
public:
    static int TouchCount() { return static_cast<int>(s_Touches.size()); }
    static const TouchPoint& GetTouch(int i) { return s_Touches.at(static_cast<size_t>(i)); }
    static bool BackPressed() { return s_Back; }  // the back key (Escape) went down this frame
    static glm::vec2 ScreenSize() { return s_Screen; }

    static void SetScreenSize(glm::vec2 s) { s_Screen = s; }
    static void FingerDown(int id, glm::vec2 p);
    static void FingerMove(int id, glm::vec2 p);
    static void FingerUp(int id);
    static void PressBack() { s_Back = true; }
    static void EndFrame();
    static void Reset() { s_Touches.clear(); s_Back = false; }

private:
    static TouchPoint* Find(int id);
    static inline std::vector<TouchPoint> s_Touches;
    static inline bool s_Back = false;
    static inline glm::vec2 s_Screen{1080, 1920};
};

}  // namespace engine
