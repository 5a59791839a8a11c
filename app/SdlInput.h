#pragma once
// SDL's input events as the script events the game applies, the same in the window and the
// browser: the game's keys (and the system's back key), the left mouse button as finger 0 and
// touches as fingers 1 up. Positions are screen pixels, origin bottom left, over the screen
// size given (the drawable or canvas size), held to the screen (0 to its size each way).
#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include <map>
#include <utility>
#include <vector>

#include "engine/input/InputScript.h"

namespace app {

// Touch fingers get the lowest free id from 1 up while they are down; 0 is the mouse.
class FingerIds {
public:
    int Get(SDL_TouchID t, SDL_FingerID f);
    void Drop(SDL_TouchID t, SDL_FingerID f) { m_Ids.erase(std::make_pair(t, f)); }

private:
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> m_Ids;
};

class SdlInput {
public:
    // Appends the events `e` stands for to `out`; false when `e` is no input event this knows.
    bool Translate(const SDL_Event& e, SDL_Window* window, glm::ivec2 screen, std::vector<engine::ScriptEvent>& out);
    bool MouseDown() const { return m_MouseDown; }

private:
    void Key(const SDL_KeyboardEvent& k, std::vector<engine::ScriptEvent>& out);
    void Mouse(const SDL_Event& e, SDL_Window* window, glm::ivec2 screen, std::vector<engine::ScriptEvent>& out);
    void Finger(const SDL_TouchFingerEvent& f, glm::ivec2 screen, std::vector<engine::ScriptEvent>& out);

    FingerIds m_Fingers;
    bool m_MouseDown = false;
};

}  // namespace app
