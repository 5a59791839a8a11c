#pragma once
// The pieces the sounds and the music are made of: tracks to mix into, notes, bells, and the
// finishing of a clip. Shared by the effects (Sounds.cpp) and the music (Music.cpp).
#include <cmath>
#include <cstddef>
#include <functional>
#include <future>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

namespace content::soundkit {

constexpr int Rate = engine::AudioClip::DefaultSampleRate;
constexpr float Dt = 1.0f / Rate;

inline size_t Frames(float seconds) { return static_cast<size_t>(std::lround(seconds * Rate)); }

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
std::vector<float> Finish(std::vector<float> s, float peak, float fadeOut = 0.008f);

// A pitched note: oscillator mix, ADSR, optional vibrato, bend and a two-pole low-pass.
struct Note {
    float Start = 0;  // seconds
    float Gate = 0.2f;
    float Hz = 440;
    float Gain = 1;
    engine::synth::Wave Shape = engine::synth::Wave::Square;
    float Width = 0.5f;
    engine::synth::Wave Second = engine::synth::Wave::Sine;  // a second oscillator an octave up, for body
    float SecondGain = 0;
    engine::synth::Adsr Env{0.005f, 0.1f, 0.7f, 0.1f};
    float VibratoHz = 0, VibratoSemis = 0, VibratoDelay = 0.15f;
    float BendSemis = 0;     // pitch drift over the gate and release, in semitones
    float Cutoff = 0;        // Hz; 0 for none
};

// Adds `v` into the track from frame `at`, scaled, wrapping or cutting off at the end.
void Stamp(Track& t, size_t at, const std::vector<float>& v, float gain = 1);

// The note on its own, from its first frame to the end of its release.
std::vector<float> RenderNote(const Note& n);
void AddNote(Track& t, const Note& n);

// A struck bell or chime: sine partials with their own decays.
struct Partial { float Ratio, Gain, Decay; };
void AddBell(Track& t, float start, float hz, float gain, const Partial* p, int count, float length);

// Runs `part` on a thread of its own where one can be had, else at once; either way the returned
// future is done when the part is.
std::future<void> Beside(const std::function<void()>& part);

}  // namespace content::soundkit
