// The functions of Maths.h. Every one is range reduction to a small interval, a truncated
// Taylor series there (enough terms for double precision: the first term left out is below
// 2^-56 of the result), and the reconstruction; the constants (pi, ln 2 and atan(i/8) split
// into high and low parts, the bits of 2/pi) were computed once to 400 bits and more with exact
// rational arithmetic (Machin's formula for pi, 2 atanh(1/3) for ln 2, Euler's series for the
// arctangents). Only IEEE operations with one correctly rounded result each are used (+, -, *,
// /, sqrt, floor, exact scaling by powers of two), and the build keeps the compiler from fusing
// them (-ffp-contract=off), so the same argument gives the same bits everywhere.
#include "engine/maths/Maths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine::maths {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// pi/2 in three parts, the first two of 33 bits, so that k * part is exact for |k| < 2^20.
constexpr double kPio2_1 = 0x1.921fb54400000p+0;
constexpr double kPio2_2 = 0x1.0b4611a600000p-34;
constexpr double kPio2_3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPio2Hi = 0x1.921fb54442d18p+0, kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPio4Hi = 0x1.921fb54442d18p-1;
constexpr double k3Pio4Hi = 0x1.2d97c7f3321d2p+1;
// ln 2: the high part has 32 bits, so k * kLn2Hi is exact for every exponent k.
constexpr double kLn2Hi = 0x1.62e42fee00000p-1, kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;

// The fraction bits of 2/pi, most significant first: bit 1 of the first word is worth 1/2.
constexpr uint64_t kTwoOverPiBits[21] = {
    0xa2f9836e4e441529ULL, 0xfc2757d1f534ddc0ULL, 0xdb6295993c439041ULL, 0xfe5163abdebbc561ULL,
    0xb7246e3a424dd2e0ULL, 0x06492eea09d1921cULL, 0xfe1deb1cb129a73eULL, 0xe88235f52ebb4484ULL,
    0xe99c7026b45f7e41ULL, 0x3991d639835339f4ULL, 0x9c845f8bbdf9283bULL, 0x1ff897ffde05980fULL,
    0xef2f118b5a0a6d1fULL, 0x6d367ecf27cb09b7ULL, 0x4f463f669e5fea2dULL, 0x7527bac7ebe5f17bULL,
    0x3d0739f78a5292eaULL, 0x6bfb5fb11f8d5d08ULL, 0x56033046fc7b6babULL, 0xf0cfbc209af4361dULL,
    0xa9e391615ee61b08ULL};
// pi/4 * 2^64, rounded.
constexpr uint64_t kPio4Fixed = 0xc90fdaa22168c235ULL;

// atan(i/8) for i = 0..8, high and low parts.
constexpr double kAtanHi[9] = {0.0,
                               0x1.fd5ba9aac2f6ep-4,
                               0x1.f5b75f92c80ddp-3,
                               0x1.6f61941e4def1p-2,
                               0x1.dac670561bb4fp-2,
                               0x1.1e00babdefeb4p-1,
                               0x1.4978fa3269ee1p-1,
                               0x1.700a7c5784634p-1,
                               0x1.921fb54442d18p-1};
constexpr double kAtanLo[9] = {0.0,
                               -0x1.cd37686760c17p-59,
                               0x1.8ab6e3cf7afbdp-57,
                               -0x1.c63aae6f6e918p-56,
                               0x1.a2b7f222f65e2p-56,
                               -0x1.928df287a668fp-58,
                               0x1.2419a87f2a458p-56,
                               -0x1.8c34d25aadef6p-56,
                               0x1.1a62633145c07p-55};

uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
double FromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
bool IsNaN(double x) { return x != x; }
bool SignBit(double x) { return (Bits(x) >> 63) != 0; }
double Abs(double x) { return FromBits(Bits(x) & ~(1ULL << 63)); }
double CopySign(double mag, double sign) { return SignBit(sign) ? -Abs(mag) : Abs(mag); }

// 2^k for a normal exponent (-1022..1023), from its bits.
double Pow2(int k) { return FromBits(static_cast<uint64_t>(k + 1023) << 52); }

// x * 2^k, rounded once (exact unless the result is subnormal).
double Scale(double x, int k) {
    if (k > 1023) {
        x *= Pow2(1023);
        k -= 1023;
        if (k > 1023) k = 1023;
    } else if (k < -1022) {
        // Two steps, the first exact, so that a subnormal result is rounded only once.
        x *= Pow2(-1022 + 54);
        k += 1022 - 54;
        if (k < -1022) {
            x *= Pow2(-1022);
            k += 1022;
            if (k < -1022) k = -1022;
        }
    }
    return x * Pow2(k);
}

