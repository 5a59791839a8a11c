/*
 * Turns SDL controller events into ScriptEvents and plays haptic impacts as rumble on the open
 * pads. Handle is the entry for events: it opens and closes pads, and appends stick, d-pad and
 * button events to the caller's list. Stick motion is stored per pad, passed through the dead zone
 * and sent on by Steer, which shares the last reported position and the steering pad's id with
 * Close.
 */
#include "engine/input/sdl/GamePads.h"

#include <algorithm>
#include <cmath>

namespace engine {

GamePads::GamePads() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

GamePads::~GamePads() {
    for (auto& p : m_Pads) SDL_GameControllerClose(p.Controller);
}

// Takes a device index, which SDL may renumber as pads come and go; the instance id stays with a
// connection, so pads are stored and compared by that. The removal event carries the instance id,
// the added event the index.
void GamePads::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (auto& p : m_Pads)
        if (p.Id == id) return;  // added at start-up and announced again by SDL
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    Pad pad;
    pad.Controller = c;
    pad.Id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    m_Pads.push_back(pad);
}

void GamePads::Close(SDL_JoystickID id, std::vector<ScriptEvent>& out) {
    auto it = std::find_if(m_Pads.begin(), m_Pads.end(), [&](const Pad& p) { return p.Id == id; });
    if (it == m_Pads.end()) return;
    SDL_GameControllerClose(it->Controller);
    m_Pads.erase(it);
    // Only the steering pad's removal centres the stick; pulling out an idle one leaves the
    // other's steering alone.
    if (m_Steering == id) {
        m_Steering = -1;
        Steer(glm::vec2(0), out);
    }
}

// Scales by length, so the direction is kept. With the default 0.24, (0.62, 0) gives 0.38 / 0.76,
// so (0.5, 0); a corner such as (1, 1) is capped at length 1. The zero-length test prevents a
// division by zero when deadZone is 0; deadZone must stay below 1.
glm::vec2 GamePads::ApplyDeadZone(glm::vec2 raw, float deadZone) {
    const float len = glm::length(raw);
    if (len <= deadZone || len <= 0) return glm::vec2(0);
    const float stretched = std::min(1.0f, (len - deadZone) / (1 - deadZone));
    return raw / len * stretched;
}

// Repeats are dropped, so jitter inside the dead zone sends one centre event, not a stream of
// them.
void GamePads::Steer(glm::vec2 stick, std::vector<ScriptEvent>& out) {
    if (stick == m_Stick) return;
    m_Stick = stick;
    ScriptEvent e;
    e.Type = ScriptEvent::Kind::Pad;
    e.Position = stick;
    out.push_back(e);
}

std::optional<Key> GamePads::DpadKey(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::PadRight;
        default: return std::nullopt;
    }
}

bool GamePads::Handle(const SDL_Event& e, std::vector<ScriptEvent>& out) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which, out); return true;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return true;
            auto it = std::find_if(m_Pads.begin(), m_Pads.end(), [&](const Pad& p) { return p.Id == e.caxis.which; });
            if (it == m_Pads.end()) return true;
            // The axis reaches -32768, which would land just below -1.
            const float v = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) it->Raw.x = v;
            else it->Raw.y = -v;  // SDL's y points down, the screen's up
            const glm::vec2 stick = ApplyDeadZone(it->Raw);
            // Another pad resting in its dead zone does not take the stick from the one steering.
            if (stick == glm::vec2(0) && m_Steering != it->Id) return true;
            // Centring frees the stick.
            m_Steering = stick == glm::vec2(0) ? -1 : it->Id;
            Steer(stick, out);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (auto key = DpadKey(e.cbutton.button)) {
                ScriptEvent ev;
                ev.Type = down ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
                ev.KeyCode = *key;
                out.push_back(ev);
                return true;
            }
            // A and B act on the press alone; their release is consumed without an event.
            if (!down) return true;
            ScriptEvent ev;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) ev.Type = ScriptEvent::Kind::Tap;
            else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) ev.Type = ScriptEvent::Kind::Back;
            else return true;
            out.push_back(ev);
            return true;
        }
        default: return false;
    }
}

PadRumble GamePads::RumbleFor(HapticImpact type) {
    switch (type) {
        case HapticImpact::Light: return {0x2000, 0x5000, 40};
        case HapticImpact::Medium: return {0x6000, 0x9000, 80};
        case HapticImpact::Heavy: return {0xFFFF, 0xC000, 180};
    }
    return {};
}

void GamePads::Impact(HapticImpact type) {
    const PadRumble r = RumbleFor(type);
    // A pad without motors answers with an error; that is not worth a report.
    for (auto& p : m_Pads) SDL_GameControllerRumble(p.Controller, r.Low, r.High, r.Ms);
}

}  // namespace engine
