#pragma once
// Small pure helpers for editing one component of a vector at a time, and the approximate
// equality used wherever the game compares positions.
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

// |b - a| < max(1e-6 * max(|a|, |b|), 8 * smallest positive float)
inline bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(0.000001f * std::max(std::abs(a), std::abs(b)),
                                      8.0f * std::numeric_limits<float>::denorm_min());
}

struct Vector3Extensions {
    static glm::vec3 WithX(glm::vec3 v, float x) { v.x = x; return v; }
    static glm::vec3 WithY(glm::vec3 v, float y) { v.y = y; return v; }
    static glm::vec3 WithZ(glm::vec3 v, float z) { v.z = z; return v; }
    static glm::vec3 AddX(glm::vec3 v, float x) { v.x += x; return v; }
    static glm::vec3 AddY(glm::vec3 v, float y) { v.y += y; return v; }
    static glm::vec3 AddZ(glm::vec3 v, float z) { v.z += z; return v; }
    static glm::vec3 MultiplyX(glm::vec3 v, float x) { v.x *= x; return v; }
    static glm::vec3 MultiplyY(glm::vec3 v, float y) { v.y *= y; return v; }
    static glm::vec3 MultiplyZ(glm::vec3 v, float z) { v.z *= z; return v; }
    static bool Approximately(glm::vec3 a, glm::vec3 b) {
        return game::Approximately(a.x, b.x) && game::Approximately(a.y, b.y) && game::Approximately(a.z, b.z);
    }
};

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
