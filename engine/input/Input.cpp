/*
 * Keeps one list of touches that real fingers share with two synthetic ones, so direction keys, a
 * pad stick and taps go through the same FingerDown, FingerMove and FingerUp as a touch on the
 * screen. Direction and stick changes are stored first, then UpdateSteer compares them with the
 * steer finger's phase and presses, moves or lifts it. EndFrame has to run after the game has read
 * the frame: it drops lifted touches, ages the others to Stationary and carries out the steps that
 * the pending flags held back.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
constexpr const char* KeyNames[] = {"w", "a", "s", "d", "up", "down", "left", "right", "space", "enter", "escape", "backspace"};
// Only the count is checked here. The order must follow Key as well, because both lookups use the
// index as the enum value.
static_assert(sizeof(KeyNames) / sizeof(KeyNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

// The pointer goes straight into s_Touches, so a later FingerDown or EndFrame can invalidate it.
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

void Input::KeyDown(Key k) {
    bool& held = s_Keys[static_cast<int>(k)];
    if (held) return;
    held = true;
    if (k == Key::Escape || k == Key::Backspace) PressBack();
    else if (k == Key::Space || k == Key::Enter) PressSubmit();
    else UpdateSteer();
}

void Input::KeyUp(Key k) {
    bool& held = s_Keys[static_cast<int>(k)];
    if (!held) return;
    held = false;
    UpdateSteer();
}

void Input::SetPadStick(glm::vec2 v) {
    const float len = glm::length(v);
    s_PadStick = len > 1 ? v / len : v;
    UpdateSteer();
}

void Input::PressSubmit() {
    // One tap at a time: a second press before the first is lifted adds nothing.
    if (Find(TapFingerId)) return;
    FingerDown(TapFingerId, s_TapPoint.value_or(StickHome()));
    s_TapPending = true;
}

void Input::SetStickGeometry(glm::vec2 home, float radius) {
    s_Home = home;
    s_Radius = radius;
}

// With the default 1080 x 1920 screen the fallback home is (540, 384) and the fallback radius 108.
glm::vec2 Input::StickHome() { return s_Home.value_or(glm::vec2(s_Screen.x * 0.5f, s_Screen.y * 0.2f)); }
float Input::StickRadius() { return s_Radius > 0 ? s_Radius : 0.1f * std::min(s_Screen.x, s_Screen.y); }

void Input::UpdateSteer() {
    auto held = [](Key a, Key b) { return GetKey(a) || GetKey(b); };
    const bool keys = held(Key::W, Key::Up) || held(Key::S, Key::Down) || held(Key::A, Key::Left) || held(Key::D, Key::Right);
    glm::vec2 dir(0);
    bool on = false;
    if (keys) {
        on = true;
        dir = glm::vec2((held(Key::D, Key::Right) ? 1.0f : 0.0f) - (held(Key::A, Key::Left) ? 1.0f : 0.0f),
                        (held(Key::W, Key::Up) ? 1.0f : 0.0f) - (held(Key::S, Key::Down) ? 1.0f : 0.0f));
        // Opposite keys cancel to zero, and normalising a zero vector would give NaN.
        if (dir != glm::vec2(0)) dir = glm::normalize(dir);
    } else if (s_PadStick != glm::vec2(0)) {
        on = true;
        dir = s_PadStick;
    }
    TouchPoint* t = Find(SteerFingerId);
    if (t && t->Phase == TouchPhase::Ended) t = nullptr;  // lifted this frame; comes back after it
    if (!on) {
        if (t) FingerUp(SteerFingerId);
        s_SteerPending = false;
        return;
    }
    if (!t) {
        // The lifted finger is still listed as Ended, and a press now would be taken for a move
        // and dropped.
        if (Find(SteerFingerId)) return;  // EndFrame puts it down again
        // Down at home first: the stick centres itself under a new press, and only a move after
        // that press reads as a push.
        FingerDown(SteerFingerId, StickHome());
        s_SteerPending = true;
        return;
    }
    const glm::vec2 at = StickHome() + dir * StickRadius();
    // A second key in the press frame must not move the finger yet, hence the pending check. An
    // unchanged target sends no move, so the finger can stay Stationary.
    if (!s_SteerPending && t->Position != at) FingerMove(SteerFingerId, at);
}

void Input::EndFrame() {
    // Erasing comes before the tap's lift below, so the Ended tap stays visible for one more
    // frame.
    s_Touches.erase(std::remove_if(s_Touches.begin(), s_Touches.end(),
                                   [](const TouchPoint& t) { return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled; }),
                    s_Touches.end());
    for (auto& t : s_Touches) {
        t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = glm::vec2(0);
    }
    s_Back = false;
    if (s_TapPending) {
        s_TapPending = false;
        FingerUp(TapFingerId);
    }
    s_SteerPending = false;
    UpdateSteer();  // the push of a finger put down this frame, or a finger lifted and held again
}

void Input::Reset() {
    s_Touches.clear();
    s_Back = false;
    std::fill(std::begin(s_Keys), std::end(s_Keys), false);
    s_PadStick = glm::vec2(0);
    s_Home.reset();
    s_Radius = 0;
    s_TapPoint.reset();
    s_SteerPending = false;
    s_TapPending = false;
}

}  // namespace engine
