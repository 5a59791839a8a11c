#pragma once
// Sounds: every sound and the music of the game, synthesised at start-up (no sound files ship
// with the game). Deterministic: the same build makes the same samples on every run.
//
//   const content::Sounds& s = content::Sounds::Get();   // made once, on first use
//   musicSource.SetClip(s.Music);
//
// All clips are 48 kHz. The effects are mono, peak-normalised well below full scale and fade
// to silence at their end; the music is stereo and loops without a seam.
#include <vector>

#include "engine/audio/AudioClip.h"

namespace content {

struct Sounds {
    engine::AudioClipPtr ButtonClick;  // a soft tick, ~0.06 s
    engine::AudioClipPtr Win;          // a bright rising arpeggio into a chord, 1.2 s
    engine::AudioClipPtr Lose;         // a falling, sagging motif, 1.2 s
    engine::AudioClipPtr Throw;        // a whoosh, 0.25 s
    engine::AudioClipPtr Cut;          // a metallic slice with a ring, 0.35 s
    engine::AudioClipPtr Coin;         // a two-note ding, 0.45 s
    engine::AudioClipPtr Pickup;       // a short rising shing, 0.16 s
    engine::AudioClipPtr Death;        // a low falling thump, 0.4 s
    engine::AudioClipPtr Music;        // 8 bars at 120 BPM, 16 s, loops

    // A fresh set, made now.
    static Sounds Synthesise();
    // The game's shared set, synthesised on the first call, or taken from Prepare's worker.
    static const Sounds& Get();
    // Starts synthesising the shared set on a worker thread, so that a start-up can open its
    // window meanwhile; Get() then waits for it (often not at all). Synthesis touches nothing
    // shared, so the worker needs no locks beyond the hand-over. Later calls do nothing.
    static void Prepare();
};

// The pieces, one clip each, for benchmarks and for anyone who needs just one.
engine::AudioClipPtr MakeButtonClick();
engine::AudioClipPtr MakeWin();
engine::AudioClipPtr MakeLose();
engine::AudioClipPtr MakeThrow();
engine::AudioClipPtr MakeCut();
engine::AudioClipPtr MakeCoin();
engine::AudioClipPtr MakePickup();
engine::AudioClipPtr MakeDeath();
engine::AudioClipPtr MakeMusic();

// The music's shape, for anyone who needs to cue to it.
inline constexpr float MusicBpm = 120;
inline constexpr int MusicBars = 8;

// The music's arrangement played `times` times straight through from silence, interleaved
// stereo at the loop's level. From the second time on it is what the loop must sound like when
// it comes round again; the loop is checked against it.
std::vector<float> RenderMusic(int times);

}  // namespace content
