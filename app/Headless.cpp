// The headless front end: a fixed time step, scripted input, and a JSON dump at the end. It runs
// the same scene and game code as the window.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/Options.h"
#include "app/Run.h"
#include "content/sounds/Sounds.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/core/LevelsSystem.h"
#include "game/diagnostics/SimTrace.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"

namespace app {


namespace {

#ifndef __EMSCRIPTEN__
// A replay stopped from outside (Ctrl-C, a kill, a closed terminal) still removes its data
// directory: the handlers only note the signal, the frame loop stops at the next frame and the
// run unwinds as on any other end. Only a replay installs them; the previous ones come back
// with the run's end.
volatile std::sig_atomic_t g_StopSignal = 0;

extern "C" void NoteStopSignal(int sig) { g_StopSignal = sig; }

class StopSignals {
public:
    StopSignals() {
        struct sigaction sa {};
        sa.sa_handler = NoteStopSignal;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < kCount; ++i) {
            sigaction(kSignals[i], nullptr, &m_Old[i]);
            // A hang-up ignored by whoever started us (nohup) stays ignored.
            if (kSignals[i] == SIGHUP && m_Old[i].sa_handler == SIG_IGN) continue;
            sigaction(kSignals[i], &sa, nullptr);
            m_Set[i] = true;
        }
    }
    ~StopSignals() {
        for (size_t i = 0; i < kCount; ++i)
            if (m_Set[i]) sigaction(kSignals[i], &m_Old[i], nullptr);
    }
    static int Caught() { return g_StopSignal; }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
    struct sigaction m_Old[kCount] {};
    bool m_Set[kCount] = {};
};
#else
// The page has no signals; its tab simply goes away.
struct StopSignals {
    static int Caught() { return 0; }
};
#endif

// The data directory of a replay: the files the session started from, in a directory of its own
// (removed afterwards) unless --data-dir names one, where no recorded file may be overwritten.
class ReplayData {
public:
    bool Prepare(const Options& o, const engine::InputScript& script) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (o.DataDir.empty()) {
            std::string pattern = (fs::temp_directory_path(ec) / "buzzcut-replay-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                std::fprintf(stderr, "buzzcut: cannot make a data directory for the replay\n");
                return false;
            }
            m_Temp = pattern;
            engine::Files::SetDataDirectory(m_Temp);
        }
        for (const auto& f : script.Files()) {
            const std::string path = engine::Files::PathIn(f.Name);
            if (engine::Files::Exists(path)) {
                std::fprintf(stderr, "buzzcut: the replay would overwrite %s; give it an empty --data-dir\n", path.c_str());
                return false;
            }
            if (!engine::Files::WriteAtomic(path, f.Bytes)) {
                std::fprintf(stderr, "buzzcut: cannot write %s for the replay\n", path.c_str());
                return false;
            }
        }
        return true;
    }
    ~ReplayData() { Remove(); }
    void Remove() {
        std::error_code ec;
        if (!m_Temp.empty()) std::filesystem::remove_all(m_Temp, ec);
        m_Temp.clear();
    }

private:
    std::string m_Temp;
};

}  // namespace


namespace {

// A replay runs every frame of its recording and no more: to the frame of its quit line, or
// through the last frame it names when the quit line is missing (a recording cut short).
long long ReplayFrames(const Options& o, const engine::InputScript& script) {
    const long long recorded = script.LastFrame() + 1;
    return o.Frames >= 0 ? std::min(o.Frames, recorded) : recorded;
}

int Run(const Options& o, const std::string& scriptText, std::optional<StopSignals>& signals, ReplayData& replayData);

}  // namespace

int RunHeadless(const Options& o, const std::string& scriptText) {
    std::optional<StopSignals> signals;
    if (!o.ReplayFile.empty()) signals.emplace();  // before the replay's directory is made
    ReplayData replayData;
    try {
        return Run(o, scriptText, signals, replayData);
    } catch (...) {
        replayData.Remove();  // an uncaught exception ends the process without unwinding
        throw;
    }
}

