#include "app/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "app/SdlKeys.h"

namespace app {

using K = engine::ScriptEvent::Kind;

namespace {

// Every position handed to the game lies on the screen: SDL reports a mouse dragged past the
// window's edge (and a touch device may report beyond 0..1, or garbage) as it is, and the
// game's stick would take those at face value.
glm::vec2 OnScreen(glm::vec2 p, glm::ivec2 screen) {
    auto fit = [](float v, int side) {
        const float most = static_cast<float>(std::max(side, 0));
        return std::isfinite(v) ? std::clamp(v, 0.0f, most) : most * 0.5f;
    };
    return {fit(p.x, screen.x), fit(p.y, screen.y)};
}

}  // namespace

// A touch keeps its id until it is dropped; a new one takes the lowest free id from 1, as 0 is the
// mouse. With 1 and 3 in use, the next gets 2.
int FingerIds::Get(SDL_TouchID t, SDL_FingerID f) {
    const auto key = std::make_pair(t, f);
    if (auto it = m_Ids.find(key); it != m_Ids.end()) return it->second;
    int id = 1;
    while (std::any_of(m_Ids.begin(), m_Ids.end(), [&](const auto& kv) { return kv.second == id; })) ++id;
    m_Ids[key] = id;
    return id;
}

bool SdlInput::Translate(const SDL_Event& e, SDL_Window* window, glm::ivec2 screen, std::vector<engine::ScriptEvent>& out) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(e.key, out); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: Mouse(e, window, screen, out); return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(e.tfinger, screen, out); return true;
        default: return false;
    }
}

void SdlInput::Key(const SDL_KeyboardEvent& k, std::vector<engine::ScriptEvent>& out) {
    // A held key gives a single KeyDown; its repeats end here.
    if (k.repeat) return;
    if (auto key = KeyOf(k.keysym)) {
        engine::ScriptEvent ke = Event(k.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp);
        ke.KeyCode = *key;
        out.push_back(ke);
    } else if (k.type == SDL_KEYDOWN && k.keysym.sym == SDLK_AC_BACK) {
        out.push_back(Event(K::Back));
    }
}

// The mouse as finger 0: its left button is the finger's press; moves count while it is down.
// Touches come as finger events of their own; their copies as mouse events are left out.
void SdlInput::Mouse(const SDL_Event& e, SDL_Window* window, glm::ivec2 screen, std::vector<engine::ScriptEvent>& out) {
    const bool motion = e.type == SDL_MOUSEMOTION;
    if ((motion ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID) return;
    if (!motion && e.button.button != SDL_BUTTON_LEFT) return;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = static_cast<float>(screen.x) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(screen.y) / static_cast<float>(std::max(wh, 1));
    const float x = static_cast<float>(motion ? e.motion.x : e.button.x), y = static_cast<float>(motion ? e.motion.y : e.button.y);
    const glm::vec2 p = OnScreen({x * sx, static_cast<float>(screen.y) - y * sy}, screen);  // window points are y down
    if (motion) {
        if (m_MouseDown) out.push_back(Event(K::Move, p));
    } else if (e.type == SDL_MOUSEBUTTONDOWN) {
        m_MouseDown = true;
        out.push_back(Event(K::Down, p));
    } else if (m_MouseDown) {
        m_MouseDown = false;
        out.push_back(Event(K::Up));
    }
}

void SdlInput::Finger(const SDL_TouchFingerEvent& f, glm::ivec2 screen, std::vector<engine::ScriptEvent>& out) {
    // Finger positions are 0..1 over the window, y down.
    const glm::vec2 p = OnScreen({f.x * static_cast<float>(screen.x), (1.0f - f.y) * static_cast<float>(screen.y)}, screen);
    const int id = m_Fingers.Get(f.touchId, f.fingerId);
    if (f.type == SDL_FINGERDOWN) out.push_back(Event(K::Down, p, id));
    else if (f.type == SDL_FINGERMOTION) out.push_back(Event(K::Move, p, id));
    else {
        out.push_back(Event(K::Up, glm::vec2(0), id));
        m_Fingers.Drop(f.touchId, f.fingerId);
    }
}

}  // namespace app
