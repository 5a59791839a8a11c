#include "content/sounds/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"

namespace content {

using engine::AudioClipPtr;
using engine::MakeClip;
using namespace engine::synth;

namespace {

constexpr int Rate = engine::AudioClip::DefaultSampleRate;
constexpr float Dt = 1.0f / Rate;

size_t Frames(float seconds) { return static_cast<size_t>(std::lround(seconds * Rate)); }

// A mono track. Music stems wrap: whatever rings past the end of the loop is added to its
// start, which is what the loop sounds like on its second time round and what keeps the seam
// silent. Effect tracks cut off at their end instead.
struct Track {
    std::vector<float> S;
    bool Wrap = false;
    Track(size_t frames, bool wrap) : S(frames, 0.0f), Wrap(wrap) {}
    void Add(size_t i, float v) {
        if (i >= S.size()) {
            if (!Wrap) return;
            i %= S.size();
        }
        S[i] += v;
    }
};

// Scales to the given peak, then fades the last few milliseconds so a voice that stops at the
// clip's end stops on silence.
std::vector<float> Finish(std::vector<float> s, float peak, float fadeOut = 0.008f) {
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

// A pitched note: oscillator mix, ADSR, optional vibrato, bend and a two-pole low-pass.
struct Note {
    float Start = 0;  // seconds
    float Gate = 0.2f;
    float Hz = 440;
    float Gain = 1;
    Wave Shape = Wave::Square;
    float Width = 0.5f;
    Wave Second = Wave::Sine;  // a second oscillator an octave up, for body
    float SecondGain = 0;
    Adsr Env{0.005f, 0.1f, 0.7f, 0.1f};
    float VibratoHz = 0, VibratoSemis = 0, VibratoDelay = 0.15f;
    float BendSemis = 0;     // pitch drift over the gate and release, in semitones
    float Cutoff = 0;        // Hz; 0 for none
};

// Adds `v` into the track from frame `at`, scaled, wrapping or cutting off at the end.
void Stamp(Track& t, size_t at, const std::vector<float>& v, float gain = 1) {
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

// A struck bell or chime: sine partials with their own decays.
struct Partial { float Ratio, Gain, Decay; };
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

}  // namespace

// ---- effects ----------------------------------------------------------------------------

AudioClipPtr MakeButtonClick() {
    // A quick downward chirp under a breath of high noise: reads as a soft "tk" on a phone
    // speaker without the harshness of a raw impulse.
    Track t(Frames(0.06f), false);
    Oscillator o;
    Noise noise(0xC11Cu);
    OnePole hp;
    hp.SetCutoff(3000, Rate);
    for (size_t i = 0; i < t.S.size(); ++i) {
        const float time = static_cast<float>(i) * Dt;
        const float hz = 850 + 1500 * std::exp(-time / 0.004f);
        const float body = o.Next(Wave::Sine, hz, Rate) * (1 - std::exp(-time / 0.0006f)) * std::exp(-time / 0.012f);
        const float tick = hp.HighPass(noise.Next()) * std::exp(-time / 0.0025f) * 0.25f;
        t.S[i] = body + tick;
    }
    return MakeClip("ButtonClick", 1, Finish(std::move(t.S), 0.5f));
}

AudioClipPtr MakeWin() {
    // C major climbing an octave and a half, then the chord rings with a shimmer on top.
    Track t(Frames(1.2f), false);
    const float steps[] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
    for (int i = 0; i < 5; ++i) {
        Note n;
        n.Start = 0.09f * i;
        n.Gate = i < 4 ? 0.08f : 0.55f;
        n.Hz = MidiToHz(steps[i]);
        n.Gain = 0.5f;
        n.Shape = Wave::Square;
        n.Width = 0.3f;
        n.SecondGain = 0.4f;
        n.Env = Adsr{0.004f, 0.12f, 0.55f, i < 4 ? 0.12f : 0.2f};
        n.Cutoff = 4500;
        if (i == 4) { n.VibratoHz = 6; n.VibratoSemis = 0.12f; n.VibratoDelay = 0.12f; }
        AddNote(t, n);
    }
    // The held chord under the top note.
    for (float m : {72.0f, 76.0f, 79.0f}) {
        Note n;
        n.Start = 0.36f;
        n.Gate = 0.55f;
        n.Hz = MidiToHz(m);
        n.Gain = 0.18f;
        n.Shape = Wave::Saw;
        n.Env = Adsr{0.02f, 0.2f, 0.6f, 0.25f};
        n.Cutoff = 2500;
        AddNote(t, n);
    }
    const Partial sparkle[] = {{1, 1, 0.5f}, {2.76f, 0.4f, 0.3f}, {5.4f, 0.2f, 0.15f}};
    AddBell(t, 0.36f, MidiToHz(96), 0.12f, sparkle, 3, 0.8f);   // C7
    AddBell(t, 0.50f, MidiToHz(100), 0.09f, sparkle, 3, 0.68f); // E7
    return MakeClip("Win", 1, Finish(std::move(t.S), 0.7f, 0.03f));
}

AudioClipPtr MakeLose() {
    // Three falling semitones and a long last note that sags and wobbles: the universal
    // "oh no", played on a soft muted reed so it teases rather than scolds.
    Track t(Frames(1.2f), false);
    const float steps[] = {67, 66, 65, 64};  // G4 F#4 F4 E4
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.Start = 0.2f * i;
        n.Gate = i < 3 ? 0.16f : 0.3f;
        n.Hz = MidiToHz(steps[i]);
        n.Gain = 0.5f;
        n.Shape = Wave::Square;
        n.Width = 0.45f;
        n.Second = Wave::Triangle;
        n.SecondGain = 0.3f;
        n.Env = Adsr{0.015f, 0.08f, 0.75f, i < 3 ? 0.04f : 0.08f};
        n.Cutoff = 1400;
        if (i == 3) { n.VibratoHz = 5; n.VibratoSemis = 0.35f; n.VibratoDelay = 0.08f; n.BendSemis = -1.5f; }
        AddNote(t, n);
    }
    // A held square is dense: at the others' peak it would be twice as loud as they are.
    return MakeClip("Lose", 1, Finish(std::move(t.S), 0.45f, 0.03f));
}

AudioClipPtr MakeThrow() {
    // Noise through a band-pass that rises and falls, as the blade passes the ear.
    Track t(Frames(0.25f), false);
    Noise noise(0x7A50u);
    Biquad bp, bp2;
    const size_t n = t.S.size();
    for (size_t i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);  // 0..1 over the clip
        if (i % 32 == 0) {
            const float centre = 500 + 2200 * std::sin(Pi * std::pow(u, 0.7f));
            bp.Set(Biquad::Type::BandPass, centre, 1.6f, Rate);
            bp2.Set(Biquad::Type::BandPass, centre * 1.5f, 2.5f, Rate);
        }
        const float x = noise.Next();
        const float env = std::pow(std::sin(Pi * std::pow(u, 0.8f)), 1.5f);
        t.S[i] = (bp.Process(x) + 0.5f * bp2.Process(x)) * env;
    }
    return MakeClip("Throw", 1, Finish(std::move(t.S), 0.6f, 0.01f));
}

AudioClipPtr MakeCut() {
    // A bright noise burst (the edge biting) over inharmonic ringing partials (the metal).
    Track t(Frames(0.35f), false);
    Noise noise(0xC07u);
    Biquad hp;
    hp.Set(Biquad::Type::HighPass, 2500, 0.8f, Rate);
    for (size_t i = 0; i < t.S.size(); ++i) {
        const float time = static_cast<float>(i) * Dt;
        const float env = std::min(1.0f, time / 0.001f) * std::exp(-time / 0.03f);
        t.S[i] = hp.Process(noise.Next()) * env * 0.8f;
    }
    const Partial ring[] = {{1, 0.5f, 0.32f}, {2.41f, 0.35f, 0.22f}, {3.93f, 0.25f, 0.15f}, {5.37f, 0.15f, 0.09f}};
    AddBell(t, 0.002f, 1240, 0.6f, ring, 4, 0.348f);
    return MakeClip("Cut", 1, Finish(std::move(t.S), 0.7f, 0.03f));
}

AudioClipPtr MakeCoin() {
    // Two struck chimes a fourth apart, the second left to ring.
    Track t(Frames(0.45f), false);
    const Partial chime[] = {{1, 1, 0.35f}, {2, 0.25f, 0.2f}, {3, 0.12f, 0.1f}};
    AddBell(t, 0.0f, MidiToHz(88), 0.5f, chime, 3, 0.08f);   // E6, damped by the next
    AddBell(t, 0.07f, MidiToHz(93), 0.6f, chime, 3, 0.38f);  // A6
    return MakeClip("Coin", 1, Finish(std::move(t.S), 0.6f, 0.02f));
}

AudioClipPtr MakePickup() {
    // A quick upward "shing": a sine sweeping up an octave with a bright metal tick on top, so
    // taking a blade sounds like a small reward and never like a hit.
    Track t(Frames(0.16f), false);
    Oscillator o, o2;
    Noise noise(0x51C4u);
    Biquad hp;
    hp.Set(Biquad::Type::HighPass, 5000, 0.7f, Rate);
    for (size_t i = 0; i < t.S.size(); ++i) {
        const float time = static_cast<float>(i) * Dt;
        const float hz = 700 * std::exp2(std::min(1.0f, time / 0.07f));
        const float env = std::min(1.0f, time / 0.003f) * std::exp(-time / 0.05f);
        const float body = (o.Next(Wave::Sine, hz, Rate) + 0.3f * o2.Next(Wave::Triangle, 2 * hz, Rate)) * env;
        const float tick = hp.Process(noise.Next()) * std::exp(-time / 0.006f) * 0.35f;
        t.S[i] = body + tick;
    }
    return MakeClip("Pickup", 1, Finish(std::move(t.S), 0.5f, 0.015f));
}

AudioClipPtr MakeDeath() {
    // A soft, low thump that drops in pitch under a short wet smack: a fighter going down,
    // cartoonish rather than gory, and low enough to sit under the cut's metal ring.
    Track t(Frames(0.4f), false);
    Oscillator o;
    Noise noise(0xDEADu);
    Biquad bp;
    bp.Set(Biquad::Type::BandPass, 900, 1.2f, Rate);
    for (size_t i = 0; i < t.S.size(); ++i) {
        const float time = static_cast<float>(i) * Dt;
        const float hz = 60 + 140 * std::exp(-time / 0.06f);
        const float thump = o.Next(Wave::Sine, hz, Rate) * std::min(1.0f, time / 0.002f) * std::exp(-time / 0.11f);
        const float smack = bp.Process(noise.Next()) * std::exp(-time / 0.025f) * 0.9f;
        t.S[i] = thump + smack;
    }
    return MakeClip("Death", 1, Finish(std::move(t.S), 0.65f, 0.03f));
}

// ---- music ------------------------------------------------------------------------------
//
// C major, I-V-vi-IV twice with the last bar turned round to lead back into the first:
// C G Am F | C G F G. Four-on-the-floor kick, a clap on 2 and 4, hats on the eighths, a plucked
// saw bass, a soft detuned pad that breathes with the kick, and a mellow lead through a
// ping-pong echo. Everything that rings past bar 8 wraps into bar 1.

namespace {

constexpr float Beat = 60.0f / MusicBpm;
constexpr float Step16 = Beat / 4;
constexpr float Bar = 4 * Beat;
constexpr int Steps = MusicBars * 16;

struct Chord { int Root; std::array<int, 3> Pad; };
// Pad voicings stay close together so the chords glide rather than jump.
constexpr Chord C{36, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {57, 60, 64}}, F{41, {57, 60, 65}};
constexpr std::array<Chord, MusicBars> Progression{C, G, Am, F, C, G, F, G};

struct MelodyNote { int Step, Length, Midi; };  // steps are sixteenths from the loop start
constexpr MelodyNote Melody[] = {
    // bar 1, C
    {0, 2, 64}, {2, 2, 67}, {4, 4, 72}, {8, 2, 71}, {10, 2, 67}, {12, 4, 64},
    // bar 2, G
    {16, 2, 62}, {18, 2, 67}, {20, 4, 71}, {24, 2, 69}, {26, 2, 67}, {28, 4, 62},
    // bar 3, Am
    {32, 2, 60}, {34, 2, 64}, {36, 4, 69}, {40, 2, 67}, {42, 2, 64}, {44, 2, 60}, {46, 2, 64},
    // bar 4, F
    {48, 4, 65}, {52, 2, 69}, {54, 2, 67}, {56, 2, 65}, {58, 2, 64}, {60, 4, 62},
    // bar 5, C: the answer climbs higher
    {64, 2, 64}, {66, 2, 67}, {68, 2, 72}, {70, 2, 74}, {72, 4, 76}, {76, 2, 74}, {78, 2, 72},
    // bar 6, G
    {80, 4, 71}, {84, 2, 67}, {86, 2, 69}, {88, 4, 71}, {92, 4, 74},
    // bar 7, F
    {96, 2, 72}, {98, 2, 69}, {100, 4, 65}, {104, 2, 67}, {106, 2, 69}, {108, 4, 72},
    // bar 8, G: settles and leaves room for the turnaround
    {112, 6, 71}, {118, 2, 69}, {120, 4, 67}, {124, 2, 62},
};

// Drum hits and bass notes repeat, so each distinct one is rendered once and stamped where it
// plays; that keeps the whole loop's synthesis to a few tens of milliseconds.

std::vector<float> RenderKick() {
    const size_t len = Frames(0.4f);
    std::vector<float> out(len);
    Oscillator o;
    ExpDecay sweep(0.028f, Rate, 120), body(0.16f, Rate);
    const size_t attack = Frames(0.0015f);
    for (size_t i = 0; i < len; ++i) {
        const float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
        out[i] = a * body.Next() * o.Step(Wave::Sine, (46 + sweep.Next()) / Rate);
    }
    return out;
}

std::vector<float> RenderClap(uint32_t seed) {
    const size_t len = Frames(0.28f);
    std::vector<float> out(len);
    Noise noise(seed);
    Biquad bp;
    bp.Set(Biquad::Type::BandPass, 1400, 0.9f, Rate);
    // Three hands slightly apart, then the room.
    const size_t hands[] = {0, Frames(0.011f), Frames(0.023f)};
    const size_t rise = Frames(0.0008f);
    ExpDecay hand[] = {{0.005f, Rate}, {0.005f, Rate}, {0.005f, Rate}};
    ExpDecay room(0.07f, Rate, 0.7f);
    for (size_t i = 0; i < len; ++i) {
        float env = 0;
        for (int k = 0; k < 3; ++k) {
            if (i < hands[k]) continue;
            const size_t u = i - hands[k];
            env = std::max(env, std::min(1.0f, static_cast<float>(u) / static_cast<float>(rise)) * hand[k].Next());
        }
        if (i >= hands[2]) env = std::max(env, room.Next());
        out[i] = env * bp.Process(noise.Next());
    }
    return out;
}

std::vector<float> RenderHat(float decay, uint32_t seed) {
    const size_t len = Frames(decay * 7);
    std::vector<float> out(len);
    Noise noise(seed);
    Biquad hp;
    hp.Set(Biquad::Type::HighPass, 7500, 0.7f, Rate);
    ExpDecay env(decay, Rate);
    const size_t attack = Frames(0.0007f);
    for (size_t i = 0; i < len; ++i) {
        const float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
        out[i] = a * env.Next() * hp.Process(noise.Next());
    }
    return out;
}

std::vector<float> RenderBass(float gate, int midi) {
    const Adsr adsr{0.004f, 0.12f, 0.6f, 0.05f};
    const size_t len = Frames(adsr.Length(gate));
    std::vector<float> out(len);
    adsr.Fill(out.data(), len, gate, Rate);
    const float dt = MidiToHz(static_cast<float>(midi)) / Rate;
    Oscillator saw, sub;
    OnePole lp1, lp2;
    ExpDecay pluck(0.07f / 16, Rate, 1300);  // stepped once every 16 samples
    for (size_t i = 0; i < len; ++i) {
        if (i % 16 == 0) {
            const float cutoff = 220 + pluck.Next();
            lp1.SetCutoff(cutoff, Rate);
            lp2.SetCutoff(cutoff, Rate);
        }
        const float v = 0.6f * saw.Step(Wave::Saw, dt) + 0.6f * sub.Step(Wave::Sine, dt);
        out[i] *= lp2.LowPass(lp1.LowPass(v));
    }
    return out;
}

// One chord of the pad: per note two saws a few cents apart, leaning one to each side.
// Unfiltered here; the whole pad goes through one low-pass per side afterwards.
void RenderPadChord(const Chord& c, float gate, std::vector<float>& l, std::vector<float>& r) {
    const Adsr adsr{0.3f, 0.6f, 0.75f, 0.6f};
    const size_t len = Frames(adsr.Length(gate));
    std::vector<float> env(len);
    adsr.Fill(env.data(), len, gate, Rate);
    l.assign(len, 0.0f);
    r.assign(len, 0.0f);
    const float detune = std::exp2(7.0f / 1200.0f);
    for (size_t k = 0; k < c.Pad.size(); ++k) {
        const float hz = MidiToHz(static_cast<float>(c.Pad[k]));
        const float phase = 0.21f * static_cast<float>(k + 1);
        Oscillator a(phase), b(1 - phase);
        const float da = hz * detune / Rate, db = hz / detune / Rate;
        for (size_t i = 0; i < len; ++i) {
            const float va = a.Step(Wave::Saw, da), vb = b.Step(Wave::Saw, db);
            l[i] += env[i] * (0.75f * va + 0.25f * vb);
            r[i] += env[i] * (0.25f * va + 0.75f * vb);
        }
    }
}

// Filters a track in place. A loop is filtered as if it had been playing round forever: the
// filter first runs over the loop's last half second, so its state at the start is the state
// at the end.
void FilterLooped(Track& t, Biquad f, bool loop) {
    const size_t n = t.S.size(), prime = loop ? std::min(n, Frames(0.5f)) : 0;
    for (size_t i = n - prime; i < n; ++i) f.Process(t.S[i]);
    for (float& v : t.S) v = f.Process(v);
}

// The song's parts, each laid on its tracks once per time through the loop.
struct Arrangement {
    size_t Loop;  // frames in one time through
    int Times;
    bool Wrap;    // a single time through is a loop: what rings past its end sounds at its start
    size_t Length() const { return Loop * static_cast<size_t>(Times); }
    void Place(Track& t, size_t frame, const std::vector<float>& v, float gain = 1) const {
        for (size_t k = 0; k < static_cast<size_t>(Times); ++k) Stamp(t, frame + k * Loop, v, gain);
    }
};

// Four on the floor, claps on two and four, offbeat hats with an open one every other bar.
// Kick and clap share the centre track; the hats have their own (panned right in the mix).
void ArrangeDrums(const Arrangement& song, Track& drums, Track& hats) {
    const std::vector<float> kick = RenderKick();
    const std::vector<float> claps[] = {RenderClap(11), RenderClap(12)};
    const std::vector<float> closedHats[] = {RenderHat(0.018f, 21), RenderHat(0.018f, 22), RenderHat(0.018f, 23)};
    const std::vector<float> openHat = RenderHat(0.09f, 24), ghostHat = RenderHat(0.015f, 25);
    const float gKick = 0.55f, gClap = 0.16f;
    for (int step = 0; step < Steps; ++step) {
        const size_t f = Frames(step * Step16);
        const int inBar = step % 16;
        const int bar = step / 16;
        if (inBar % 4 == 0) song.Place(drums, f, kick, gKick);
        if (inBar == 4 || inBar == 12) song.Place(drums, f, claps[(step / 4) % 2], 0.9f * gClap);
        if (inBar % 2 == 0) {
            // Offbeat eighths lead, the downbeat ones whisper; an open hat lifts every other bar.
            const float gain = inBar % 4 == 2 ? 1.0f : 0.45f;
            if (inBar == 14 && bar % 2 == 1) song.Place(hats, f, openHat, gain);
            else song.Place(hats, f, closedHats[(step / 2) % 3], gain);
        } else if (inBar == 15) {
            song.Place(hats, f, ghostHat, 0.3f);
        }
    }
    // The turnaround: two extra claps at the end of bar 8 pull the ear back to bar 1.
    song.Place(drums, Frames((Steps - 2) * Step16), claps[1], 0.5f * gClap);
    song.Place(drums, Frames((Steps - 1) * Step16), claps[0], 0.7f * gClap);
}

// The bass line and the pad's chords, bar by bar through the progression; each note and chord is
// rendered once and placed wherever it recurs. The pad is then softened by one low-pass a side.
void ArrangeHarmony(const Arrangement& song, Track& bass, Track& padL, Track& padR) {
    // Bass: root, a push on the "a" of one, the octave, then root and fifth.
    struct BassHit { int Step, Length, Offset; };
    constexpr BassHit bassLine[] = {{0, 3, 0}, {3, 1, 0}, {6, 2, 12}, {8, 3, 0}, {11, 1, 0}, {14, 2, 7}};
    std::map<std::pair<int, int>, std::vector<float>> bassNotes;  // (note, sixteenths)
    std::map<int, std::pair<std::vector<float>, std::vector<float>>> chords;  // by root
    for (int bar = 0; bar < MusicBars; ++bar) {
        const Chord& c = Progression[static_cast<size_t>(bar)];
        for (const BassHit& h : bassLine) {
            auto& note = bassNotes[{c.Root + h.Offset, h.Length}];
            if (note.empty()) note = RenderBass(h.Length * Step16 * 0.85f, c.Root + h.Offset);
            song.Place(bass, Frames(bar * Bar + h.Step * Step16), note);
        }
        auto& chord = chords[c.Root];
        if (chord.first.empty()) RenderPadChord(c, Bar - 0.15f, chord.first, chord.second);
        song.Place(padL, Frames(bar * Bar), chord.first);
        song.Place(padR, Frames(bar * Bar), chord.second);
    }
    Biquad padTone;
    padTone.Set(Biquad::Type::LowPass, 2000, 0.6f, Rate);
    FilterLooped(padL, padTone, song.Wrap);
    FilterLooped(padR, padTone, song.Wrap);
}

// The melody on a square lead with a triangle under it and a late vibrato.
void ArrangeLead(const Arrangement& song, Track& lead) {
    std::map<std::pair<int, int>, std::vector<float>> leadNotes;  // (note, sixteenths)
    for (const MelodyNote& m : Melody) {
        auto& v = leadNotes[{m.Midi, m.Length}];
        if (v.empty()) {
            Note note;
            note.Gate = m.Length * Step16 * 0.9f;
            note.Hz = MidiToHz(static_cast<float>(m.Midi));
            note.Shape = Wave::Square;
            note.Width = 0.3f;
            note.Second = Wave::Triangle;
            note.SecondGain = 0.5f;
            note.Env = Adsr{0.01f, 0.15f, 0.6f, 0.12f};
            note.VibratoHz = 5.5f;
            note.VibratoSemis = 0.12f;
            note.VibratoDelay = 0.18f;
            note.Cutoff = 2800;
            v = RenderNote(note);
        }
        song.Place(lead, Frames(m.Step * Step16), v);
    }
}

struct MusicTracks {
    Track Drums, Hats, Bass, PadL, PadR, Lead;
};

// The mix, interleaved stereo. The pad and bass duck under each kick, the lead gets a
// dotted-eighth ping-pong echo. For the loop the echo runs over it twice and keeps the second
// pass, so its tail from the end of bar 8 is already sounding at the start of bar 1.
std::vector<float> MixMusic(const Arrangement& song, const MusicTracks& t) {
    const size_t n = song.Length();
    const size_t delay = Frames(3 * Step16);
    std::vector<float> dl(delay, 0.0f), dr(delay, 0.0f);
    std::vector<float> out(2 * n);
    const float gHat = 0.11f, gBass = 0.42f, gPad = 0.05f, gLead = 0.13f;
    const float feedback = 0.38f, wet = 0.45f;
    const PanGains hatPan = Pan(0.3f);
    OnePole echoTone;
    echoTone.SetCutoff(3000, Rate);
    // The duck is the same every beat: one beat's curve, read round.
    const size_t beat = Frames(Beat);
    std::vector<float> duck(beat);
    for (size_t i = 0; i < beat; ++i) {
        const float sinceBeat = static_cast<float>(i) * Dt;
        duck[i] = 1 - 0.4f * std::min(1.0f, sinceBeat / 0.008f) * std::exp(-sinceBeat / 0.11f);
    }
    size_t d = 0;
    for (int pass = song.Wrap ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const float echoL = dl[d], echoR = dr[d];
            const float in = echoTone.LowPass(t.Lead.S[i]);
            dl[d] = in + feedback * echoR;  // left feeds right feeds left
            dr[d] = feedback * echoL;
            if (++d == delay) d = 0;
            if (pass == 0) continue;

            const float dk = duck[i % beat];
            const float centre = t.Drums.S[i] + dk * gBass * t.Bass.S[i] + gLead * t.Lead.S[i];
            out[2 * i] = centre + hatPan.Left * gHat * t.Hats.S[i] + dk * gPad * t.PadL.S[i] + gLead * wet * echoL;
            out[2 * i + 1] = centre + hatPan.Right * gHat * t.Hats.S[i] + dk * gPad * t.PadR.S[i] + gLead * wet * echoR;
        }
    }
    return out;
}

// Master: bring the loop to about -13 dBFS RMS, then a memoryless soft knee keeps the kick's
// peaks under 0.95. Memoryless, so it cannot disturb the seam. The level is measured on the
// last time through (`loop` frames), which is the loop's steady state.
void MasterMusic(std::vector<float>& out, size_t loop) {
    double sum = 0;
    for (size_t i = out.size() - 2 * loop; i < out.size(); ++i) sum += double(out[i]) * out[i];
    const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(2 * loop)));
    const float gain = rms > 0 ? DbToGain(-13.0f) / rms : 0.0f;
    constexpr float Knee = 0.7f, Ceiling = 0.95f;
    for (float& v : out) {
        const float x = v * gain, a = std::fabs(x);
        v = a <= Knee ? x : std::copysign(Knee + (Ceiling - Knee) * std::tanh((a - Knee) / (Ceiling - Knee)), x);
    }
}

}  // namespace

