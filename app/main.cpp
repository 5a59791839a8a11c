// buzzcut: command line and front-end choice. Everything that can be wrong with the arguments is
// found before the first frame runs, so a bad call never leaves a half-made run behind.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <unistd.h>

#include "app/Options.h"
#include "engine/platform/Files.h"
#include "engine/platform/RunState.h"

namespace fs = std::filesystem;

static bool WritableFilePath(const std::string& path, std::string& why) {
    fs::path p = fs::absolute(path);
    std::error_code ec;
    if (fs::is_directory(p, ec)) { why = "is a directory"; return false; }
    fs::path dir = p.parent_path();
    if (!fs::is_directory(dir, ec)) { why = "its folder does not exist"; return false; }
    if (access(dir.c_str(), W_OK) != 0) { why = "its folder is not writable"; return false; }
    if (fs::exists(p, ec) && access(p.c_str(), W_OK) != 0) { why = "is not writable"; return false; }
    return true;
}

int main(int argc, char** argv) {
    app::Options o;
    CLI::App cli{"buzzcut: throw spinning saws, cut everything in two"};
    std::string screen = "1080x1920";
    long long seed = -1;
    cli.add_flag("--headless", o.Headless, "run with no window, audio or device, at a fixed time step");
    cli.add_option("--frames", o.Frames, "number of frames to run (default: until quit)")->check(CLI::NonNegativeNumber);
    cli.add_option("--dt", o.Dt, "fixed time step in seconds (headless; default 1/60)")->check(CLI::Range(1e-4, 1.0));
    cli.add_option("--seed", seed, "seed of the random generator (default: fixed headless, fresh in the window)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--data-dir", o.DataDir, "where the save file and preferences live");
    auto* screenOpt = cli.add_option("--screen", screen, "screen size in pixels, WxH (default 1080x1920; the window 540x960)");
    cli.add_option("--input", o.InputFile, "scripted input file")->check(CLI::ExistingFile);
    cli.add_option("--dump", o.DumpFile, "write the game state as JSON here when the run ends");
    cli.add_option("--screenshot", o.Screenshot, "render the last frame and write it as a PNG, then exit");
    cli.add_flag("--fullscreen", o.Fullscreen, "open the window full screen");
    cli.add_flag("--stats", o.Stats, "print frame times and draw calls at the end (window and screenshot runs)");
    cli.add_option("--record", o.RecordFile, "window: record the session (seed, screen, time steps, input) to this file");
    auto* replayOpt = cli.add_option("--replay", o.ReplayFile, "replay a recorded session headless")->check(CLI::ExistingFile);
    replayOpt->excludes(cli.get_option("--input"));
    cli.add_flag("--autoplay", o.Autoplay, "a built-in player plays the game through touches, level after level");
    cli.add_option("--autoplay-skill", o.AutoplaySkill, "the built-in player's skill, 0 (slow, wild) to 1 (quick, precise); default 0.7")
        ->check(CLI::Range(0.0, 1.0));
    cli.add_option("--until-wins", o.UntilWins, "headless: stop once this many levels have been won in the run")
        ->check(CLI::PositiveNumber);
    cli.add_option("--attract-after", o.AttractAfter,
                   "window: seconds without input on the start screen before the game plays itself as a demo (0: never)")
        ->check(CLI::NonNegativeNumber);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    std::smatch m;
    static const std::regex wh(R"(^(\d{2,5})x(\d{2,5})$)");
    if (!std::regex_match(screen, m, wh)) {
        std::fprintf(stderr, "buzzcut: --screen wants WxH in pixels, e.g. 1080x1920, not '%s'\n", screen.c_str());
        return 2;
    }
    o.ScreenW = std::stoi(m[1]);
    o.ScreenH = std::stoi(m[2]);
    o.ScreenGiven = screenOpt->count() > 0;
    if (seed >= 0) o.Seed = static_cast<uint64_t>(seed);

    engine::RunState::Reset();  // before the run is set up: seed, data directory, screen
    if (!o.DataDir.empty()) engine::Files::SetDataDirectory(o.DataDir);
    std::string why;
    // A replay without --data-dir plays in a throw-away directory of its own, never the player's.
    const bool ownDataDir = o.ReplayFile.empty() || !o.DataDir.empty();
    if (ownDataDir && !engine::Files::EnsureWritableDirectory(engine::Files::DataDirectory(), &why)) {
        std::fprintf(stderr, "buzzcut: data directory %s cannot be used: %s\n", engine::Files::DataDirectory().c_str(), why.c_str());
        return 2;
    }
    if (!o.DumpFile.empty() && !WritableFilePath(o.DumpFile, why)) {
        std::fprintf(stderr, "buzzcut: cannot write the dump to %s: %s\n", o.DumpFile.c_str(), why.c_str());
        return 2;
    }
    if (!o.RecordFile.empty() && (o.Headless || !o.Screenshot.empty())) {
        std::fprintf(stderr, "buzzcut: --record records a window session; a headless run is its own script already\n");
        return 2;
    }
    if (!o.RecordFile.empty() && !WritableFilePath(o.RecordFile, why)) {
        std::fprintf(stderr, "buzzcut: cannot write the recording to %s: %s\n", o.RecordFile.c_str(), why.c_str());
        return 2;
    }
    if (!o.ReplayFile.empty()) {
        if (!o.RecordFile.empty() || !o.Screenshot.empty()) {
            std::fprintf(stderr, "buzzcut: --replay runs headless; it cannot be combined with --record or --screenshot\n");
            return 2;
        }
        o.Headless = true;
    }
    std::string script;
    const std::string& scriptFile = o.ReplayFile.empty() ? o.InputFile : o.ReplayFile;
    if (!scriptFile.empty()) {
        auto text = engine::Files::Read(scriptFile);
        if (!text) {
            std::fprintf(stderr, "buzzcut: cannot read input file %s\n", scriptFile.c_str());
            return 2;
        }
        script = *text;
    }
    if (!o.Headless || !o.Screenshot.empty()) return app::RunWindowed(o, script);
    return app::RunHeadless(o, script);
}
