/*
 * Shapes a tween's linear progress: the two ends are settled first, then one closed formula per
 * curve is evaluated, with no state kept between calls. The tween manager calls ApplyEase before
 * each value is written, so the formulas themselves see t between 0 and 1.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include "engine/maths/Maths.h"

namespace engine {

namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float BackOvershoot = 1.70158f;  // the usual 10% overshoot of back curves

// Four parabolas that meet at 1, with low points at 0, 0.75, 0.9375 and 0.984375. At t = 0.5 the
// second applies: t becomes about -0.045 and the result is about 0.766.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float ApplyEase(Ease ease, float t) {
    // The end points are pinned so that no curve's rounding can keep a tween off its target.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InSine: return 1 - engine::maths::Cos(t * Pi / 2);
        case Ease::OutSine: return engine::maths::Sin(t * Pi / 2);
        case Ease::InOutSine: return 0.5f * (1 - engine::maths::Cos(Pi * t));
        // Dips below 0 before rising: t = 0.5 gives about -0.088.
        case Ease::InBack: return t * t * ((BackOvershoot + 1) * t - BackOvershoot);
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + u * u * ((BackOvershoot + 1) * u + BackOvershoot);
        }
        // Near t = 1 the formula alone is still about 0.0005 above 1; the pinned end removes that.
        case Ease::OutElastic: {
            const float period = 0.3f;
            return engine::maths::Pow(2.0f, -10 * t) * engine::maths::Sin((t - period / 4) * (2 * Pi) / period) + 1;
        }
        case Ease::OutBounce: return OutBounce(t);
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}

}  // namespace engine
