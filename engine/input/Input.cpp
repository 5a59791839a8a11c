#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

TouchPoint* Input::Find(int id) {
    for (auto& t : s_Touches)
        if (t.FingerId == id) return &t;
    return nullptr;
}

void Input::FingerDown(int id, glm::vec2 p) {
    if (Find(id)) {  // a down without an up: treat as a move
        FingerMove(id, p);
        return;
    }
    s_Touches.push_back(TouchPoint{id, p, glm::vec2(0), TouchPhase::Began});
}

void Input::FingerMove(int id, glm::vec2 p) {
    TouchPoint* t = Find(id);
    if (!t || t->Phase == TouchPhase::Ended) return;
    t->DeltaPosition += p - t->Position;
    t->Position = p;
    if (t->Phase != TouchPhase::Began) t->Phase = TouchPhase::Moved;
}

void Input::FingerUp(int id) {
    if (TouchPoint* t = Find(id)) t->Phase = TouchPhase::Ended;
}

void Input::EndFrame() {
    s_Touches.erase(std::remove_if(s_Touches.begin(), s_Touches.end(),
                                   [](const TouchPoint& t) { return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled; }),
                    s_Touches.end());
    for (auto& t : s_Touches) {
        t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = glm::vec2(0);
    }
    s_Back = false;
}

}  // namespace engine
