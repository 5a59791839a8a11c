// The simulation's maths against the C library's long double functions (64-bit significands, a
// reference to well below a double ulp), over a table of arguments per function: the largest
// error in ulps of the result's type, the special values, and a table of exact results that
// every build must give bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/maths/Maths.h"

namespace m = engine::maths;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();

// The error of `got` against the exact `want`, in ulps of want's magnitude in T.
template <class T> double UlpError(T got, long double want) {
    if (std::isnan(want)) return std::isnan(got) ? 0 : 1e9;
    if (std::isinf(want) || std::fabs(want) > std::numeric_limits<T>::max())  // overflows in T
        return got == static_cast<T>(want) ? 0 : 1e9;
    int e = 0;
    std::frexp(static_cast<double>(want), &e);
    const int digits = std::numeric_limits<T>::digits;
    const int minExp = std::numeric_limits<T>::min_exponent;
    const long double ulp = std::ldexp(1.0L, std::max(e, minExp) - digits);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

// Arguments spread over [lo, hi]: both ends, an even grid and a fixed pseudo-random set.
std::vector<double> Spread(double lo, double hi, int n = 4000) {
    std::vector<double> v{lo, hi};
    uint64_t s = 0x9e3779b97f4a7c15ULL;
    for (int i = 0; i <= n; ++i) {
        v.push_back(lo + (hi - lo) * i / n);
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        v.push_back(lo + (hi - lo) * static_cast<double>(s >> 11) * 0x1p-53);
    }
    return v;
}

// Magnitudes from 2^lo to 2^hi on a geometric grid, both signs.
std::vector<double> Magnitudes(int lo, int hi, int perOctave = 37) {
    std::vector<double> v;
    for (int e = lo; e < hi; ++e)
        for (int k = 0; k < perOctave; ++k) {
            const double x = std::ldexp(1.0 + k / static_cast<double>(perOctave), e);
            v.push_back(x);
            v.push_back(-x);
        }
    return v;
}

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Unary {
    const char* name;
    double (*ours)(double);
    float (*oursF)(float);  // null: no float version
    long double (*ref)(long double);
    std::vector<double> args;
    double maxUlp, maxUlpF;  // bounds for the double and the float version
};

double MeasureUnary(const Unary& u, bool asFloat, double* worstArg) {
    double worst = 0;
    for (double a : u.args) {
        double err;
        if (asFloat) {
            const float af = static_cast<float>(a);
            if (std::isinf(af) && !std::isinf(a)) continue;
            err = UlpError<float>(u.oursF(af), u.ref(static_cast<long double>(af)));
        } else {
            err = UlpError<double>(u.ours(a), u.ref(static_cast<long double>(a)));
        }
        if (err > worst) {
            worst = err;
            *worstArg = a;
        }
    }
    return worst;
}

// Each function against the reference over its table; prints the largest error (the figures
// Maths.h quotes).
TEST(Maths, AccuracyAgainstLongDouble) {
    const std::vector<Unary> table = {
        {"sin", m::Sin, m::Sin, [](long double x) { return std::sin(x); },
         Join(Join(Spread(-10, 10), Magnitudes(-30, 20)), {1e22, 5e15, 3.0e8, 1e300, 6.3e307, 0x1p1023, 1.7e38}), 1.5, 0.5001},
        {"cos", m::Cos, m::Cos, [](long double x) { return std::cos(x); },
         Join(Join(Spread(-10, 10), Magnitudes(-30, 20)), {1e22, 5e15, 3.0e8, 1e300, 6.3e307, 0x1p1023, 1.7e38}), 1.5, 0.5001},
        {"tan", m::Tan, m::Tan, [](long double x) { return std::tan(x); },
         Join(Spread(-4, 4), Magnitudes(-30, 20)), 2.5, 0.5001},
        {"asin", m::Asin, m::Asin, [](long double x) { return std::asin(x); },
         Join(Spread(-1, 1), {0.99999999, -0.9999999999, 1e-10, 0.5, 0.7071067811865476}), 2.5, 0.5001},
        {"acos", m::Acos, m::Acos, [](long double x) { return std::acos(x); },
         Join(Spread(-1, 1), {0.99999999, -0.9999999999, 1e-10, 0.5, 0.9999999999999999}), 2.5, 0.5001},
        {"atan", m::Atan, m::Atan, [](long double x) { return std::atan(x); },
         Join(Spread(-20, 20), Magnitudes(-40, 70)), 1.5, 0.5001},
        {"exp", m::Exp, m::Exp, [](long double x) { return std::exp(x); },
         Join(Spread(-745, 709.7), Spread(-2, 2)), 1.5, 0.5001},
        {"log", m::Log, m::Log, [](long double x) { return std::log(x); },
         Join(Join(Spread(1e-3, 10), Spread(0.9, 1.1)), Magnitudes(-1074, 1023, 5)), 1.5, 0.5001},
    };
    for (const Unary& u : table) {
        double arg = 0;
        const double worst = MeasureUnary(u, false, &arg);
        std::printf("%-5s double: max %.3f ulp (at %.17g)\n", u.name, worst, arg);
        EXPECT_LE(worst, u.maxUlp) << u.name << " at " << arg;
        const double worstF = MeasureUnary(u, true, &arg);
        std::printf("%-5s float:  max %.3f ulp (at %.9g)\n", u.name, worstF, arg);
        EXPECT_LE(worstF, u.maxUlpF) << u.name << "f at " << arg;
    }
}

TEST(Maths, AccuracyOfTheTwoArgumentFunctions) {
    const auto grid = Join(Spread(-50, 50, 300), Magnitudes(-20, 20, 3));
    double atan2Worst = 0, atan2WorstF = 0, hypotWorst = 0, hypotWorstF = 0;
    for (double y : grid)
        for (double x : grid) {
            atan2Worst = std::max(atan2Worst, UlpError<double>(m::Atan2(y, x), std::atan2(static_cast<long double>(y), static_cast<long double>(x))));
            hypotWorst = std::max(hypotWorst, UlpError<double>(m::Hypot(y, x), std::hypot(static_cast<long double>(y), static_cast<long double>(x))));
            const float yf = static_cast<float>(y), xf = static_cast<float>(x);
            atan2WorstF = std::max(atan2WorstF, UlpError<float>(m::Atan2(yf, xf), std::atan2(static_cast<long double>(yf), static_cast<long double>(xf))));
            hypotWorstF = std::max(hypotWorstF, UlpError<float>(m::Hypot(yf, xf), std::hypot(static_cast<long double>(yf), static_cast<long double>(xf))));
        }
    std::printf("atan2 double: max %.3f ulp, float: max %.3f ulp\n", atan2Worst, atan2WorstF);
    std::printf("hypot double: max %.3f ulp, float: max %.3f ulp\n", hypotWorst, hypotWorstF);
    EXPECT_LE(atan2Worst, 2.0);
    EXPECT_LE(atan2WorstF, 0.5001);
    EXPECT_LE(hypotWorst, 1.5);
    EXPECT_LE(hypotWorstF, 0.5001);
    // Far apart magnitudes, where the squares would overflow or vanish.
    EXPECT_EQ(m::Hypot(1e300, 1e300), static_cast<double>(std::hypot(1e300L, 1e300L)));
    EXPECT_LE(UlpError<double>(m::Hypot(3e-310, 4e-310), std::hypot(3e-310L, 4e-310L)), 1.0);

    // pow, float only (the only one the game has), as the reference computes it in long double.
    double powWorst = 0;
    for (double x : Join(Spread(0.001, 30, 400), {0.5, 2, 10, 1.0000001, 0.9999999}))
        for (double y : Spread(-20, 20, 200)) {
            const float xf = static_cast<float>(x), yf = static_cast<float>(y);
            powWorst = std::max(powWorst, UlpError<float>(m::Pow(xf, yf), std::pow(static_cast<long double>(xf), static_cast<long double>(yf))));
            powWorst = std::max(powWorst, UlpError<float>(m::Pow(-xf, std::round(yf)), std::pow(static_cast<long double>(-xf), std::round(static_cast<long double>(yf)))));
        }
    std::printf("pow   float:  max %.3f ulp\n", powWorst);
    EXPECT_LE(powWorst, 0.5001);
    double exp2Worst = 0, log2Worst = 0;
    for (double x : Spread(-140, 127, 20000)) {
        const float xf = static_cast<float>(x);
        exp2Worst = std::max(exp2Worst, UlpError<float>(m::Exp2(xf), std::exp2(static_cast<long double>(xf))));
    }
    for (double x : Join(Spread(1e-6, 1e4, 20000), Magnitudes(-149, 127, 9))) {
        const float xf = static_cast<float>(std::fabs(x));
        if (xf == 0) continue;
        log2Worst = std::max(log2Worst, UlpError<float>(m::Log2(xf), std::log2(static_cast<long double>(xf))));
    }
    std::printf("exp2  float:  max %.3f ulp; log2 float: max %.3f ulp\n", exp2Worst, log2Worst);
    EXPECT_LE(exp2Worst, 0.5001);
    EXPECT_LE(log2Worst, 0.5001);
    for (int k = -149; k <= 127; ++k) EXPECT_EQ(m::Log2(std::ldexp(1.0f, k)), static_cast<float>(k)) << k;
}

bool SameBits(double a, double b) {
    uint64_t x, y;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return x == y;
}
bool SameBits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

// Signed zeros, infinities, NaN, subnormals: what the C standard's annex F gives.
TEST(Maths, SpecialValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sub = 0x1p-1070;
    struct Case {
        std::string what;
        double got, want;
    };
    const std::vector<Case> cases = {
        {"sin(+0)", m::Sin(0.0), 0.0}, {"sin(-0)", m::Sin(-0.0), -0.0}, {"sin(inf)", m::Sin(kInf), nan},
        {"sin(nan)", m::Sin(nan), nan}, {"sin(subnormal)", m::Sin(sub), sub}, {"sin(-subnormal)", m::Sin(-sub), -sub},
        {"cos(-0)", m::Cos(-0.0), 1.0}, {"cos(-inf)", m::Cos(-kInf), nan}, {"cos(subnormal)", m::Cos(sub), 1.0},
        {"tan(-0)", m::Tan(-0.0), -0.0}, {"tan(inf)", m::Tan(kInf), nan},
        {"asin(-0)", m::Asin(-0.0), -0.0}, {"asin(1)", m::Asin(1.0), 0x1.921fb54442d18p+0}, {"asin(1.5)", m::Asin(1.5), nan},
        {"acos(1)", m::Acos(1.0), 0.0}, {"acos(-1)", m::Acos(-1.0), 0x1.921fb54442d18p+1}, {"acos(-1.5)", m::Acos(-1.5), nan},
        {"atan(-0)", m::Atan(-0.0), -0.0}, {"atan(inf)", m::Atan(kInf), 0x1.921fb54442d18p+0}, {"atan(-inf)", m::Atan(-kInf), -0x1.921fb54442d18p+0},
        {"atan(nan)", m::Atan(nan), nan},
        {"atan2(+0, +0)", m::Atan2(0.0, 0.0), 0.0}, {"atan2(-0, +0)", m::Atan2(-0.0, 0.0), -0.0},
        {"atan2(+0, -0)", m::Atan2(0.0, -0.0), 0x1.921fb54442d18p+1}, {"atan2(-0, -0)", m::Atan2(-0.0, -0.0), -0x1.921fb54442d18p+1},
        {"atan2(+0, -1)", m::Atan2(0.0, -1.0), 0x1.921fb54442d18p+1}, {"atan2(-0, -1)", m::Atan2(-0.0, -1.0), -0x1.921fb54442d18p+1},
        {"atan2(1, 0)", m::Atan2(1.0, 0.0), 0x1.921fb54442d18p+0}, {"atan2(-1, -0)", m::Atan2(-1.0, -0.0), -0x1.921fb54442d18p+0},
        {"atan2(inf, inf)", m::Atan2(kInf, kInf), 0x1.921fb54442d18p-1}, {"atan2(inf, -inf)", m::Atan2(kInf, -kInf), 0x1.2d97c7f3321d2p+1},
        {"atan2(-inf, 5)", m::Atan2(-kInf, 5.0), -0x1.921fb54442d18p+0}, {"atan2(5, inf)", m::Atan2(5.0, kInf), 0.0},
        {"atan2(-5, -inf)", m::Atan2(-5.0, -kInf), -0x1.921fb54442d18p+1}, {"atan2(nan, 1)", m::Atan2(nan, 1.0), nan},
        {"atan2(1e300, 1e-300)", m::Atan2(1e300, 1e-300), 0x1.921fb54442d18p+0},
        {"exp(-0)", m::Exp(-0.0), 1.0}, {"exp(inf)", m::Exp(kInf), kInf}, {"exp(-inf)", m::Exp(-kInf), 0.0},
        {"exp(nan)", m::Exp(nan), nan}, {"exp(710)", m::Exp(710.0), kInf}, {"exp(-746)", m::Exp(-746.0), 0.0},
        {"exp(-740) is subnormal", m::Exp(-740.0), static_cast<double>(std::exp(-740.0L))},
        {"log(1)", m::Log(1.0), 0.0}, {"log(+0)", m::Log(0.0), -kInf}, {"log(-0)", m::Log(-0.0), -kInf},
        {"log(-1)", m::Log(-1.0), nan}, {"log(inf)", m::Log(kInf), kInf}, {"log(nan)", m::Log(nan), nan},
        {"log(smallest subnormal)", m::Log(0x1p-1074), static_cast<double>(std::log(0x1p-1074L))},
        {"hypot(inf, nan)", m::Hypot(kInf, nan), kInf}, {"hypot(nan, -inf)", m::Hypot(nan, -kInf), kInf},
        {"hypot(nan, 1)", m::Hypot(nan, 1.0), nan}, {"hypot(-0, -0)", m::Hypot(-0.0, -0.0), 0.0}, {"hypot(-3, 4)", m::Hypot(-3.0, 4.0), 5.0},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
        else EXPECT_TRUE(SameBits(c.got, c.want)) << c.what << " = " << c.got << ", not " << c.want;
    }
}

// pow's special cases, in the order the C standard lists them.
TEST(Maths, PowSpecialCases) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, want;
    };
    const std::vector<Case> cases = {
        {nan, 0.0f, 1}, {nan, -0.0f, 1}, {1, nan, 1}, {1, kInfF, 1}, {-1, kInfF, 1}, {-1, -kInfF, 1},
        {0.0f, -3, kInfF}, {-0.0f, -3, -kInfF}, {0.0f, -2, kInfF}, {-0.0f, -2, kInfF}, {-0.0f, -0.5f, kInfF},
        {-0.0f, -kInfF, kInfF}, {0.0f, 3, 0.0f}, {-0.0f, 3, -0.0f}, {-0.0f, 2, 0.0f}, {-0.0f, 0.5f, 0.0f},
        {0.5f, -kInfF, kInfF}, {2, -kInfF, 0.0f}, {0.5f, kInfF, 0.0f}, {-2, kInfF, kInfF},
        {-kInfF, -3, -0.0f}, {-kInfF, -2, 0.0f}, {-kInfF, 3, -kInfF}, {-kInfF, 2.5f, kInfF},
        {kInfF, -1, 0.0f}, {kInfF, 0.5f, kInfF}, {-8, 1.0f / 3, nan}, {nan, 1, nan}, {2, nan, nan},
        {-2, 3, -8}, {-2, 2, 4}, {-2, -1, -0.5f}, {2, 10, 1024}, {2, -149, 0x1p-149f}, {2, -150, 0.0f},
        {2, 128, kInfF}, {-3, 16777216.0f, kInfF}, {10, 0.5f, 3.16227766f},
    };
    for (const Case& c : cases) {
        const float got = m::Pow(c.x, c.y);
        if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << "pow(" << c.x << ", " << c.y << ") = " << got;
        else EXPECT_TRUE(SameBits(got, c.want)) << "pow(" << c.x << ", " << c.y << ") = " << got << ", not " << c.want;
    }
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(SameBits(m::Sin(-0.0f), -0.0f));
    EXPECT_TRUE(std::isnan(m::Cos(fnan)));
    EXPECT_TRUE(SameBits(m::Atan2(-0.0f, -0.0f), static_cast<float>(-0x1.921fb54442d18p+1)));
    EXPECT_TRUE(SameBits(m::Exp2(-150.0f), 0.0f));
    EXPECT_TRUE(SameBits(m::Log2(0.0f), -kInfF));
}