// --- sine and cosine ------------------------------------------------------------------------

// An argument reduced modulo pi/2: x = q * pi/2 + (hi + lo), |hi + lo| <= pi/4 (a little more
// at worst), lo below an ulp of hi.
struct Reduced {
    int q;
    double hi, lo;
};

// 64 bits of 2/pi starting at fraction bit `pos` (1 is the bit worth 1/2); bits before the
// point are zero.
uint64_t TwoOverPiAt(int pos) {
    const int start = pos - 1;
    if (start < 0) {
        const int z = -start;
        return z >= 64 ? 0 : kTwoOverPiBits[0] >> z;
    }
    const int w = start / 64, s = start % 64;
    const uint64_t a = w < 21 ? kTwoOverPiBits[w] : 0;
    const uint64_t b = w + 1 < 21 ? kTwoOverPiBits[w + 1] : 0;
    return s == 0 ? a : (a << s) | (b >> (64 - s));
}

// Large arguments: x * 2/pi modulo 4 from 192 bits of 2/pi around x's exponent, in integers.
Reduced ReduceLarge(double x) {
    using u128 = unsigned __int128;
    const uint64_t bits = Bits(x);
    const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1075;  // x = m * 2^e
    const uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    // The bits of 2/pi before position e - 1 give multiples of 4 and are left out; the 192 from
    // there give x * 2/pi mod 4 as a fixed-point number with 190 fraction bits.
    const int i0 = e - 1;
    const uint64_t w0 = TwoOverPiAt(i0), w1 = TwoOverPiAt(i0 + 64), w2 = TwoOverPiAt(i0 + 128);
    const u128 p2 = static_cast<u128>(m) * w2;
    const u128 p1 = static_cast<u128>(m) * w1 + (p2 >> 64);
    const uint64_t l0 = static_cast<uint64_t>(p2);
    const uint64_t l1 = static_cast<uint64_t>(p1);
    uint64_t l2 = static_cast<uint64_t>(static_cast<u128>(m) * w0) + static_cast<uint64_t>(p1 >> 64);
    int q = static_cast<int>(l2 >> 62);
    l2 &= (1ULL << 62) - 1;
    // The fraction (l2:l1:l0) / 2^190; from one half up, the nearest quadrant is the next one.
    bool negative = false;
    uint64_t f2 = l2, f1 = l1, f0 = l0;
    if (l2 >> 61) {
        q += 1;
        negative = true;
        // 2^190 - fraction, in three words.
        f0 = ~l0 + 1;
        f1 = ~l1 + (f0 == 0 ? 1 : 0);
        f2 = (((1ULL << 62) - 1) & ~l2) + ((f0 == 0 && f1 == 0) ? 1 : 0);
    }
    // The top 64 bits of the fraction from its leading one, and its place.
    int lead;  // the fraction is below 2^lead (in units of 2^-190)
    uint64_t top;
    if (f2) {
        const int z = __builtin_clzll(f2);
        lead = 192 - z;
        top = z ? (f2 << z) | (f1 >> (64 - z)) : f2;
    } else if (f1) {
        const int z = __builtin_clzll(f1);
        lead = 128 - z;
        top = z ? (f1 << z) | (f0 >> (64 - z)) : f1;
    } else if (f0) {
        const int z = __builtin_clzll(f0);
        lead = 64 - z;
        top = f0 << z;
    } else {
        return {q & 3, 0.0, 0.0};
    }
    // r = fraction * pi/2 = top * 2^(lead - 64 - 190) * kPio4Fixed * 2^-63.
    const u128 prod = static_cast<u128>(top) * kPio4Fixed;
    const uint64_t ph = static_cast<uint64_t>(prod >> 64), pl = static_cast<uint64_t>(prod);
    const int scale = lead - 64 - 190 - 63;
    const double hi = Scale(static_cast<double>(ph >> 11), scale + 64 + 11);
    const double lo = Scale(static_cast<double>(ph & 0x7ff) * 0x1p64 + static_cast<double>(pl), scale);
    const double rh = hi + lo;
    const double rl = lo - (rh - hi);
    Reduced r{q & 3, negative ? -rh : rh, negative ? -rl : rl};
    if (SignBit(x)) r = {(4 - r.q) & 3, -r.hi, -r.lo};
    return r;
}

