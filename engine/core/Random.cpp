#include "engine/core/Random.h"

namespace engine {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Run().Random.Engine(); while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) {
    // 2^24 + 1 equally spaced values from 0 to 1, both ends included.
    constexpr uint64_t steps = (1u << 24);
    uint64_t r = Run().Random.Engine() % (steps + 1);
    float t = static_cast<float>(r) / static_cast<float>(steps);
    return min + (max - min) * t;
}

}  // namespace engine
