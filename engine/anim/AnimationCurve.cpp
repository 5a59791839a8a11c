/*
 * Holds time-sorted keys and samples a smooth curve through them. The factories and the list
 * constructor feed their keys to AddKey, which keeps times ordered and distinct. Evaluate depends
 * on both, for its binary search and for dividing by the gap between neighbours.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float dt = t1 - t0;
    // Equal times would divide by zero; with slope 0 the second key then replaces the first,
    // leaving a constant v1.
    const float slope = dt != 0 ? (v1 - v0) / dt : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value, 0, 0}}); }

void AnimationCurve::AddKey(Keyframe key) {
    auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.Time,
                               [](const Keyframe& k, float t) { return k.Time < t; });
    if (it != m_Keys.end() && it->Time == key.Time) *it = key;
    else m_Keys.insert(it, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_Keys.empty()) return 0;
    // NaN would fall through every comparison below; treat it as the start.
    if (std::isnan(time) || time <= m_Keys.front().Time) return m_Keys.front().Value;
    if (time >= m_Keys.back().Time) return m_Keys.back().Value;
    // The clamps above leave time strictly inside the keys, so hi is neither begin nor end.
    auto hi = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.Time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    const float dt = b.Time - a.Time;
    const float s = (time - a.Time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are per second, so dt rescales them to s. Keys (0, 0, out 4) and (0.5, 1, in 0) at
    // time 0.25 give s = 0.5 and 0.25 + 0.5 = 0.75.
    return h00 * a.Value + h10 * dt * a.OutTangent + h01 * b.Value + h11 * dt * b.InTangent;
}

}  // namespace engine
