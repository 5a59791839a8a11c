#pragma once
// Saturating arithmetic for the saved counters and the coin balance. Their values come from a
// file a player can edit; a sum that would pass the type's end stops there instead of wrapping
// round to a negative level or balance.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

// a + b, held within [lo, hi]; a outside the range is first brought into it.
constexpr int32_t SaturatingAdd(int32_t a, int32_t b, int32_t lo = std::numeric_limits<int32_t>::min(),
                                int32_t hi = std::numeric_limits<int32_t>::max()) {
    const int64_t s = static_cast<int64_t>(std::clamp(a, lo, hi)) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(s, lo, hi));
}

}  // namespace game
