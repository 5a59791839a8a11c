#pragma once
// The keys the game knows, from SDL's key events, and the script events both front ends turn
// SDL's events into: shared by the window and the browser.
#include <SDL2/SDL.h>

#include <optional>

#include "engine/input/InputScript.h"

namespace app {

inline std::optional<engine::Key> KeyOf(const SDL_Keysym& k) {
    using engine::Key;
    switch (k.scancode) {  // letters by place, so WASD sits under the left hand on any layout
        case SDL_SCANCODE_W: return Key::W;
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_S: return Key::S;
        case SDL_SCANCODE_D: return Key::D;
        default: break;
    }
    switch (k.sym) {
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        default: return std::nullopt;
    }
}

inline engine::ScriptEvent Event(engine::ScriptEvent::Kind k, glm::vec2 p = glm::vec2(0), int finger = 0) {
    engine::ScriptEvent e;
    e.Type = k;
    e.Position = p;
    e.Finger = finger;
    return e;
}

}  // namespace app
