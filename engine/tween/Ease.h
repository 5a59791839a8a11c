#pragma once
// Ease: the shape of a tween's progress. ApplyEase maps linear progress t in [0, 1] to eased
// progress; every curve gives exactly 0 at t = 0 and exactly 1 at t = 1, so a tween always
// lands on its end value. OutBack and OutElastic overshoot 1 on the way (values tweens follow
// the overshoot; path tweens clamp it, since there is no path beyond the last point).
namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default of every tween: fast start, gentle landing
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutElastic,
    OutBounce,
};

float ApplyEase(Ease ease, float t);

}  // namespace engine
