#pragma once
// Synth: the small toolbox the game's sounds and music are built from, offline, at start-up.
// Oscillators, an ADSR envelope, one-pole and biquad filters, seeded noise.
//
// Everything here is deterministic: the same calls give the same samples on every run, so a
// rendered clip can be compared bit for bit. Phases are kept in [0, 1) cycles; frequencies are
// in Hz and rates in frames per second.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine::synth {

inline constexpr float Pi = 3.14159265358979f;
inline constexpr float TwoPi = 2 * Pi;

// MIDI note number to Hz (69 = A4 = 440 Hz).
inline float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// sin(2*pi*cycles) with an error below 1e-6 for any phase; several times cheaper than std::sin,
// which matters when a few hundred thousand frames of music are made at start-up.
inline float FastSin(float cycles) {
    // Reduce to x in [-0.5, 0.5) cycles, fold onto [-0.25, 0.25] where the series converges
    // fast, then Taylor terms up to z^11 (error below 1e-6 on |z| <= pi/2).
    float x = cycles - std::floor(cycles + 0.5f);
    if (x > 0.25f) x = 0.5f - x;
    else if (x < -0.25f) x = -0.5f - x;
    const float z = x * TwoPi;
    const float z2 = z * z;
    return z * (1.0f + z2 * (-1.0f / 6 + z2 * (1.0f / 120 + z2 * (-1.0f / 5040 + z2 * (1.0f / 362880 + z2 * (-1.0f / 39916800))))));
}

// The PolyBLEP residual that smooths a unit step at phase 0, for phase t and increment dt.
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

// Uniform white noise in [-1, 1] from a 32-bit xorshift; the seed fixes the sequence.
class Noise {
public:
    explicit Noise(uint32_t seed = 0x9E3779B9u) : m_State(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return static_cast<float>(static_cast<int32_t>(m_State)) * (1.0f / 2147483648.0f);
    }

private:
    uint32_t m_State;
};

enum class Wave { Sine, Triangle, Saw, Square };

// One voice of a waveform. Saw and square are band-limited with PolyBLEP corrections so high
// notes do not alias into a hiss; the triangle's harmonics fall off fast enough to go without.
class Oscillator {
public:
    explicit Oscillator(float phase = 0) : m_Phase(phase) {}
    // The next sample at `hz`; `width` is the square's duty cycle.
    float Next(Wave wave, float hz, float rate, float width = 0.5f) { return Step(wave, hz / rate, width); }
    // The same with the phase increment (hz / rate) worked out by the caller, for inner loops.
    float Step(Wave wave, float dt, float width = 0.5f) {
        dt = dt < 0 ? 0 : dt > 0.5f ? 0.5f : dt;  // beyond half the rate a tone only aliases
        const float t = m_Phase;
        float out = 0;
        switch (wave) {
        case Wave::Sine: out = FastSin(t); break;
        case Wave::Saw: out = 2.0f * t - 1.0f - PolyBlep(t, dt); break;
        case Wave::Triangle: out = 4.0f * std::fabs(t - 0.5f) - 1.0f; break;
        case Wave::Square: {
            float t2 = t - width + 1.0f;
            t2 -= std::floor(t2);
            // Less the pulse's mean, so a narrow pulse does not drag the mix off centre.
            out = (t < width ? 1.0f : -1.0f) + PolyBlep(t, dt) - PolyBlep(t2, dt) - (2 * width - 1);
            break;
        }
        }
        m_Phase += dt;
        if (m_Phase >= 1.0f) m_Phase -= 1.0f;
        return out;
    }
    float Phase() const { return m_Phase; }

private:
    float m_Phase;
};

// Attack, decay, sustain level and release, in seconds. The gate is how long the note is held;
// the release starts from whatever level the envelope had reached when the gate closed, so a
// note shorter than its attack does not jump. Attacks of zero are allowed but click.
struct Adsr {
    float Attack = 0.005f;
    float Decay = 0.1f;
    float Sustain = 0.7f;
    float Release = 0.1f;
    float At(float t, float gate) const;
    float Length(float gate) const { return gate + Release; }
    // Writes the envelope for frames 0..frames-1 at `rate`, evaluating it every 16 frames and
    // drawing straight lines between; the segments are linear anyway, so only the corners round
    // off by a third of a millisecond, and a long note costs a fraction of calling At per frame.
    void Fill(float* out, size_t frames, float gate, float rate) const;
};

// An exponential decay made by multiplying once per sample, for loops over many samples where
// an exp per sample would dominate. Starts at `start` and falls by 1/e every `timeConstant`
// seconds (a fall of 60 dB takes 6.9 time constants).
class ExpDecay {
public:
    ExpDecay(float timeConstant, float rate, float start = 1) : m_K(std::exp(-1.0f / (timeConstant * rate))), m_V(start) {}
    float Next() { const float v = m_V; m_V *= m_K; return v; }

private:
    float m_K, m_V;
};

// First-order low-pass (and the matching high-pass as the input minus it).
class OnePole {
public:
    void SetCutoff(float hz, float rate) { m_A = 1.0f - std::exp(-TwoPi * hz / rate); }
    float LowPass(float x) { m_Y += m_A * (x - m_Y); return m_Y; }
    float HighPass(float x) { return x - LowPass(x); }

private:
    float m_A = 1;
    float m_Y = 0;
};

// Second-order filter, transposed direct form II, coefficients after the well-known
// audio-EQ cookbook. Recomputing coefficients costs a sin and a cos; sweeps should update every
// few dozen samples rather than every sample.
class Biquad {
public:
    enum class Type { LowPass, HighPass, BandPass, Peak };
    void Set(Type type, float hz, float q, float rate, float gainDb = 0);
    float Process(float x) {
        float y = m_B0 * x + m_Z1;
        m_Z1 = m_B1 * x - m_A1 * y + m_Z2;
        m_Z2 = m_B2 * x - m_A2 * y;
        return y;
    }
    void Reset() { m_Z1 = m_Z2 = 0; }

private:
    float m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    float m_Z1 = 0, m_Z2 = 0;
};

// Equal-power pan: -1 left, 0 centre, +1 right. Returns the left and right gains.
struct PanGains { float Left, Right; };
inline PanGains Pan(float pan) {
    float a = (pan + 1) * (Pi / 4);
    return {std::cos(a), std::sin(a)};
}

}  // namespace engine::synth
