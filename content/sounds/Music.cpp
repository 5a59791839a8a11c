// The music: an eight-bar loop synthesised from the sound kit.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "content/sounds/SoundKit.h"
#include "content/sounds/Sounds.h"

namespace content {

using engine::AudioClipPtr;
using engine::MakeClip;
using namespace engine::synth;
using namespace soundkit;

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

// The bass line, bar by bar through the progression; each note is rendered once and placed
// wherever it recurs.
void ArrangeBass(const Arrangement& song, Track& bass) {
    // Root, a push on the "a" of one, the octave, then root and fifth.
    struct BassHit { int Step, Length, Offset; };
    constexpr BassHit bassLine[] = {{0, 3, 0}, {3, 1, 0}, {6, 2, 12}, {8, 3, 0}, {11, 1, 0}, {14, 2, 7}};
    std::map<std::pair<int, int>, std::vector<float>> bassNotes;  // (note, sixteenths)
    for (int bar = 0; bar < MusicBars; ++bar) {
        const Chord& c = Progression[static_cast<size_t>(bar)];
        for (const BassHit& h : bassLine) {
            auto& note = bassNotes[{c.Root + h.Offset, h.Length}];
            if (note.empty()) note = RenderBass(h.Length * Step16 * 0.85f, c.Root + h.Offset);
            song.Place(bass, Frames(bar * Bar + h.Step * Step16), note);
        }
    }
}

// The pad's chords, bar by bar: each chord is rendered once (all of them side by side, as they
// are most of the harmony's time) and placed wherever it recurs; the pad is then softened by
// one low-pass a side, the two sides side by side.
void ArrangePads(const Arrangement& song, Track& padL, Track& padR) {
    std::map<int, std::pair<std::vector<float>, std::vector<float>>> chords;  // by root
    std::vector<std::future<void>> rendering;
    for (const Chord& c : Progression) {
        auto [at, fresh] = chords.try_emplace(c.Root);
        if (!fresh) continue;
        auto& chord = at->second;  // map entries stay where they are while others are added
        rendering.push_back(Beside([&c, &chord] { RenderPadChord(c, Bar - 0.15f, chord.first, chord.second); }));
    }
    for (auto& r : rendering) r.get();
    for (int bar = 0; bar < MusicBars; ++bar) {
        const auto& chord = chords.at(Progression[static_cast<size_t>(bar)].Root);
        song.Place(padL, Frames(bar * Bar), chord.first);
        song.Place(padR, Frames(bar * Bar), chord.second);
    }
    Biquad padTone;
    padTone.Set(Biquad::Type::LowPass, 2000, 0.6f, Rate);
    auto left = Beside([&] { FilterLooped(padL, padTone, song.Wrap); });
    FilterLooped(padR, padTone, song.Wrap);
    left.get();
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

// Runs `part` over [0, n) in four pieces side by side, for loops whose samples do not depend on
// each other.
void InParts(size_t n, const std::function<void(size_t, size_t)>& part) {
    constexpr size_t Pieces = 4;
    std::vector<std::future<void>> running;
    for (size_t k = 1; k < Pieces; ++k) running.push_back(Beside([&part, n, k] { part(n * k / Pieces, n * (k + 1) / Pieces); }));
    part(0, n / Pieces);
    for (auto& r : running) r.get();
}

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
    // The echo runs sample after sample; its wet part is kept in the output, and the rest of the
    // mix, independent from sample to sample, is added in parts side by side (as the last term,
    // the same sum as one pass would make).
    size_t d = 0;
    for (int pass = song.Wrap ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const float echoL = dl[d], echoR = dr[d];
            const float in = echoTone.LowPass(t.Lead.S[i]);
            dl[d] = in + feedback * echoR;  // left feeds right feeds left
            dr[d] = feedback * echoL;
            if (++d == delay) d = 0;
            if (pass == 0) continue;
            out[2 * i] = gLead * wet * echoL;
            out[2 * i + 1] = gLead * wet * echoR;
        }
    }
    InParts(n, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const float dk = duck[i % beat];
            const float centre = t.Drums.S[i] + dk * gBass * t.Bass.S[i] + gLead * t.Lead.S[i];
            out[2 * i] = centre + hatPan.Left * gHat * t.Hats.S[i] + dk * gPad * t.PadL.S[i] + out[2 * i];
            out[2 * i + 1] = centre + hatPan.Right * gHat * t.Hats.S[i] + dk * gPad * t.PadR.S[i] + out[2 * i + 1];
        }
    });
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
    InParts(out.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            float& v = out[i];
            const float x = v * gain, a = std::fabs(x);
            v = a <= Knee ? x : std::copysign(Knee + (Ceiling - Knee) * std::tanh((a - Knee) / (Ceiling - Knee)), x);
        }
    });
}

}  // namespace

std::vector<float> RenderMusic(int times) {
    const Arrangement song{Frames(MusicBars * Bar), times, times == 1};
    const size_t n = song.Length();
    MusicTracks t{{n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}, {n, song.Wrap}};
    // The parts are independent until the mix, and the music is most of a start-up's synthesis:
    // the drums, the bass and the pads are drawn beside the lead.
    auto drums = Beside([&] { ArrangeDrums(song, t.Drums, t.Hats); });
    auto bass = Beside([&] { ArrangeBass(song, t.Bass); });
    auto pads = Beside([&] { ArrangePads(song, t.PadL, t.PadR); });
    ArrangeLead(song, t.Lead);
    drums.get();
    bass.get();
    pads.get();
    std::vector<float> out = MixMusic(song, t);
    MasterMusic(out, song.Loop);
    return out;
}

AudioClipPtr MakeMusic() { return MakeClip("Music", 2, RenderMusic(1)); }

}  // namespace content
