#pragma once
// Small pure helpers for editing one component of a 3D vector at a time, and the approximate
// equality used wherever the game compares positions.
#include <glm/glm.hpp>

#include "game/core/Approximately.h"

namespace game {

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

}  // namespace game
