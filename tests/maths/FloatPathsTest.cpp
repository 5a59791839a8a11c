// The float functions' own paths: the reduction kept for floats below 2^19, the arguments just
// either side of the small-argument cut-offs, and the spherical interpolation's weights, each
// against the long double reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/maths/Maths.h"

namespace m = engine::maths;

namespace {

double FloatUlps(float got, long double want) {
    int e = 0;
    std::frexp(static_cast<double>(want), &e);
    const long double ulp = std::ldexp(1.0L, std::max(e, -125) - 24);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

// Floats up to and past 2^19, where the reduction changes method, and the cut-offs at 2^-12.
TEST(FloatPaths, ReductionAndCutOffsAgainstLongDouble) {
    std::vector<float> args;
    for (float x = 0x1p-13f; x < 0x1p-11f; x = std::nextafter(x, 1.0f) * 1.0009f) args.push_back(x);
    for (float c : {0x1p-12f, std::nextafter(0x1p-12f, 0.0f)}) args.push_back(c);
    for (int i = 0; i < 20000; ++i) args.push_back(std::ldexp(1.0f + static_cast<float>(i % 997) / 997, 14 + i % 8));
    for (float c : {0x1p19f, std::nextafter(0x1p19f, 0.0f), 0x1.921fb4p+0f, 0x1.921fb6p+0f, 0x1.921fb6p+18f, 0x1.99bc5cp+27f})
        args.push_back(c);
    double sin = 0, cos = 0, tan = 0, atan = 0, asin = 0;
    for (float a : args)
        for (float x : {a, -a}) {
            const long double lx = x;
            sin = std::max(sin, FloatUlps(m::Sin(x), std::sin(lx)));
            cos = std::max(cos, FloatUlps(m::Cos(x), std::cos(lx)));
            tan = std::max(tan, FloatUlps(m::Tan(x), std::tan(lx)));
            atan = std::max(atan, FloatUlps(m::Atan(x), std::atan(lx)));
            if (std::fabs(x) <= 1) asin = std::max(asin, FloatUlps(m::Asin(x), std::asin(lx)));
        }
    EXPECT_LE(sin, 0.5001);
    EXPECT_LE(cos, 0.5001);
    EXPECT_LE(tan, 0.5001);
    EXPECT_LE(atan, 0.5001);
    EXPECT_LE(asin, 0.5001);
    EXPECT_EQ(m::Atan(std::numeric_limits<float>::infinity()), static_cast<float>(std::atan(1.0L) * 2));
    EXPECT_EQ(m::Atan2(1.0f, std::numeric_limits<float>::infinity()), 0.0f);
}

// The reference: the same short-way interpolation in long double.
glm::quat ReferenceSlerp(glm::quat a, glm::quat b, float t, long double* wa, long double* wb) {
    long double c = static_cast<long double>(a.w) * b.w + static_cast<long double>(a.x) * b.x +
                    static_cast<long double>(a.y) * b.y + static_cast<long double>(a.z) * b.z;
    if (c < 0) {
        b = -b;
        c = -c;
    }
    const long double angle = std::acos(std::min(c, 1.0L));
    *wa = std::sin((1 - static_cast<long double>(t)) * angle) / std::sin(angle);
    *wb = std::sin(static_cast<long double>(t) * angle) / std::sin(angle);
    return glm::quat(static_cast<float>(*wa * a.w + *wb * b.w), static_cast<float>(*wa * a.x + *wb * b.x),
                     static_cast<float>(*wa * a.y + *wb * b.y), static_cast<float>(*wa * a.z + *wb * b.z));
}

// Angles from a hundredth of a radian (neighbouring animation keys) to a half turn of the
// quaternion, both ways round, t inside [0, 1] and beyond it.
TEST(FloatPaths, SlerpAgainstLongDouble) {
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1, -0.2f));
    double worst = 0;
    for (float from : {0.0f, 0.7f, -2.5f})
        for (float step : {0.01f, 0.2f, 1.0f, 2.5f, 3.1f, -1.4f, 5.0f})
            for (float t : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f, -0.25f, 1.5f}) {
                const glm::quat p = glm::angleAxis(from, axis);
                const glm::quat q = glm::angleAxis(from + step, glm::normalize(axis + glm::vec3(0.1f * step, 0, 0)));
                long double wa, wb;
                const glm::quat want = ReferenceSlerp(p, q, t, &wa, &wb);
                const glm::quat got = m::Slerp(p, q, t);
                for (int i = 0; i < 4; ++i) worst = std::max(worst, static_cast<double>(std::fabs(got[i] - want[i])));
            }
    // Each weight within an ulp or so, times a unit component, plus the sum's rounding.
    EXPECT_LE(worst, 4e-7) << "largest difference of a component";
    // Nearly equal: the linear path; a non-finite t: NaN, never a number made up.
    const glm::quat p = glm::angleAxis(0.4f, axis);
    const glm::quat r = m::Slerp(p, p, 0.3f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r[i], p[i]);
    const glm::quat q = glm::angleAxis(1.4f, axis);
    for (float t : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        const glm::quat n = m::Slerp(p, q, t);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isnan(n[i])) << t;
    }
}

}  // namespace
