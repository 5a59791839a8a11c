#include "content/sounds/Sounds.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "content/sounds/SoundKit.h"
#include "engine/audio/Synth.h"

namespace content {

using engine::AudioClipPtr;
using engine::MakeClip;
using namespace engine::synth;
using namespace soundkit;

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

// ---- the set ----------------------------------------------------------------------------

Sounds Sounds::Synthesise() {
    // The music takes longest: the effects are made beside it, not after it.
    Sounds s;
    auto music = soundkit::Beside([&] { s.Music = MakeMusic(); });
    s.ButtonClick = MakeButtonClick();
    s.Win = MakeWin();
    s.Lose = MakeLose();
    s.Throw = MakeThrow();
    s.Cut = MakeCut();
    s.Coin = MakeCoin();
    s.Pickup = MakePickup();
    s.Death = MakeDeath();
    music.get();
    return s;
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
