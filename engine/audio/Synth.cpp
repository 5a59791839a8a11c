#include "engine/audio/Synth.h"

#include <algorithm>

namespace engine::synth {

float FastSin(float cycles) {
    // Reduce to x in [-0.5, 0.5) cycles, then an odd polynomial for sin(2*pi*x) on that range,
    // folded onto [-0.25, 0.25] where the series converges fast.
    float x = cycles - std::floor(cycles + 0.5f);
    if (x > 0.25f) x = 0.5f - x;
    else if (x < -0.25f) x = -0.5f - x;
    const float z = x * TwoPi;
    const float z2 = z * z;
    // Taylor terms up to z^11: error below 1e-6 on |z| <= pi/2.
    return z * (1.0f + z2 * (-1.0f / 6 + z2 * (1.0f / 120 + z2 * (-1.0f / 5040 + z2 * (1.0f / 362880 + z2 * (-1.0f / 39916800))))));
}

namespace {
// The PolyBLEP residual smoothing a unit step at phase 0, for phase t and increment dt.
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}
}  // namespace

float Oscillator::Next(Wave wave, float hz, float rate, float width) {
    const float dt = std::clamp(hz / rate, 0.0f, 0.5f);
    const float t = m_Phase;
    float out = 0;
    switch (wave) {
    case Wave::Sine: out = FastSin(t); break;
    case Wave::Saw: out = 2.0f * t - 1.0f - PolyBlep(t, dt); break;
    case Wave::Triangle: out = 4.0f * std::fabs(t - 0.5f) - 1.0f; break;
    case Wave::Square: {
        float sq = t < width ? 1.0f : -1.0f;
        sq += PolyBlep(t, dt);
        float t2 = t - width + 1.0f;
        t2 -= std::floor(t2);
        out = sq - PolyBlep(t2, dt);
        break;
    }
    }
    m_Phase += dt;
    if (m_Phase >= 1.0f) m_Phase -= 1.0f;
    return out;
}

float Adsr::At(float t, float gate) const {
    auto held = [this](float u) {
        if (u < 0) return 0.0f;
        if (u < Attack) return u / Attack;
        u -= Attack;
        if (u < Decay) return 1.0f + (Sustain - 1.0f) * (u / Decay);
        return Sustain;
    };
    if (t < gate) return held(t);
    if (Release <= 0) return 0.0f;
    const float r = (t - gate) / Release;
    return r >= 1 ? 0.0f : held(gate) * (1.0f - r);
}

void Biquad::Set(Type type, float hz, float q, float rate, float gainDb) {
    hz = std::clamp(hz, 10.0f, rate * 0.45f);
    const float w = TwoPi * hz / rate;
    const float cw = std::cos(w), sw = std::sin(w);
    const float alpha = sw / (2.0f * q);
    float b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
    case Type::LowPass:
        b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
        a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
    case Type::HighPass:
        b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
        a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
    case Type::BandPass:  // unit gain at the centre
        b0 = alpha; b1 = 0; b2 = -alpha;
        a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
    case Type::Peak: {
        const float a = std::pow(10.0f, gainDb / 40.0f);
        b0 = 1 + alpha * a; b1 = -2 * cw; b2 = 1 - alpha * a;
        a0 = 1 + alpha / a; a1 = -2 * cw; a2 = 1 - alpha / a;
        break;
    }
    }
    m_B0 = b0 / a0; m_B1 = b1 / a0; m_B2 = b2 / a0;
    m_A1 = a1 / a0; m_A2 = a2 / a0;
}

}  // namespace engine::synth
