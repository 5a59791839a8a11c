#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr const char* KeyNames[] = {"w", "a", "s", "d", "up", "down", "left", "right", "space", "enter", "escape", "backspace",
                                    "tab", "shift", "pad-up", "pad-down", "pad-left", "pad-right"};
// The stick moves the focus once when pushed past Push, and again only after it came back
// inside Rest (a stick resting off centre does not repeat).
constexpr float StickNavPush = 0.5f, StickNavRest = 0.3f;
// Only the count is checked here. The order must follow Key as well, because both lookups use the
// index as the enum value.
static_assert(sizeof(KeyNames) / sizeof(KeyNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

TouchPoint* Input::Find(int id) {
    for (auto& t : Run().Input.Touches)
        if (t.FingerId == id) return &t;
    return nullptr;
}

void Input::FingerDown(int id, glm::vec2 p) {
    if (id != SteerFingerId && id != TapFingerId) Use(InputDevice::Touch);
    if (Find(id)) {  // a down without an up: treat as a move
        FingerMove(id, p);
        return;
    }
    Run().Input.Touches.push_back(TouchPoint{id, p, glm::vec2(0), TouchPhase::Began});
}

void Input::FingerMove(int id, glm::vec2 p) {
    TouchPoint* t = Find(id);
    if (!t || t->Phase == TouchPhase::Ended) return;
    // Several moves in one frame add up: 10 to 14 to 20 leaves a delta of 10, until EndFrame
    // zeroes it.
    t->DeltaPosition += p - t->Position;
    t->Position = p;
    // A press that also moves in its first frame stays Began, so the game doesn't miss the press.
    if (t->Phase != TouchPhase::Began) t->Phase = TouchPhase::Moved;
}

void Input::FingerUp(int id) {
    if (TouchPoint* t = Find(id)) t->Phase = TouchPhase::Ended;
}

const char* Input::KeyName(Key k) { return KeyNames[static_cast<int>(k)]; }

std::optional<Key> Input::KeyFromName(const std::string& name) {
    for (int i = 0; i < static_cast<int>(Key::Count); ++i)
        if (name == KeyNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

const char* Input::DeviceName(InputDevice d) {
    switch (d) {
        case InputDevice::Touch: return "touch";
        case InputDevice::Keys: return "keys";
        case InputDevice::Pad: return "pad";
    }
    return "touch";
}

bool Input::DirectionKey(Key k) { return k <= Key::Right || (k >= Key::PadUp && k <= Key::PadRight); }

void Input::KeyDown(Key k) {
    bool& held = Run().Input.Keys[static_cast<int>(k)];
    if (held) return;
    held = true;
    const bool pad = k >= Key::PadUp && k <= Key::PadRight;
    Use(pad ? InputDevice::Pad : InputDevice::Keys);
    if (k == Key::Escape || k == Key::Backspace) PressBack();
    else if (k == Key::Space || k == Key::Enter) PressSubmit();
    else if (k == Key::Tab) Run().Input.Nav.push_back(GetKey(Key::Shift) ? NavMove::Previous : NavMove::Next);
    else if (k == Key::Shift) return;
    else if (Run().Input.Navigating && DirectionKey(k)) {
        static constexpr NavMove moves[] = {NavMove::Up, NavMove::Left, NavMove::Down, NavMove::Right,
                                            NavMove::Up, NavMove::Down, NavMove::Left, NavMove::Right};
        const int i = pad ? 4 + (static_cast<int>(k) - static_cast<int>(Key::PadUp)) : static_cast<int>(k);
        Run().Input.Nav.push_back(moves[i]);
    } else {
        UpdateSteer();
    }
}

void Input::KeyUp(Key k) {
    bool& held = Run().Input.Keys[static_cast<int>(k)];
    if (!held) return;
    held = false;
    UpdateSteer();
}

void Input::SetPadStick(glm::vec2 v) {
    const float len = glm::length(v);
    Run().Input.PadStick = len > 1 ? v / len : v;
    if (len > 0) Use(InputDevice::Pad);
    const float push = std::min(len, 1.0f);
    if (push < StickNavRest) Run().Input.StickNav = false;
    if (Run().Input.Navigating && !Run().Input.StickNav && push >= StickNavPush) {
        Run().Input.StickNav = true;
        const bool across = std::abs(v.x) >= std::abs(v.y);
        Run().Input.Nav.push_back(across ? (v.x > 0 ? NavMove::Right : NavMove::Left) : (v.y > 0 ? NavMove::Up : NavMove::Down));
    }
    UpdateSteer();
}

void Input::SetNavigating(bool on) {
    if (on == Run().Input.Navigating) return;
    Run().Input.Navigating = on;
    // A stick already pushed when the screen came up moves nothing until it is let go.
    Run().Input.StickNav = on && glm::length(Run().Input.PadStick) >= StickNavRest;
    UpdateSteer();
}

void Input::PressSubmit(bool fromPad) {
    Use(fromPad ? InputDevice::Pad : InputDevice::Keys);
    if (Run().Input.SubmitToFocus) {
        Run().Input.FocusSubmit = true;
        return;
    }
    // One tap at a time: a second press before the first is lifted adds nothing.
    if (Find(TapFingerId)) return;
    FingerDown(TapFingerId, Run().Input.TapPoint.value_or(StickHome()));
    Run().Input.TapPending = true;
}

void Input::SetStickGeometry(glm::vec2 home, float radius) {
    Run().Input.Home = home;
    Run().Input.Radius = radius;
}

glm::vec2 Input::StickHome() { return Run().Input.Home.value_or(glm::vec2(Run().Input.Screen.x * 0.5f, Run().Input.Screen.y * 0.2f)); }
float Input::StickRadius() { return Run().Input.Radius > 0 ? Run().Input.Radius : 0.1f * std::min(Run().Input.Screen.x, Run().Input.Screen.y); }

void Input::UpdateSteer() {
    auto held = [](Key a, Key b, Key pad) { return GetKey(a) || GetKey(b) || GetKey(pad); };
    const bool up = held(Key::W, Key::Up, Key::PadUp), down = held(Key::S, Key::Down, Key::PadDown);
    const bool left = held(Key::A, Key::Left, Key::PadLeft), right = held(Key::D, Key::Right, Key::PadRight);
    // On a screen the directions move the focus: no finger steers.
    const bool keys = !Run().Input.Navigating && (up || down || left || right);
    const bool stick = !Run().Input.Navigating && Run().Input.PadStick != glm::vec2(0);
    glm::vec2 dir(0);
    bool on = false;
    if (keys) {
        on = true;
        dir = glm::vec2((right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f));
        if (dir != glm::vec2(0)) dir = glm::normalize(dir);
    } else if (stick) {
        on = true;
        dir = Run().Input.PadStick;
    }
    TouchPoint* t = Find(SteerFingerId);
    if (t && t->Phase == TouchPhase::Ended) t = nullptr;  // lifted this frame; comes back after it
    if (!on) {
        if (t) FingerUp(SteerFingerId);
        Run().Input.SteerPending = false;
        return;
    }
    if (!t) {
        if (Find(SteerFingerId)) return;  // EndFrame puts it down again
        // Down at home first: the stick centres itself under a new press, and only a move after
        // that press reads as a push.
        FingerDown(SteerFingerId, StickHome());
        Run().Input.SteerPending = true;
        return;
    }
    const glm::vec2 at = StickHome() + dir * StickRadius();
    if (!Run().Input.SteerPending && t->Position != at) FingerMove(SteerFingerId, at);
}

void Input::EndFrame() {
    Run().Input.Touches.erase(std::remove_if(Run().Input.Touches.begin(), Run().Input.Touches.end(),
                                   [](const TouchPoint& t) { return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled; }),
                    Run().Input.Touches.end());
    for (auto& t : Run().Input.Touches) {
        t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = glm::vec2(0);
    }
    Run().Input.Back = false;
    Run().Input.Nav.clear();
    Run().Input.FocusSubmit = false;
    if (Run().Input.TapPending) {
        Run().Input.TapPending = false;
        FingerUp(TapFingerId);
    }
    Run().Input.SteerPending = false;
    UpdateSteer();  // the push of a finger put down this frame, or a finger lifted and held again
}

void Input::Reset() {
    // Everything but the screen's size, which is the front end's to say.
    const glm::vec2 screen = Run().Input.Screen;
    Run().Input = {};
    Run().Input.Screen = screen;
}

}  // namespace engine
