#pragma once
// Time: the game clock, read by all game code. The scene advances it once a frame.
namespace engine {

struct Time {
    static constexpr float FixedDeltaTime = 0.02f;  // one physics step
    static double Now() { return s_Time; }           // seconds of game time since load
    static float DeltaTime() { return s_InFixedStep ? FixedDeltaTime : s_DeltaTime; }
    static long long FrameCount() { return s_Frame; } // the frame being run (first frame: 0)
    static void Reset() { s_Time = 0; s_DeltaTime = 0; s_Frame = -1; s_InFixedStep = false; }

private:
    friend class Scene;
    static inline double s_Time = 0;
    static inline float s_DeltaTime = 0;
    static inline long long s_Frame = -1;
    static inline bool s_InFixedStep = false;
};

}  // namespace engine
