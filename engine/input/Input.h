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

#include "engine/core/RunContext.h"
#include "engine/input/InputTypes.h"

namespace engine {

class Input {
public:
    static constexpr int SteerFingerId = 100;
    static constexpr int TapFingerId = 101;

    static int TouchCount() { return static_cast<int>(Run().Input.Touches.size()); }
    static const TouchPoint& GetTouch(int i) { return Run().Input.Touches.at(static_cast<size_t>(i)); }
    static bool BackPressed() { return Run().Input.Back; }  // the back key (Escape) went down this frame
    static glm::vec2 ScreenSize() { return Run().Input.Screen; }

    static void SetScreenSize(glm::vec2 s) { Run().Input.Screen = s; }
    static void FingerDown(int id, glm::vec2 p);
    static void FingerMove(int id, glm::vec2 p);
    static void FingerUp(int id);
    static void PressBack() { Run().Input.Back = true; }

    // Keys by their role; a key that is already down (auto-repeat) does nothing more.
    static void KeyDown(Key k);
    static void KeyUp(Key k);
    static bool GetKey(Key k) { return Run().Input.Keys[static_cast<int>(k)]; }
    // The names used by input scripts and recordings ("w", "up", "space", "escape", ...).
    static const char* KeyName(Key k);
    static std::optional<Key> KeyFromName(const std::string& name);

    // A pad's stick, dead zone already applied: length 0 (centred) to 1, y up.
    static void SetPadStick(glm::vec2 v);
    static glm::vec2 PadStick() { return Run().Input.PadStick; }
    // A tap of the main button (Space, Enter, the pad's A: `fromPad` says which device).
    static void PressSubmit(bool fromPad = false);

    static InputDevice LastDevice() { return Run().Input.Device; }
    static const char* DeviceName(InputDevice d);
    // The focus moves asked for since the last EndFrame, in order.
    static const std::vector<NavMove>& NavMoves() { return Run().Input.Nav; }
    // Set by the UI layer each frame: whether directions move the focus rather than steer.
    static void SetNavigating(bool on);
    static bool Navigating() { return Run().Input.Navigating; }
    // Set by the UI layer each frame: whether a focused button takes Space, Enter and A.
    static void SetSubmitToFocus(bool on) { Run().Input.SubmitToFocus = on; }
    // Space, Enter or A went down for the focused button since the last EndFrame.
    static bool FocusSubmitted() { return Run().Input.FocusSubmit; }

    // Where the steer finger goes down, and how far a full push is, in screen pixels.
    static void SetStickGeometry(glm::vec2 home, float radius);
    // The main button's centre on screen this frame, or none; set by the UI layer.
    static void SetTapPoint(std::optional<glm::vec2> p) { Run().Input.TapPoint = p; }

    static void EndFrame();
    static void Reset();

private:
    static TouchPoint* Find(int id);
    static glm::vec2 StickHome();
    static float StickRadius();
    static void UpdateSteer();
    static void Use(InputDevice d) { Run().Input.Device = d; }
    static bool DirectionKey(Key k);
};

}  // namespace engine
