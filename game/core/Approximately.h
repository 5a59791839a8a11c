#pragma once
// The approximate equality of two floats that the vector helpers and the game's position
// comparisons share.
#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

// |b - a| < max(1e-6 * max(|a|, |b|), 8 * smallest positive float)
inline bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(0.000001f * std::max(std::abs(a), std::abs(b)),
                                      8.0f * std::numeric_limits<float>::denorm_min());
}

}  // namespace game
