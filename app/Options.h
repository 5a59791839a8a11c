#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>


namespace app {

// Bounds of the command line's values. A hundred million frames is weeks of game time at any
// step; larger counts are typing mistakes that would run for ever.
constexpr long long kMaxFrames = 100'000'000;
constexpr double kMinDt = 1e-4, kMaxDt = 1.0;
// A day on the start screen before the demo: any longer means never, which 0 says.
constexpr double kMaxAttractAfter = 86400;
constexpr int kMaxScreen = 16384;  // per side; a drawing run is further held to what its GL can make

struct Options {
    bool Headless = false;
    long long Frames = -1;  // -1: until quit
    double Dt = 1.0 / 60.0;
    std::optional<uint64_t> Seed;
    std::string DataDir;
    int ScreenW = 1080, ScreenH = 1920;
    bool ScreenGiven = false;  // --screen was on the command line (the window defaults to 540x960)
    std::string InputFile;
    std::string DumpFile;
    std::string TraceFile;  // headless: one line per frame of the simulation's state (SimTrace)
    std::string Screenshot;
    bool Fullscreen = false;
    int Bots = 4;  // bots per level, one spawn point each around the rim
    bool Stats = false;  // print frame times and draw calls when the run ends
    std::string RecordFile;  // window: write the session's seed, screen, steps and input here
    std::string ReplayFile;  // headless: play a recording (its seed, screen, steps and input)
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();  // main() began
    bool Autoplay = false;        // a built-in player plays through touches
    float AutoplaySkill = 0.7f;   // 0..1: its reaction time and aim
    long long UntilWins = -1;     // headless: stop once this many levels were won in the run
    double AttractAfter = 10;     // window: seconds of no input on the start screen before a demo
};

// Runs the game with no window, audio or device; returns the process exit code.
int RunHeadless(const Options& o, const std::string& script);

// Runs the game in an SDL window with the GL renderer, real input and audio. With a screenshot
// file it instead renders frame `Frames` (fixed time step, scripted input, like headless)
// through the offscreen video driver when there is no display, writes it as a PNG and exits.
int RunWindowed(const Options& o, const std::string& script);

}  // namespace app