// Huge arguments of sin and cos are reduced exactly: the results are the true ones, for doubles
// up to the largest (whose reduction needs the bits of 2/pi far past the point) and for floats.
TEST(Maths, HugeArgumentsAreReducedExactly) {
    for (double x : {0x1p1023 * 1.9999999999999998, 1e308, 1e200, 1e100, 1e40, 1e22, 1.0e6, 1.0e6 + 0.5, 1.7976931348623157e308}) {
        EXPECT_LE(UlpError<double>(m::Sin(x), std::sin(static_cast<long double>(x))), 1.5) << x;
        EXPECT_LE(UlpError<double>(m::Cos(x), std::cos(static_cast<long double>(x))), 1.5) << x;
        EXPECT_LE(UlpError<double>(m::Sin(-x), std::sin(static_cast<long double>(-x))), 1.5) << -x;
    }
    // Large floats, the largest among them; long double's own reduction is exact, so it is the
    // reference here too.
    for (float x : {0x1.99bc5cp+27f, 0x1.fffffep+127f, 1e30f, 6.2831855e9f, 16777216.0f}) {
        EXPECT_LE(UlpError<float>(m::Sin(x), std::sin(static_cast<long double>(x))), 0.5001) << x;
        EXPECT_LE(UlpError<float>(m::Cos(x), std::cos(static_cast<long double>(x))), 0.5001) << x;
    }
}