namespace {

int Run(const Options& o, const std::string& scriptText, std::optional<StopSignals>& signals, ReplayData& replayData) {
    const bool replay = !o.ReplayFile.empty();
    // A recording names its own screen (which the replay takes); a script plays on --screen's.
    auto script = replay ? ReadScript(scriptText, o.ReplayFile) : ReadScript(scriptText, o.InputFile, glm::ivec2(o.ScreenW, o.ScreenH));
    if (!script) return 2;
    // A replay without --data-dir plays in a throw-away directory of its own (ReplayData).
    if ((!replay || !o.DataDir.empty()) && !PrepareDataDirectory()) return 2;
    if (replay && !replayData.Prepare(o, *script)) return 2;
    content::Sounds::Prepare();  // synthesised while the rest of the scene is built
    engine::Application::SetHeadless(true);
    // A replay takes the recorded seed and screen; the command line cannot make it diverge.
    uint64_t seed = o.Seed.value_or(kScriptedSeed);
    glm::ivec2 screen(o.ScreenW, o.ScreenH);
    if (replay) {
        if (script->Seed()) seed = *script->Seed();
        if (script->Screen()) screen = *script->Screen();
    }
    engine::Random::Seed(seed);
    engine::Input::SetScreenSize(glm::vec2(screen));
    auto scene = LoadGameScene();

    std::optional<game::AutoPlayer> autoplay;
    if (o.Autoplay) autoplay.emplace(AutoplaySettings(o, seed));
    // Wins are counted from the level the save file brought back.
    const game::LevelsSystem* levels = game::LevelsSystem::Instance();
    const int firstLevel = levels ? levels->CurrentLevelIndex : 0;
    const long long frames = replay ? ReplayFrames(o, *script) : o.Frames;
    ScriptedSteps steps(*script, frames);
    // The trace file was found writable before the run; a failure now only loses the trace.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(o.TraceFile.empty() ? nullptr : std::fopen(o.TraceFile.c_str(), "w"), &std::fclose);
    if (!o.TraceFile.empty() && !trace) std::fprintf(stderr, "buzzcut: cannot write the trace to %s\n", o.TraceFile.c_str());
    while (steps.Begin(*scene)) {
        const long long f = steps.Frame();
        const float dt = replay ? script->DtAt(f).value_or(static_cast<float>(o.Dt)) : static_cast<float>(o.Dt);
        if (autoplay) autoplay->Step(*scene, dt);
        scene->Frame(dt);
        if (f == 0) PrintFirstFrame(o, std::chrono::steady_clock::now());
        if (trace) std::fprintf(trace.get(), "%s\n", game::SimTrace::Line(*scene, f).c_str());
        steps.End();
        if (o.UntilWins > 0 && levels && levels->CurrentLevelIndex - firstLevel >= o.UntilWins) steps.Stop();
        if (signals && signals->Caught()) steps.Stop();
    }
    EndRun(*scene);
    if (const int sig = signals ? signals->Caught() : 0) {
        // No dump of a run cut short: it would look like the recording's end.
        std::fprintf(stderr, "buzzcut: replay %s stopped by signal %d after %lld frames\n", o.ReplayFile.c_str(), sig, steps.Frame());
        scene.reset();
        return 128 + sig;
    }
    if (replay && !script->QuitFrame() && steps.Frame() == script->LastFrame() + 1) {
        if (script->LastFrame() < 0) std::fprintf(stderr, "buzzcut: replay %s: the recording holds no frame\n", o.ReplayFile.c_str());
        else
            std::fprintf(stderr, "buzzcut: replay %s: the recording ends after frame %lld without its quit line; the replay stops there\n",
                         o.ReplayFile.c_str(), script->LastFrame());
    }
    const int code = WriteDump(o.DumpFile) ? 0 : 1;
    scene.reset();
    return code;
}

}  // namespace

}  // namespace app
