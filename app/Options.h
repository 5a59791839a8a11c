#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool Headless = false;
    long long Frames = -1;  // -1: until quit
    double Dt = 1.0 / 60.0;
    std::optional<uint64_t> Seed;
    std::string DataDir;
    int ScreenW = 1080, ScreenH = 1920;
    std::string InputFile;
    std::string DumpFile;
    std::string Screenshot;
    bool Fullscreen = false;
};

// Runs the game with no window, audio or device; returns the process exit code.
int RunHeadless(const Options& o, const std::string& script);

}  // namespace app
