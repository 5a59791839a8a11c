// buzzcut: command line and front-end choice. Everything that can be wrong with the arguments is
// found before the first frame runs, so a bad call never leaves a half-made run behind.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <fcntl.h>
#include <unistd.h>

#include "app/Options.h"
#include "app/Run.h"
#include "content/BotContent.h"
#include "engine/platform/Files.h"
#include "game/diagnostics/RunReset.h"

namespace fs = std::filesystem;

static bool WritableFilePath(const std::string& path, std::string& why) {
    if (path.empty()) { why = "the path is empty"; return false; }
    // The file is replaced by a rename at the end: over a symlink, a device, a FIFO or a socket
    // that would silently put a regular file in its place (as root, /dev/null itself).
    if (!engine::Files::ReplaceableFile(path, &why)) return false;
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) { why = ec.message(); return false; }
    const fs::file_status st = fs::status(p, ec);
    if (st.type() == fs::file_type::directory) { why = "is a directory"; return false; }
    if (ec && st.type() != fs::file_type::not_found) { why = "cannot be examined: " + ec.message(); return false; }
    // The folder must be there already: a dump or screenshot path is never made up as it goes.
    fs::path dir = p.parent_path();
    const fs::file_status ds = fs::status(dir, ec);
    if (ds.type() == fs::file_type::not_found) { why = "its folder does not exist"; return false; }
    if (ec) { why = "its folder cannot be examined: " + ec.message(); return false; }
    if (ds.type() != fs::file_type::directory) { why = "its folder is not a directory"; return false; }
    if (access(dir.c_str(), W_OK | X_OK) != 0) { why = std::string("its folder is not writable: ") + std::strerror(errno); return false; }
    if (st.type() != fs::file_type::not_found && access(p.c_str(), W_OK) != 0) { why = std::string("is not writable: ") + std::strerror(errno); return false; }
    if (p.filename().string().size() > NAME_MAX) { why = "its name is too long"; return false; }
    // Permission bits do not tell everything (root passes every access test, and /proc or a
    // read-only mount still refuses): make and remove a file beside the target to be sure.
    const std::string probe = p.string() + ".probe-" + std::to_string(getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) { why = std::string("cannot create files there: ") + std::strerror(errno); return false; }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Whole numbers as typed: digits only (a leading '-' is refused by the callers' messages), no
// silent saturation when they do not fit.
template <class T> static bool ParseWhole(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [ptr, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && ptr == e;
}

// Decimal numbers as typed: digits, an optional fraction and exponent, finite. strtod alone
// would also take hex ("0x1p-4"), "nan", "inf" and leading blanks; NaN then passes every range
// test by comparing false.
static bool ParseDecimal(const std::string& text, double& out) {
    static const std::regex decimal(R"(^-?(\d+\.?\d*|\.\d+)([eE][-+]?\d{1,4})?$)");
    if (!std::regex_match(text, decimal)) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno != ERANGE && std::isfinite(out);
}

static int Bad(const std::string& message) {
    std::fprintf(stderr, "buzzcut: %s\n", message.c_str());
    return 2;
}


namespace {

// The command line's values as typed, for the checks that follow the parse.
struct Typed {
    std::string Screen = "1080x1920", Frames, Dt, Seed, Bots, Skill, UntilWins, AttractAfter;
    CLI::Option *FramesOpt = nullptr, *DtOpt = nullptr, *SeedOpt = nullptr, *DataOpt = nullptr, *ScreenOpt = nullptr,
                *ShotOpt = nullptr, *BotsOpt = nullptr, *SkillOpt = nullptr, *UntilWinsOpt = nullptr, *AttractOpt = nullptr;
};

void DeclareOptions(CLI::App& cli, app::Options& o, Typed& t) {
    cli.add_flag("--headless", o.Headless, "run with no window, audio or device, at a fixed time step");
    t.FramesOpt = cli.add_option("--frames", t.Frames, "number of frames to run (default: until quit)");
    t.DtOpt = cli.add_option("--dt", t.Dt, "fixed time step in seconds (headless; default 1/60)");
    t.SeedOpt = cli.add_option("--seed", t.Seed, "seed of the random generator (default: fixed headless, fresh in the window)");
    t.DataOpt = cli.add_option("--data-dir", o.DataDir, "where the save file and preferences live");
    t.ScreenOpt = cli.add_option("--screen", t.Screen, "screen size in pixels, WxH (default 1080x1920; the window 540x960)");
    // Input files are checked when they are read (Files::Read): regular files only, never a
    // FIFO that would block or a device that never ends, each refusal naming the file.
    cli.add_option("--input", o.InputFile, "scripted input file");
    cli.add_option("--dump", o.DumpFile, "write the game state as JSON here when the run ends");
    cli.add_option("--trace", o.TraceFile, "headless: write one line per frame of the simulation's state (exact bits) here");
    t.ShotOpt = cli.add_option("--screenshot", o.Screenshot, "render the last frame and write it as a PNG, then exit");
    t.BotsOpt = cli.add_option("--bots", t.Bots, "bots per level, 1 to 1000, on as many spawn points around the rim (default 4)");
    cli.add_flag("--fullscreen", o.Fullscreen, "open the window full screen");
    cli.add_flag("--stats", o.Stats, "print when the first frame was done, and frame times and draw calls at the end");
    cli.add_option("--record", o.RecordFile, "window: record the session (seed, screen, time steps, input) to this file");
    auto* replayOpt = cli.add_option("--replay", o.ReplayFile, "replay a recorded session headless");
    replayOpt->excludes(cli.get_option("--input"));
    cli.add_flag("--autoplay", o.Autoplay, "a built-in player plays the game through touches, level after level");
    t.SkillOpt = cli.add_option("--autoplay-skill", t.Skill, "the built-in player's skill, 0 (slow, wild) to 1 (quick, precise); default 0.7");
    t.UntilWinsOpt = cli.add_option("--until-wins", t.UntilWins, "headless: stop once this many levels have been won in the run");
    t.AttractOpt = cli.add_option("--attract-after", t.AttractAfter,
                                  "window: seconds without input on the start screen before the game plays itself as a demo (0: never)");
}

// One line for a refusal of the parser itself (an unknown flag, a missing value, two front ends
// at once): the same exit code as every other refusal.
int ParseRefused(const CLI::ParseError& e) {
    std::string what = e.what();
    for (char& c : what)
        if (c == '\n' || c == '\r') c = ' ';
    while (!what.empty() && what.back() == ' ') what.pop_back();
    return Bad(what + " (see --help)");
}

// Each value is checked for what it means, not only for its type: every refusal comes with a
// message and exit code 2 before anything is created or any frame runs.
std::optional<int> CheckValues(const Typed& t, app::Options& o) {
    if (t.FramesOpt->count() > 0 && (!ParseWhole(t.Frames, o.Frames) || o.Frames < 0 || o.Frames > app::kMaxFrames))
        return Bad("--frames wants a whole number of frames from 0 to " + std::to_string(app::kMaxFrames) + ", not '" + t.Frames + "'");
    if (t.DtOpt->count() > 0) {
        double v = 0;
        if (!ParseDecimal(t.Dt, v) || v < app::kMinDt || v > app::kMaxDt)
            return Bad("--dt wants a time step in seconds from 0.0001 to 1, not '" + t.Dt + "'");
        o.Dt = v;
    }
    if (t.SeedOpt->count() > 0) {
        uint64_t v = 0;
        if (!ParseWhole(t.Seed, v)) return Bad("--seed wants a whole number from 0 to 18446744073709551615, not '" + t.Seed + "'");
        o.Seed = v;
    }
    std::smatch m;
    static const std::regex wh(R"(^(\d{1,6})x(\d{1,6})$)");
    if (!std::regex_match(t.Screen, m, wh)) return Bad("--screen wants WxH in pixels, e.g. 1080x1920, not '" + t.Screen + "'");
    o.ScreenW = std::stoi(m[1]);
    o.ScreenH = std::stoi(m[2]);
    if (o.ScreenW < 1 || o.ScreenH < 1 || o.ScreenW > app::kMaxScreen || o.ScreenH > app::kMaxScreen)
        return Bad("--screen wants each side from 1 to " + std::to_string(app::kMaxScreen) + " pixels, not '" + t.Screen + "'");
    o.ScreenGiven = t.ScreenOpt->count() > 0;
    // No bots would start a level that can never be won or lost.
    if (t.BotsOpt->count() > 0 && (!ParseWhole(t.Bots, o.Bots) || o.Bots < 1 || o.Bots > content::Bots::MaxCount))
        return Bad("--bots wants a whole number of bots per level from 1 to " + std::to_string(content::Bots::MaxCount) + ", not '" +
                   t.Bots + "'");
    if (t.SkillOpt->count() > 0) {
        double v = 0;
        if (!ParseDecimal(t.Skill, v) || v < 0 || v > 1) return Bad("--autoplay-skill wants a skill from 0 to 1, not '" + t.Skill + "'");
        o.AutoplaySkill = static_cast<float>(v);
    }
    if (t.UntilWinsOpt->count() > 0 && (!ParseWhole(t.UntilWins, o.UntilWins) || o.UntilWins < 1 || o.UntilWins > app::kMaxFrames))
        return Bad("--until-wins wants a whole number of wins from 1 to " + std::to_string(app::kMaxFrames) + ", not '" + t.UntilWins + "'");
    if (t.AttractOpt->count() > 0) {
        double v = 0;
        if (!ParseDecimal(t.AttractAfter, v) || v < 0 || v > app::kMaxAttractAfter)
            return Bad("--attract-after wants seconds from 0 (never) to " + std::to_string(static_cast<int>(app::kMaxAttractAfter)) +
                       ", not '" + t.AttractAfter + "'");
        o.AttractAfter = v;
    }
    if (t.DataOpt->count() > 0 && o.DataDir.empty())
        return Bad("--data-dir wants a folder; an empty one would silently mean the player's own save");
    return std::nullopt;
}

// The files the run will write, and the combinations of front ends, are checked before the run
// begins; a replay is made headless here.
std::optional<int> CheckFiles(const Typed& t, app::Options& o) {
    std::string why;
    // A replay without --data-dir plays in a throw-away directory of its own, never the player's.
    // Checked here, created only when the run begins: a refused call leaves nothing behind.
    const bool ownDataDir = o.ReplayFile.empty() || !o.DataDir.empty();
    if (ownDataDir && !engine::Files::CheckDirectoryUsable(engine::Files::DataDirectory(), &why))
        return Bad("data directory " + engine::Files::DataDirectory() + " cannot be used: " + why);
    if (!o.DumpFile.empty() && !WritableFilePath(o.DumpFile, why)) return Bad("cannot write the dump to " + o.DumpFile + ": " + why);
    if (!o.TraceFile.empty() && !WritableFilePath(o.TraceFile, why)) return Bad("cannot write the trace to " + o.TraceFile + ": " + why);
    if (!o.TraceFile.empty() && (!o.Headless || !o.Screenshot.empty()) && o.ReplayFile.empty())
        return Bad("--trace traces a headless run");
    if (t.ShotOpt->count() > 0 && !WritableFilePath(o.Screenshot, why))
        return Bad("cannot write the screenshot to " + o.Screenshot + ": " + why);
    if (!o.RecordFile.empty() && (o.Headless || !o.Screenshot.empty()))
        return Bad("--record records a window session; a headless run is its own script already");
    if (!o.RecordFile.empty() && !WritableFilePath(o.RecordFile, why))
        return Bad("cannot write the recording to " + o.RecordFile + ": " + why);
    if (!o.ReplayFile.empty()) {
        if (!o.RecordFile.empty() || !o.Screenshot.empty())
            return Bad("--replay runs headless; it cannot be combined with --record or --screenshot");
        // The recording holds the built-in player's touches already: a second one would play
        // over them and the replay would go its own way.
        if (o.Autoplay) return Bad("--replay plays the recorded touches; it cannot be combined with --autoplay");
        o.Headless = true;
    }
    return std::nullopt;
}

// The text of --input or --replay (empty for neither).
std::optional<int> ReadScriptFile(const app::Options& o, std::string& script) {
    const std::string& file = o.ReplayFile.empty() ? o.InputFile : o.ReplayFile;
    if (file.empty()) return std::nullopt;
    std::string why;
    auto text = engine::Files::Read(file, engine::Files::kScriptLimit, &why);
    if (!text) return Bad("cannot read input file " + file + ": " + why);
    script = *text;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options o;
    Typed typed;
    CLI::App cli{"buzzcut: throw spinning saws, cut everything in two"};
    DeclareOptions(cli, o, typed);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e);  // --help
        return ParseRefused(e);
    }
    if (auto refused = CheckValues(typed, o)) return *refused;
    game::ResetRun();  // before the run is set up: seed, data directory, screen, bots
    content::Bots::SetCount(o.Bots);
    engine::Files::SetApplicationName(app::kApplicationName);
    if (!o.DataDir.empty()) engine::Files::SetDataDirectory(o.DataDir);
    if (auto refused = CheckFiles(typed, o)) return *refused;
    std::string script;
    if (auto refused = ReadScriptFile(o, script)) return *refused;
    if (!o.Headless || !o.Screenshot.empty()) return app::RunWindowed(o, script);
    return app::RunHeadless(o, script);
}
