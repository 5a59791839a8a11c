#pragma once
// Small pure helpers for editing one component of a 2D vector at a time (screen and UI
// positions), and their approximate equality.
#include <glm/glm.hpp>

#include "game/core/Approximately.h"

namespace game {

struct Vector2Extensions {
    static glm::vec2 WithX(glm::vec2 v, float x) { v.x = x; return v; }
    static glm::vec2 WithY(glm::vec2 v, float y) { v.y = y; return v; }
    static glm::vec2 AddX(glm::vec2 v, float x) { v.x += x; return v; }
    static glm::vec2 AddY(glm::vec2 v, float y) { v.y += y; return v; }
    static glm::vec2 MultiplyX(glm::vec2 v, float x) { v.x *= x; return v; }
    static glm::vec2 MultiplyY(glm::vec2 v, float y) { v.y *= y; return v; }
    static bool Approximately(glm::vec2 a, glm::vec2 b) {
        return game::Approximately(a.x, b.x) && game::Approximately(a.y, b.y);
    }
};

}  // namespace game
