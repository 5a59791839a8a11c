#pragma once
// Input: the touch and key state of the current frame, fed by a front end (window) or a script
// (headless). Positions are screen pixels with the origin at the bottom left.
//   front end:  Input::FingerDown(id, pos) / FingerMove / FingerUp / PressBack / KeyDown(key) /
//               KeyUp(key) / SetPadStick(v), then the frame, then Input::EndFrame().
// A finger lifted this frame still counts in TouchCount() with phase Ended; it is gone next frame.
//
// Keys and a game pad's stick reach the game as a finger, so that everything a finger does (the
// on-screen stick, the throw on lift, taps on buttons) works the same from them:
//   - the steer finger (SteerFingerId). A held direction key (WASD, arrows) or a pad stick out of
//     centre puts it down at the stick's home point; from the next frame on it sits at
//     home + direction x stick radius, a full push for keys (diagonals are normalised), the
//     stick's own push for a pad. Letting go of every direction key, or centring the pad stick,
//     lifts it. Opposite keys held together keep it down at home: on the stick, with no push.
//   - the tap finger (TapFingerId). Space, Enter or the pad's A put it down at the tap point and
//     lift it after that frame: the centre of the showing screen's main button when there is one
//     (the UI layer publishes it), the stick's home otherwise. While a screen's button has the
//     keys' focus (SetSubmitToFocus), they put no finger down: the UI presses that button
//     (FocusSubmitted), so nothing under it or moving beneath a finger can take the press.
//   - Escape and Backspace (and the pad's B) are the back key.
// While the UI says a screen is taking directions (SetNavigating: a screen or dialog shows and no
// level runs), the direction keys, the pad's d-pad and its stick put no finger down: each press
// (the stick: each push out of the middle) is a focus move instead, read by the UI layer through
// NavMoves(). Tab and Shift+Tab are always focus moves (next, previous); they never steer.
// The device used last (a finger or the mouse, the keys, a pad) decides what the hints say and
// whether the focus ring shows.
// The game publishes the stick's home and radius (SetStickGeometry); until it does, home is
// the bottom middle of the screen and the radius a tenth of the smaller side.
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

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

class Input {
public:
    static constexpr int SteerFingerId = 100;
    static constexpr int TapFingerId = 101;

    static int TouchCount() { return static_cast<int>(s_Touches.size()); }
    static const TouchPoint& GetTouch(int i) { return s_Touches.at(static_cast<size_t>(i)); }
    static bool BackPressed() { return s_Back; }  // the back key (Escape) went down this frame
    static glm::vec2 ScreenSize() { return s_Screen; }

    static void SetScreenSize(glm::vec2 s) { s_Screen = s; }
    static void FingerDown(int id, glm::vec2 p);
    static void FingerMove(int id, glm::vec2 p);
    static void FingerUp(int id);
    static void PressBack() { s_Back = true; }

    // Keys by their role; a key that is already down (auto-repeat) does nothing more.
    static void KeyDown(Key k);
    static void KeyUp(Key k);
    static bool GetKey(Key k) { return s_Keys[static_cast<int>(k)]; }
    // The names used by input scripts and recordings ("w", "up", "space", "escape", ...).
    static const char* KeyName(Key k);
    static std::optional<Key> KeyFromName(const std::string& name);

    // A pad's stick, dead zone already applied: length 0 (centred) to 1, y up.
    static void SetPadStick(glm::vec2 v);
    static glm::vec2 PadStick() { return s_PadStick; }
    // A tap of the main button (Space, Enter, the pad's A: `fromPad` says which device).
    static void PressSubmit(bool fromPad = false);

    static InputDevice LastDevice() { return s_Device; }
    static const char* DeviceName(InputDevice d);
    // The focus moves asked for since the last EndFrame, in order.
    static const std::vector<NavMove>& NavMoves() { return s_Nav; }
    // Set by the UI layer each frame: whether directions move the focus rather than steer.
    static void SetNavigating(bool on);
    static bool Navigating() { return s_Navigating; }
    // Set by the UI layer each frame: whether a focused button takes Space, Enter and A.
    static void SetSubmitToFocus(bool on) { s_SubmitToFocus = on; }
    // Space, Enter or A went down for the focused button since the last EndFrame.
    static bool FocusSubmitted() { return s_FocusSubmit; }

    // Where the steer finger goes down, and how far a full push is, in screen pixels.
    static void SetStickGeometry(glm::vec2 home, float radius);
    // The main button's centre on screen this frame, or none; set by the UI layer.
    static void SetTapPoint(std::optional<glm::vec2> p) { s_TapPoint = p; }

    static void EndFrame();
    static void Reset();

private:
    static TouchPoint* Find(int id);
    static glm::vec2 StickHome();
    static float StickRadius();
    static void UpdateSteer();
    static void Use(InputDevice d) { s_Device = d; }
    static bool DirectionKey(Key k);
    static inline std::vector<TouchPoint> s_Touches;
    static inline bool s_Back = false;
    static inline glm::vec2 s_Screen{1080, 1920};
    static inline bool s_Keys[static_cast<int>(Key::Count)] = {};
    static inline glm::vec2 s_PadStick{0};
    static inline std::optional<glm::vec2> s_Home;
    static inline float s_Radius = 0;
    static inline std::optional<glm::vec2> s_TapPoint;
    static inline bool s_SteerPending = false;  // down this frame; moves to its push after it
    static inline bool s_TapPending = false;    // down this frame; lifted after it
    static inline InputDevice s_Device = InputDevice::Touch;
    static inline std::vector<NavMove> s_Nav;
    static inline bool s_Navigating = false;
    static inline bool s_SubmitToFocus = false;
    static inline bool s_FocusSubmit = false;
    static inline bool s_StickNav = false;  // the stick is out of the middle and has moved the focus
};

}  // namespace engine