// x finite.
Reduced ReduceHalfPi(double x) {
    const double ax = Abs(x);
    if (ax <= kPio4Hi) return {0, x, 0.0};
    if (ax < 1.0e6) {
        const double k = std::floor(x * kTwoOverPi + 0.5);
        const double t = x - k * kPio2_1;  // exact
        const double w = k * kPio2_2;      // exact
        // t - w, with its rounding error (two-sum), then the third part.
        const double s = t - w;
        const double bb = s - t;
        const double err = (t - (s - bb)) + (-w - bb);
        const double w3 = k * kPio2_3;
        const double hi = s - w3;
        const double lo = ((s - hi) - w3) + err;
        const double rh = hi + lo;
        return {static_cast<int>(static_cast<long long>(k) & 3), rh, lo - (rh - hi)};
    }
    return ReduceLarge(x);
}

// sin and cos of hi + lo for |hi| <= about pi/4: Taylor series to x^17 and x^18.
double SinKernel(double x, double y) {
    const double z = x * x;
    const double p =
        -1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
        z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    // sin(x + y) ~ sin(x) + y cos(x), cos(x) ~ 1 - z / 2.
    return x + (x * z * p + y * (1 - 0.5 * z));
}
double CosKernel(double x, double y) {
    const double z = x * x;
    const double p =
        1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 + z * (1.0 / 479001600 +
        z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0 + z * (-1.0 / 6402373705728000.0)))))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    // 1 - hz loses the bits of hz below w's ulp; they come back in ((1 - w) - hz).
    return w + (((1.0 - w) - hz) + (z * z * p - x * y));
}

// --- arctangent -----------------------------------------------------------------------------

// atan(x) for 0 <= x <= 1: atan(c) + atan((x - c) / (1 + x c)) with c the nearest eighth, the
// second by its series (|t| < 1/16).
double AtanUnit(double x) {
    const int i = static_cast<int>(std::floor(x * 8 + 0.5));
    const double c = i * 0.125;
    const double t = (x - c) / (1 + x * c);
    const double z = t * t;
    const double p = -1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13 +
                     z * (-1.0 / 15 + z * (1.0 / 17)))))));
    return kAtanHi[i] + (t + (t * z * p + kAtanLo[i]));
}

// atan(x) for x >= 0 (not NaN).
double AtanPositive(double x) {
    if (x <= 1) return AtanUnit(x);
    if (x > 0x1p60) return kPio2Hi + kPio2Lo;
    // pi/2 - atan(1/x).
    return kPio2Hi - (AtanUnit(1 / x) - kPio2Lo);
}

// --- logarithm ------------------------------------------------------------------------------

// log(1 + g) for g in [sqrt(2)/2 - 1, sqrt(2) - 1]: with s = g / (2 + g),
// log(1 + g) = 2 atanh(s) = g - g^2/2 + s (g^2/2 + R), R = 2 s^2/3 + 2 s^4/5 + ...
double Log1pKernel(double g) {
    const double s = g / (2.0 + g);
    const double z = s * s;
    const double r = z * (2.0 / 3 + z * (2.0 / 5 + z * (2.0 / 7 + z * (2.0 / 9 + z * (2.0 / 11 + z * (2.0 / 13 +
                     z * (2.0 / 15 + z * (2.0 / 17 + z * (2.0 / 19 + z * (2.0 / 21))))))))));
    const double hfsq = 0.5 * g * g;
    return g - (hfsq - s * (hfsq + r));
}

}  // namespace

double Sin(double x) {
    if (IsNaN(x) || Abs(x) == kInf) return kNaN;
    if (Abs(x) < 0x1p-26) return x;  // sin x = x - x^3/6: the second term is below half an ulp
    const Reduced r = ReduceHalfPi(x);
    switch (r.q) {
        case 0: return SinKernel(r.hi, r.lo);
        case 1: return CosKernel(r.hi, r.lo);
        case 2: return -SinKernel(r.hi, r.lo);
        default: return -CosKernel(r.hi, r.lo);
    }
}

double Cos(double x) {
    if (IsNaN(x) || Abs(x) == kInf) return kNaN;
    if (Abs(x) < 0x1p-27) return 1.0;
    const Reduced r = ReduceHalfPi(x);
    switch (r.q) {
        case 0: return CosKernel(r.hi, r.lo);
        case 1: return -SinKernel(r.hi, r.lo);
        case 2: return -CosKernel(r.hi, r.lo);
        default: return SinKernel(r.hi, r.lo);
    }
}

