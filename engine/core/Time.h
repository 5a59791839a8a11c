#pragma once
// Time: the game clock, read by all game code. The scene advances it once a frame.
#include "engine/core/RunContext.h"

namespace engine {

struct Time {
    static constexpr float FixedDeltaTime = 0.02f;  // one physics step
    static double Now() { return Run().Time.Now; }           // seconds of game time since load
    static float DeltaTime() { return Run().Time.InFixedStep ? FixedDeltaTime : Run().Time.DeltaTime; }
    static long long FrameCount() { return Run().Time.Frame; } // the frame being run (first frame: 0)
    static void Reset() { Run().Time = {}; }
};

}  // namespace engine
