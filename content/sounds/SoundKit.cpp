#include "content/sounds/SoundKit.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace content::soundkit {

using namespace engine::synth;

// Scales to the given peak, then fades the last few milliseconds so a voice that stops at the
// clip's end stops on silence.
std::vector<float> Finish(std::vector<float> s, float peak, float fadeOut) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    const float k = m > 0 ? peak / m : 0;
    const size_t fade = std::min(s.size(), Frames(fadeOut));
    for (size_t i = 0; i < s.size(); ++i) {
        float g = k;
        const size_t fromEnd = s.size() - 1 - i;
        if (fromEnd < fade) g *= static_cast<float>(fromEnd) / static_cast<float>(fade);
        s[i] *= g;
    }
    return s;
}

// Adds `v` into the track from frame `at`, scaled, wrapping or cutting off at the end.
void Stamp(Track& t, size_t at, const std::vector<float>& v, float gain) {
    const size_t n = t.S.size();
    for (size_t i = 0; i < v.size();) {
        size_t dst = at + i;
        if (dst >= n) {
            if (!t.Wrap) return;
            dst %= n;
        }
        const size_t run = std::min(v.size() - i, n - dst);
        for (size_t k = 0; k < run; ++k) t.S[dst + k] += gain * v[i + k];
        i += run;
    }
}

// The note on its own, from its first frame to the end of its release.
std::vector<float> RenderNote(const Note& n) {
    const size_t len = Frames(n.Env.Length(n.Gate));
    std::vector<float> out(len);
    n.Env.Fill(out.data(), len, n.Gate, Rate);
    Oscillator a, b;
    OnePole lp1, lp2;
    if (n.Cutoff > 0) { lp1.SetCutoff(n.Cutoff, Rate); lp2.SetCutoff(n.Cutoff, Rate); }
    const float total = n.Env.Length(n.Gate);
    const bool bends = n.VibratoSemis > 0 || n.BendSemis != 0;
    float dt = n.Hz / Rate;
    for (size_t i = 0; i < len; ++i) {
        // Vibrato and bends are slow; a new pitch every 8 samples is plenty and saves an exp2 a sample.
        if (bends && i % 8 == 0) {
            const float time = static_cast<float>(i) * Dt;
            float semis = n.BendSemis * (time / total);
            if (n.VibratoSemis > 0 && time > n.VibratoDelay) {
                const float depth = std::min(1.0f, (time - n.VibratoDelay) / 0.2f) * n.VibratoSemis;
                semis += depth * FastSin(n.VibratoHz * (time - n.VibratoDelay));
            }
            dt = n.Hz * std::exp2(semis / 12.0f) / Rate;
        }
        float v = a.Step(n.Shape, dt, n.Width);
        if (n.SecondGain > 0) v += n.SecondGain * b.Step(n.Second, 2 * dt);
        if (n.Cutoff > 0) v = lp2.LowPass(lp1.LowPass(v));
        out[i] *= v * n.Gain;
    }
    return out;
}

void AddNote(Track& t, const Note& n) { Stamp(t, Frames(n.Start), RenderNote(n)); }

void AddBell(Track& t, float start, float hz, float gain, const Partial* p, int count, float length) {
    const size_t s = Frames(start), len = Frames(length);
    const size_t attack = Frames(0.0015f);
    for (int k = 0; k < count; ++k) {
        Oscillator o;
        ExpDecay decay(p[k].Decay / 6.9077553f, Rate, gain * p[k].Gain);  // -60 dB after Decay
        for (size_t i = 0; i < len; ++i) {
            const float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
            t.Add(s + i, a * decay.Next() * o.Next(Wave::Sine, hz * p[k].Ratio, Rate));
        }
    }
}

// Runs `part` on a thread of its own where one can be had, else at once; either way the returned
// future is done when the part is. A browser build without threads runs it at once: there a
// thread may seem to start and never run, and waiting for it would hang the page.
std::future<void> Beside(const std::function<void()>& part) {
    auto now = [&] {
        part();
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return now();
#else
    try {
        return std::async(std::launch::async, part);
    } catch (const std::system_error&) {
        return now();  // the process is out of threads
    }
#endif
}

}  // namespace content::soundkit