double Tan(double x) {
    if (IsNaN(x) || Abs(x) == kInf) return kNaN;
    if (Abs(x) < 0x1p-27) return x;
    const Reduced r = ReduceHalfPi(x);
    const double s = SinKernel(r.hi, r.lo), c = CosKernel(r.hi, r.lo);
    return (r.q & 1) ? -c / s : s / c;
}

double Atan(double x) {
    if (IsNaN(x)) return x;
    if (Abs(x) < 0x1p-27) return x;
    const double a = AtanPositive(Abs(x));
    return SignBit(x) ? -a : a;
}

double Atan2(double y, double x) {
    if (IsNaN(x) || IsNaN(y)) return kNaN;
    const bool yneg = SignBit(y), xneg = SignBit(x);
    const double ay = Abs(y), ax = Abs(x);
    double a;
    if (ay == 0) {
        a = xneg ? kPiHi + kPiLo : 0.0;
    } else if (ax == 0) {
        a = kPio2Hi + kPio2Lo;
    } else if (ay == kInf) {
        a = ax == kInf ? (xneg ? k3Pio4Hi : kPio4Hi) : kPio2Hi + kPio2Lo;
    } else if (ax == kInf) {
        a = xneg ? kPiHi + kPiLo : 0.0;
    } else {
        // The angle of (ax, ay) in the first quadrant, then its quadrant.
        const double t = ay / ax;
        a = t == kInf ? kPio2Hi + kPio2Lo : t < 0x1p-27 ? t : AtanPositive(t);
        if (xneg) a = kPiHi - (a - kPiLo);
    }
    return yneg ? -a : a;
}

double Asin(double x) {
    if (IsNaN(x) || Abs(x) > 1) return kNaN;
    if (Abs(x) < 0x1p-27) return x;
    return Atan2(x, std::sqrt((1 - x) * (1 + x)));
}

double Acos(double x) {
    if (IsNaN(x) || Abs(x) > 1) return kNaN;
    return Atan2(std::sqrt((1 - x) * (1 + x)), x);
}

double Exp(double x) {
    if (IsNaN(x)) return x;
    if (x > 709.782712893384) return kInf;
    if (x < -745.2) return 0.0;
    if (Abs(x) < 0x1p-54) return 1.0 + x;
    // x = k ln 2 + r, |r| <= ln 2 / 2; e^r by its series to r^13.
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double hi = x - k * kLn2Hi;  // exact
    const double lo = k * kLn2Lo;
    const double r = hi - lo;
    const double p = r * r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720 +
                     r * (1.0 / 5040 + r * (1.0 / 40320 + r * (1.0 / 362880 + r * (1.0 / 3628800 +
                     r * (1.0 / 39916800 + r * (1.0 / 479001600 + r * (1.0 / 6227020800.0))))))))))));
    // 1 + r + p with the rounding of r kept: (hi - lo) = r + ((hi - r) - lo).
    const double e = 1.0 + (r + (((hi - r) - lo) + p));
    return Scale(e, static_cast<int>(k));
}

double Log(double x) {
    if (IsNaN(x)) return x;
    if (x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (x == kInf) return x;
    uint64_t b = Bits(x);
    int k = 0;
    if ((b >> 52) == 0) {  // subnormal: made normal first
        b = Bits(x * 0x1p54);
        k = -54;
    }
    k += static_cast<int>(b >> 52) - 1023;
    double m = FromBits((b & ((1ULL << 52) - 1)) | (1023ULL << 52));  // [1, 2)
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++k;
    }
    const double g = m - 1;  // exact
    const double l = Log1pKernel(g);
    return k * kLn2Hi + (l + k * kLn2Lo);
}

double Hypot(double x, double y) {
    double a = Abs(x), b = Abs(y);
    if (a == kInf || b == kInf) return kInf;
    if (IsNaN(a) || IsNaN(b)) return kNaN;
    if (a < b) {
        const double t = a;
        a = b;
        b = t;
    }
    if (b == 0) return a;
    int scale = 0;
    if (a > 0x1p500) {
        a *= 0x1p-600;
        b *= 0x1p-600;
        scale = 600;
    } else if (b < 0x1p-500) {
        a *= 0x1p600;
        b *= 0x1p600;
        scale = -600;
    }
    return Scale(std::sqrt(a * a + b * b), scale);
}