// Results that every build must give bit for bit (the page and the native game alike). Each
// constant was computed once by this code and is held here against the reference too, so a
// wrong constant cannot pass, nor a build in which a C library's function answers instead.
TEST(Maths, FixedResults) {
    struct Case {
        const char* what;
        double got;
        uint64_t bits;
        long double ref;
        bool isFloat;
    };
    const std::vector<Case> cases = {
#include "FixedResults.inc"
    };
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        uint64_t b;
        std::memcpy(&b, &c.got, 8);
        EXPECT_EQ(b, c.bits) << c.what << " = " << c.got;
        double want;
        std::memcpy(&want, &c.bits, 8);
        const double err = c.isFloat ? UlpError<float>(static_cast<float>(want), c.ref) : UlpError<double>(want, c.ref);
        EXPECT_LE(err, c.isFloat ? 0.5001 : 2.5) << c.what << ": the pinned value is not the function's";
    }
}

// The quaternion helpers against glm's own (which call the C library) to a few float ulps.
TEST(Maths, QuaternionHelpersMatchGlm) {
    for (float a : {0.0f, 0.3f, -1.2f, 3.14159f, 10.0f}) {
        const glm::vec3 axis = glm::normalize(glm::vec3(0.2f, 1, -0.4f));
        const glm::quat ours = m::AngleAxis(a, axis), theirs = glm::angleAxis(a, axis);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-6f) << a;
    }
    const glm::quat p = glm::angleAxis(0.4f, glm::vec3(0, 1, 0)), q = glm::angleAxis(-2.0f, glm::normalize(glm::vec3(1, 1, 0)));
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const glm::quat ours = m::Slerp(p, q, t), theirs = glm::slerp(p, q, t);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(ours[i], theirs[i], 1e-6f) << t;
    }
    // Nearly equal rotations interpolate linearly rather than dividing by a vanishing sine.
    const glm::quat r = m::Slerp(p, p, 0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r[i], p[i]);
}

}  // namespace
