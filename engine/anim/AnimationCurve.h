#pragma once
// AnimationCurve: a value over time given by keys, for configured motion shapes (a UI element's
// sideways swing along a flight, an ease that is not one of the named eases).
//
//   AnimationCurve c({{0, 0, 0, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, 0}});   // a hump
//   float v = c.Evaluate(0.25f);
//
// Invariants:
// - Keys are kept sorted by time; two keys never share a time (a later one replaces it).
// - Between two keys the value follows the cubic Hermite segment given by their values and the
//   left key's out-tangent and the right key's in-tangent (slopes in value per second).
// - Before the first key the curve holds the first key's value, after the last key the last
//   one's: a time outside the keys is clamped, never extrapolated.
// - An empty curve is 0 everywhere; a one-key curve is that key's value everywhere.
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float Time = 0;
    float Value = 0;
    float InTangent = 0;
    float OutTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // Straight from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1) with flat ends (smoothstep).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float value);

    void AddKey(Keyframe key);
    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return m_Keys; }

private:
    std::vector<Keyframe> m_Keys;
};

}  // namespace engine