namespace {

// The float functions need only float accuracy, so their kernels are shorter: polynomials of
// near-least maximum error (Chebyshev fits, done once to 60 digits and rounded to doubles) with
// a relative error below 2^-45 in double, far enough under half a float ulp (2^-25 at the least)
// that rounding the double to float gives the nearest float but for arguments within 2^-20 ulp
// of a rounding boundary. Arguments so small that the first correction term of the series is
// below half an ulp give themselves.

// sin(x) for |x| <= pi/4 (a little more): x + x^3 S(x^2), relative error below 2^-45.
double SinKernelF(double x) {
    const double z = x * x;
    const double p = -0x1.5555555555152p-3 + z * (0x1.1111110fcd507p-7 + z * (-0x1.a019fd8b699b4p-13 +
                     z * (0x1.71d99e08ace7ap-19 + z * -0x1.aa22d5e89078ap-26)));
    return x + x * z * p;
}
// cos(x) for |x| <= pi/4: 1 - x^2/2 + x^4 C(x^2), relative error below 2^-49.
double CosKernelF(double x) {
    const double z = x * x;
    const double p = 0x1.555555555542fp-5 + z * (-0x1.6c16c16b5d95bp-10 + z * (0x1.a019ff4a9ce45p-16 +
                     z * (-0x1.27e25879f69bap-22 + z * 0x1.1c7e9cdc05222p-29)));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + z * z * p);
}

