// AnimationCurve: Hermite segments between sorted keys, held flat outside them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

TEST(AnimationCurve, EvaluatesKeysSegmentsAndClampsOutside) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    // Flat tangents at both ends give 3t² - 2t³, so t = 0.25 yields 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // A hump: up with slope 4, flat at the top, down again.
    const AnimationCurve hump({{1, 0, -4, 0}, {0.5f, 1, 0, 0}, {0, 0, 0, 4}});  // keys given out of order
    // Each key is time, value, incoming tangent, outgoing tangent.
    struct Case {
        const char* name;
        const AnimationCurve* curve;
        float t, expected;
    };
    const Case cases[] = {
        {"linear start", &line, 0, 0},       {"linear middle", &line, 1, 2},
        {"linear quarter", &line, 0.5f, 1},  {"linear after the end", &line, 5, 4},
        {"linear before", &line, -3, 0},     {"smoothstep half", &ease, 0.5f, 0.5f},
        {"smoothstep quarter", &ease, 0.25f, 0.15625f},
        {"hump top", &hump, 0.5f, 1},        {"hump ends", &hump, 1, 0},
        {"hump is symmetric", &hump, 0.75f, hump.Evaluate(0.25f)},
    };
    // The line climbs 4 over 2 units of time, so its middle at t = 1 is 2; past t = 2 it holds 4
    // rather than carrying on at that slope.
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << c.name;
    ASSERT_EQ(hump.Keys().size(), 3u);
    EXPECT_FLOAT_EQ(hump.Keys()[0].Time, 0) << "kept sorted";
    // Here t = 0.1 is 0.2 of the first segment. The end value adds 0.104 and the tangent 0.128 *
    // 0.5 * 4 = 0.256, about 0.36 in all; with a flat start it would stay below the bound.
    EXPECT_GT(hump.Evaluate(0.1f), 0.3f) << "the start tangent lifts the curve early";
}

TEST(AnimationCurve, DegenerateCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0) << "an empty curve is zero";
    EXPECT_EQ(AnimationCurve::Constant(2.5f).Evaluate(-10), 2.5f);
    EXPECT_EQ(AnimationCurve::Constant(2.5f).Evaluate(10), 2.5f);
    AnimationCurve c = AnimationCurve::Linear(0, 0, 1, 1);
    c.AddKey({1, 3, 0, 0});  // same time: replaces, never two keys at one time
    ASSERT_EQ(c.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 3);
    // NaN compares false with every key time, so an ordinary range check would not catch it.
    EXPECT_FLOAT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0) << "NaN reads as the start";
}

}  // namespace
