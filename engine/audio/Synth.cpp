/*
 * Evaluates envelopes and derives filter coefficients ahead of the per-sample loops that use them.
 */
#include "engine/audio/Synth.h"

#include <algorithm>

namespace engine::synth {

// With Attack 0.1, Release 0.1 and a gate of 0.05, the level at 0.1 is held(0.05) = 0.5 times the
// remaining half, so 0.25.
float Adsr::At(float t, float gate) const {
    auto held = [this](float u) {
        if (u < 0) return 0.0f;
        // The strict comparison skips a zero-length attack before it can divide by zero; decay
        // works the same way.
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

void Adsr::Fill(float* out, size_t frames, float gate, float rate) const {
    constexpr size_t Stride = 16;
    float next = At(0, gate);
    for (size_t at = 0; at < frames; at += Stride) {
        const float from = next;
        next = At(static_cast<float>(at + Stride) / rate, gate);
        const size_t n = std::min(Stride, frames - at);
        // Divides by the full stride even when fewer frames remain, so a cut-off last segment
        // keeps its slope.
        const float step = (next - from) / Stride;
        for (size_t i = 0; i < n; ++i) out[at + i] = from + step * static_cast<float>(i);
    }
}

void Biquad::Set(Type type, float hz, float q, float rate, float gainDb) {
    // Keeps the angle below pi; at 48000 the ceiling is 21600 Hz. q must be above zero.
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
        // Divides by 40 because the factor acts in both numerator and denominator: 12 dB gives
        // about 2, squared to 4 at the centre.
        const float a = std::pow(10.0f, gainDb / 40.0f);
        b0 = 1 + alpha * a; b1 = -2 * cw; b2 = 1 - alpha * a;
        a0 = 1 + alpha / a; a1 = -2 * cw; a2 = 1 - alpha / a;
        break;
    }
    }
    // Scaling by a0 lets Process leave it out. The delay state is untouched, so a sweep continues
    // smoothly.
    m_B0 = b0 / a0; m_B1 = b1 / a0; m_B2 = b2 / a0;
    m_A1 = a1 / a0; m_A2 = a2 / a0;
}

}  // namespace engine::synth