// x reduced modulo pi/2 to float accuracy for a finite x: r = x - k pi/2 with the nearest k (ties
// to even: adding and taking away 1.5 * 2^52 rounds to an integer), |r| <= pi/4 (a little more).
// Below 2^19, k pi/2 in three parts: the first two products and x minus the first are exact, so
// r has a relative error near 2^-52; larger arguments take the exact reduction.
Reduced ReduceHalfPiF(double x) {
    if (!(Abs(x) < 0x1p19)) return ReduceHalfPi(x);
    const double k = (x * kTwoOverPi + 0x1.8p52) - 0x1.8p52;
    const double r = ((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3;
    return {static_cast<int>(static_cast<long long>(k) & 3), r, 0.0};
}

// sin and cos of a finite double to float accuracy, sharing one reduction; the quadrant picks
// and signs the two kernels without a branch on it.
void SinCosF(double x, double* s, double* c) {
    const Reduced r = Abs(x) <= kPio4Hi ? Reduced{0, x, 0.0} : ReduceHalfPiF(x);
    const double sk = SinKernelF(r.hi), ck = CosKernelF(r.hi);
    const double a = (r.q & 1) ? ck : sk, b = (r.q & 1) ? -sk : ck;
    *s = (r.q & 2) ? -a : a;
    *c = (r.q & 2) ? -b : b;
}
double SinF(double x) {
    if (Abs(x) <= kPio4Hi) return SinKernelF(x);
    double s, c;
    SinCosF(x, &s, &c);
    return s;
}
// sin(x) for 0 <= x <= pi/2 (the angles of a short-way slerp): the sine or the cosine of the
// complement.
double SinQuarterTurnF(double x) {
    return x <= kPio4Hi ? SinKernelF(x) : CosKernelF((kPio2Hi - x) + kPio2Lo);
}

// atan(y / x) for 0 <= y <= x, x > 0 finite, with one division: atan(c) + atan((y - c x) /
// (x + c y)) with c the eighth nearest y / x, found by comparisons (exact for float arguments,
// where (2i + 1) x and 16 y are exact in double), so |u| <= 1/16. The series of atan(u) is
// replaced by a fit over that interval: relative error below 2^-50.
double AtanOctantF(double y, double x) {
    const double y16 = 16 * y;
    const int i = (y16 > x) + (y16 > 3 * x) + (y16 > 5 * x) + (y16 > 7 * x) + (y16 > 9 * x) + (y16 > 11 * x) +
                  (y16 > 13 * x) + (y16 > 15 * x);
    const double c = i * 0.125;
    const double u = (y - c * x) / (x + c * y);
    const double z = u * u;
    const double p = -0x1.55555555549c6p-2 + z * (0x1.9999996b5b253p-3 + z * (-0x1.249161cb4959bp-3 +
                     z * 0x1.c437169a96138p-4));
    return kAtanHi[i] + (u + (u * z * p + kAtanLo[i]));
}
// atan2 of finite non-negative y, x, not both zero, to float accuracy.
double AtanQuadrantF(double y, double x) {
    if (y <= x) return AtanOctantF(y, x);
    return kPio2Hi - (AtanOctantF(x, y) - kPio2Lo);
}

}  // namespace

float Sin(float xf) {
    const double x = xf;
    if (Abs(x) < 0x1p-12) return xf;  // x^3/6 is below half an ulp; also the zeros and subnormals
    if (!(Abs(x) < kInf)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(SinF(x));
}
float Cos(float xf) {
    const double x = xf;
    if (Abs(x) < 0x1p-12) return 1.0f;  // x^2/2 is below half an ulp of 1
    if (!(Abs(x) < kInf)) return std::numeric_limits<float>::quiet_NaN();
    if (Abs(x) <= kPio4Hi) return static_cast<float>(CosKernelF(x));
    double s, c;
    SinCosF(x, &s, &c);
    return static_cast<float>(c);
}
float Tan(float xf) {
    const double x = xf;
    if (Abs(x) < 0x1p-12) return xf;  // x^3/3 is below half an ulp
    if (!(Abs(x) < kInf)) return std::numeric_limits<float>::quiet_NaN();
    const Reduced r = ReduceHalfPiF(x);
    const double s = SinKernelF(r.hi), c = CosKernelF(r.hi);
    return static_cast<float>((r.q & 1) ? -c / s : s / c);
}
float Atan(float xf) {
    const double x = xf;
    if (IsNaN(x)) return xf;
    const double ax = Abs(x);
    if (ax < 0x1p-12) return xf;  // x^3/3 is below half an ulp
    const double a = ax == kInf ? kPio2Hi + kPio2Lo : AtanQuadrantF(ax, 1.0);
    return static_cast<float>(SignBit(x) ? -a : a);
}
float Atan2(float yf, float xf) {
    const double y = yf, x = xf;
    const double ay = Abs(y), ax = Abs(x);
    // NaNs, zeros and infinities as the double version has them.
    if (!(ay < kInf && ax < kInf) || ay == 0 || ax == 0) return static_cast<float>(Atan2(y, x));
    double a = AtanQuadrantF(ay, ax);
    if (SignBit(x)) a = kPiHi - (a - kPiLo);
    return static_cast<float>(SignBit(y) ? -a : a);
}
float Asin(float xf) {
    const double x = xf;
    if (IsNaN(x) || Abs(x) > 1) return std::numeric_limits<float>::quiet_NaN();
    if (Abs(x) < 0x1p-12) return xf;  // x^3/6 is below half an ulp
    // (1 - x)(1 + x) is exact in double for a float x.
    const double a = AtanQuadrantF(Abs(x), std::sqrt((1 - x) * (1 + x)));
    return static_cast<float>(SignBit(x) ? -a : a);
}
float Acos(float xf) {
    const double x = xf;
    if (IsNaN(x) || Abs(x) > 1) return std::numeric_limits<float>::quiet_NaN();
    double a = AtanQuadrantF(std::sqrt((1 - x) * (1 + x)), Abs(x));
    if (SignBit(x)) a = kPiHi - (a - kPiLo);
    return static_cast<float>(a);
}
float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
float Exp2(float x) {
    const double d = x;
    // Whole powers exactly; otherwise e^(x ln 2), whose double error is far below a float ulp.
    if (d == std::floor(d) && Abs(d) <= 1100) return static_cast<float>(Scale(1.0, static_cast<int>(d)));
    return static_cast<float>(Exp(d * kLn2));
}
float Log(float x) { return static_cast<float>(Log(static_cast<double>(x))); }
float Log2(float x) {
    const double d = x;
    if (d > 0 && d != kInf) {
        // Powers of two exactly.
        const uint64_t b = Bits(d);
        if ((b & ((1ULL << 52) - 1)) == 0) return static_cast<float>(static_cast<int>(b >> 52) - 1023);
    }
    return static_cast<float>(Log(d) * kInvLn2);
}
float Hypot(float x, float y) { return static_cast<float>(Hypot(static_cast<double>(x), static_cast<double>(y))); }

float Pow(float xf, float yf) {
    const double x = xf, y = yf;
    // The special cases of the C standard, in its order.
    if (y == 0) return 1.0f;
    if (x == 1) return 1.0f;
    if (IsNaN(x) || IsNaN(y)) return std::numeric_limits<float>::quiet_NaN();
    const double ay = Abs(y);
    const bool yInteger = ay >= 0x1p53 || y == std::floor(y);
    const bool yOdd = yInteger && ay < 0x1p53 && std::floor(ay * 0.5) * 2 != ay;
    if (ay == kInf) {
        const double ax = Abs(x);
        if (ax == 1) return 1.0f;
        return ((ax < 1) == (y < 0)) ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    if (x == 0) {
        if (y < 0) return static_cast<float>(yOdd ? CopySign(kInf, x) : kInf);
        return static_cast<float>(yOdd ? x : 0.0);
    }
    if (Abs(x) == kInf) {
        const bool neg = SignBit(x) && yOdd;
        const double mag = y < 0 ? 0.0 : kInf;
        return static_cast<float>(neg ? -mag : mag);
    }
    if (x < 0 && !yInteger) return std::numeric_limits<float>::quiet_NaN();
    // A power of two to a whole power is a power of two, exactly (and rounded once when it is
    // subnormal, where e^(y log x) would round twice).
    const uint64_t xb = Bits(Abs(x));
    if (yInteger && ay <= 4096 && (xb & ((1ULL << 52) - 1)) == 0) {
        const double p = Scale(1.0, static_cast<int>((static_cast<int>(xb >> 52) - 1023) * y));
        return static_cast<float>(x < 0 && yOdd ? -p : p);
    }
    // |x|^y = e^(y log|x|): in double, the product's error is far below a float ulp of the result
    // (|y log|x|| < 200 wherever the float result is neither 0 nor infinite).
    double r = Exp(y * Log(Abs(x)));
    if (x < 0 && yOdd) r = -r;
    return static_cast<float>(r);
}

glm::quat AngleAxis(float angle, glm::vec3 axis) {
    const float half = angle * 0.5f;
    if (!(Abs(half) < kInf)) return glm::quat(Cos(half), axis * Sin(half));
    double s, c;  // one reduction for both
    if (Abs(half) < 0x1p-12) {
        s = half;
        c = 1.0;
    } else {
        SinCosF(half, &s, &c);
    }
    return glm::quat(static_cast<float>(c), axis * static_cast<float>(s));
}

glm::quat Slerp(glm::quat a, glm::quat b, float t) {
    glm::quat z = b;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0) {
        z = -b;
        cosTheta = -cosTheta;
    }
    // Nearly equal (and a NaN dot, which the mix carries on): linear.
    if (!(cosTheta <= 1 - std::numeric_limits<float>::epsilon()))
        return glm::quat(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t), glm::mix(a.y, z.y, t), glm::mix(a.z, z.z, t));
    if (!(Abs(t) < kInf)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return glm::quat(nan, nan, nan, nan);
    }
    // The angle from its cosine and sine (no second transcendental for sin(angle)), then the two
    // weights, all in double and rounded once each.
    const double c = cosTheta;
    const double sinAngle = std::sqrt((1 - c) * (1 + c));  // exact product for a float c
    const double angle = AtanQuadrantF(sinAngle, c);
    const double td = t;
    const double inv = 1 / sinAngle;
    const bool inTurn = td >= 0 && td <= 1;  // both angles within [0, pi/2]
    const double sa = inTurn ? SinQuarterTurnF((1 - td) * angle) : SinF((1 - td) * angle);
    const double sb = inTurn ? SinQuarterTurnF(td * angle) : SinF(td * angle);
    const float wa = static_cast<float>(sa * inv);
    const float wb = static_cast<float>(sb * inv);
    return wa * a + wb * z;
}

}  // namespace engine::maths

extern "C" {
float buzzcut_sinf(float x) { return engine::maths::Sin(x); }
float buzzcut_cosf(float x) { return engine::maths::Cos(x); }
float buzzcut_tanf(float x) { return engine::maths::Tan(x); }
float buzzcut_asinf(float x) { return engine::maths::Asin(x); }
float buzzcut_acosf(float x) { return engine::maths::Acos(x); }
float buzzcut_atanf(float x) { return engine::maths::Atan(x); }
float buzzcut_atan2f(float y, float x) { return engine::maths::Atan2(y, x); }
float buzzcut_expf(float x) { return engine::maths::Exp(x); }
float buzzcut_logf(float x) { return engine::maths::Log(x); }
float buzzcut_powf(float x, float y) { return engine::maths::Pow(x, y); }
}