std::vector<float> RenderMusic(int times) {
    const Arrangement song{Frames(MusicBars * Bar), times, times == 1};
    const size_t n = song.Length();
    MusicTracks t{{n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}};
    ArrangeDrums(song, t.Drums, t.Hats);
    ArrangeHarmony(song, t.Bass, t.PadL, t.PadR);
    ArrangeLead(song, t.Lead);
    std::vector<float> out = MixMusic(song, t);
    MasterMusic(out, song.Loop);
    return out;
}

AudioClipPtr MakeMusic() { return MakeClip("Music", 2, RenderMusic(1)); }

// ---- the set ----------------------------------------------------------------------------

Sounds Sounds::Synthesise() {
    return Sounds{MakeButtonClick(), MakeWin(), MakeLose(), MakeThrow(), MakeCut(), MakeCoin(),
                  MakePickup(), MakeDeath(), MakeMusic()};
}

namespace {
std::mutex g_PrepareMutex;
std::future<Sounds> g_Prepared;  // valid from Prepare until Get takes it
bool g_PrepareAsked = false;
}  // namespace

void Sounds::Prepare() {
    std::lock_guard lock(g_PrepareMutex);
    if (g_PrepareAsked) return;
    g_PrepareAsked = true;
    g_Prepared = std::async(std::launch::async, &Sounds::Synthesise);
}

const Sounds& Sounds::Get() {
    static const Sounds sounds = [] {
        std::future<Sounds> prepared;
        {
            std::lock_guard lock(g_PrepareMutex);
            g_PrepareAsked = true;  // too late for a worker now
            prepared = std::move(g_Prepared);
        }
        return prepared.valid() ? prepared.get() : Synthesise();
    }();
    return sounds;
}

}  // namespace content
