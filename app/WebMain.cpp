// The browser front end. The page (tools/web/shell.html) mounts the save folder on IndexedDB,
// sizes the canvas to the window at the device's pixel ratio and passes the URL's options as
// arguments; this file hands one frame at a time to the browser's animation loop.
//
// Two ways to run:
// - play: real time, touches (every finger), the mouse as finger 0, Escape and the browser's
//   back gesture as the back key, sound from the first tap on;
// - scripted (an `input` in the URL): the same fixed-step frames, seed and screen as a
//   headless run of that script, one step per animation frame; at the end the state dump is
//   printed to the console as one line starting with "BUZZCUT_DUMP ", so a browser test can
//   hold it against a native run;
// - replay (a recording from `replay` in the URL, or a file dropped on the page): played like
//   --replay, with its seed, screen and time steps to its last frame, in a throw-away folder
//   holding its files, then its dump is printed the same way.
// While playing, the game is recorded (app/Recorder) and the settings' "Save replay" downloads
// the recording so far.
#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Run.h"
#include "app/SdlInput.h"
#include "app/SdlKeys.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/sdl/GamePads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/SafeArea.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/diagnostics/StateDump.h"
#include "game/diagnostics/SimTrace.h"
#include "game/diagnostics/RunReset.h"

// One side of the page's safe area (0 left, 1 bottom, 2 right, 3 top), in CSS pixels: the page
// keeps them, read from the CSS insets.
EM_JS(double, buzzcut_safe_side, (int side), {
    var s = window.buzzcutSafeArea;
    var v = s ? [s.left, s.bottom, s.right, s.top][side] : 0;
    return (typeof v === 'number' && isFinite(v) && v > 0) ? v : 0;
});

// Hands the browser a file to keep (a Blob behind a download link), as the page's downloads go.
EM_JS(void, buzzcut_download, (const char* name, const char* data, int size), {
    var fileName = UTF8ToString(name);
    var blob = new Blob([HEAPU8.slice(data, data + size)], { type: 'application/octet-stream' });
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = fileName;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
    if (Module.buzzcutReplaySaved) Module.buzzcutReplaySaved(fileName, size);
});

// A message for the person at the page (a refused replay), besides the console's line.
EM_JS(void, buzzcut_tell, (const char* text), {
    if (Module.buzzcutTell) Module.buzzcutTell(UTF8ToString(text));
});

namespace {

using app::Event;

constexpr const char* ReplayFolder = "/replay-data";  // a replay's files: in memory, never kept

constexpr const char* SaveFolder = "/save";  // mounted on IndexedDB by the page

struct WebRun {
    app::Options Opt;
    std::optional<engine::InputScript> Script;  // set in a scripted run
    std::optional<app::ScriptedSteps> Steps;    // and its frames
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    engine::GlRenderer* Renderer = nullptr;  // the scene's, freed with it
    std::unique_ptr<engine::Scene> Scene;
    app::SdlInput Input;
    std::unique_ptr<engine::GamePads> Pads;  // play only
    std::unique_ptr<engine::WebVibration> Vibration;  // the phone's motor, beside the pads' rumble
    std::vector<engine::ScriptEvent> Pending;  // input since the last frame
    glm::ivec2 Size{0, 0};
    bool Paused = false, Finished = false;
    double Last = 0;
    double PixelRatio = 0;  // 0: the device's
    long long Seed = -1;    // -1: a fresh one (scripted: the headless run's)
    std::vector<double> WorkMs;  // time spent in each frame, GL work included
    std::optional<game::AutoPlayer> Autoplay;  // the built-in player, when asked for
    bool Trace = false;  // a scripted run prints its simulation trace, a line per frame
    int StepsPerTick = 1;  // a scripted run's fixed steps per animation frame
    // Play: the game as it is played, and the frames run so far.
    std::optional<app::Recorder> Recording;
    long long Frame = 0;
    bool RecordTest = false;  // `record=1`: the run ends at a saved replay, printing it
    glm::vec4 RecordedInsets{0};  // the safe area as the recording last gave it
    bool EndAfterFrame = false;
    // Replay: the recording's name (for messages); the script is Script, its frames Steps.
    bool Replay = false;
    std::string ReplayPath, ReplayName;
    std::optional<uint64_t> ReplaySeed;
};

WebRun* g_Run = nullptr;

// Copies the save folder to IndexedDB; the page runs one copy at a time and queues the next.
void PersistSaveFolder() {
    EM_ASM({ if (Module.buzzcutPersist) Module.buzzcutPersist(); });
}

void SetPaused(WebRun& r, bool p) {
    if (p == r.Paused) return;
    r.Paused = p;
    // Between frames: a replay applies it at the start of the next one, as the game heard it.
    if (r.Recording) {
        engine::ScriptEvent e = Event(p ? engine::ScriptEvent::Kind::Pause : engine::ScriptEvent::Kind::Resume);
        e.Frame = r.Frame;
        r.Recording->Add(e);
    }
    engine::AudioDevice::SetPaused(p);
    r.Scene->Pause(p);
    r.Last = emscripten_get_now();  // the time away is not game time
    // A hidden tab may be closed without another word: what the outbox holds is written now.
    if (p) engine::Analytics::SendEventsBuffer();
}

double SafeSide(int side) {
    const double v = buzzcut_safe_side(side);
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

// The safe area in the game's screen pixels: CSS pixels at the canvas's pixel ratio, and in a
// scripted run, whose screen is its script's, scaled from the canvas to that screen.
void FollowSafeArea(const WebRun& r, double ratio) {
    const glm::vec2 screen = r.Script ? glm::vec2(static_cast<float>(r.Opt.ScreenW), static_cast<float>(r.Opt.ScreenH)) : glm::vec2(r.Size);
    const glm::vec2 perCanvasPixel = screen / glm::max(glm::vec2(r.Size), glm::vec2(1));
    const auto side = [&](int i, float scale) { return static_cast<float>(SafeSide(i) * ratio) * scale; };
    engine::SafeArea::SetInsets({side(0, perCanvasPixel.x), side(1, perCanvasPixel.y), side(2, perCanvasPixel.x),
                                 side(3, perCanvasPixel.y)});
}

// The insets as the game has them, recorded when they change (the first frame's too), so that
// a replay lays the corner controls out where the player saw them.
void RecordSafeArea(WebRun& r) {
    const glm::vec4 insets = engine::SafeArea::Insets();
    if (!r.Recording || insets == r.RecordedInsets) return;
    r.RecordedInsets = insets;
    engine::ScriptEvent e = Event(engine::ScriptEvent::Kind::SafeArea);
    e.Insets = insets;
    e.Frame = r.Frame;
    r.Recording->Add(e);
}

// The canvas follows the page: its pixel size is its CSS size at the device's pixel ratio.
void FollowCanvas(WebRun& r) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double ratio = r.PixelRatio > 0 ? r.PixelRatio : emscripten_get_device_pixel_ratio();
    glm::ivec2 want(std::max(1, static_cast<int>(cssW * ratio + 0.5)), std::max(1, static_cast<int>(cssH * ratio + 0.5)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    if (cw != want.x || ch != want.y) emscripten_set_canvas_element_size("#canvas", want.x, want.y);
    if (want != r.Size) {
        r.Size = want;
        r.Renderer->SetFramebufferSize(want);
        // A scripted run keeps the screen its script was written for, as headless does.
        if (!r.Script) engine::Input::SetScreenSize(glm::vec2(want));
        if (r.Recording) {
            engine::ScriptEvent e = Event(engine::ScriptEvent::Kind::Screen, glm::vec2(want));
            e.Frame = r.Frame;
            r.Recording->Add(e);
        }
    }
    // A replay keeps the safe area its recording gives.
    if (!r.Replay) FollowSafeArea(r, ratio);
    RecordSafeArea(r);
}

// The browser's input as the events a script holds, applied like the window's: touches with
// every finger, the mouse as finger 0, the game's keys, game pads.
void HandleEvents(WebRun& r) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (r.Script) continue;  // a scripted run hears only its script
        if (r.Pads && r.Pads->Handle(e, r.Pending)) continue;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_HIDDEN) SetPaused(r, true);
            else if (e.window.event == SDL_WINDOWEVENT_SHOWN) SetPaused(r, false);
        } else {
            r.Input.Translate(e, r.Window, r.Size, r.Pending);
        }
    }
}

// Everything that happened since the last frame belongs to the next one; true on quit.
bool ApplyPending(WebRun& r) {
    bool quit = false;
    for (auto& pe : r.Pending) {
        pe.Frame = r.Frame;
        if (r.Recording) r.Recording->Add(pe);
        if (app::ApplyEvent(pe, *r.Scene)) quit = true;
    }
    r.Pending.clear();
    return quit;
}

void PrintStats(const WebRun& r) {
    if (r.WorkMs.empty()) return;
    std::vector<double> t = r.WorkMs;
    std::sort(t.begin(), t.end());
    auto pct = [&](double p) { return t[std::min(t.size() - 1, static_cast<size_t>(p * static_cast<double>(t.size() - 1) + 0.5))]; };
    std::printf("render: %dx%d frames=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f draw_calls_last=%d\n", r.Size.x, r.Size.y,
                t.size(), pct(0.5), pct(0.99), t.back(), r.Renderer->LastFrame().DrawCalls);
    std::fflush(stdout);
}

void Finish(WebRun& r) {
    r.Finished = true;
    app::EndRun(*r.Scene);  // the scene's quit, then the outbox's last lines
    if (r.Replay && r.Steps && !r.Script->QuitFrame() && r.Steps->Frame() == r.Script->LastFrame() + 1)
        std::fprintf(stderr, "buzzcut: replay %s: the recording ends after frame %lld without its quit line; the replay stops there\n",
                     r.ReplayName.c_str(), r.Script->LastFrame());
    if (r.RecordTest && r.Recording) {
        std::printf("BUZZCUT_RECORDING %s\n", nlohmann::json(r.Recording->Text(r.Frame)).dump().c_str());
        std::fflush(stdout);
    }
    if (r.Script || r.RecordTest) {
        const std::string line = game::StateDump::Build().dump();
        std::printf("BUZZCUT_DUMP %s\n", line.c_str());
        std::fflush(stdout);
    }
    if (r.Opt.Stats) PrintStats(r);
    engine::AudioDevice::Close();
    EM_ASM({ if (Module.buzzcutFinished) Module.buzzcutFinished(); });
}

void OneFrame(WebRun& r);

void Tick(void* arg) {
    WebRun& r = *static_cast<WebRun*>(arg);
    if (r.Finished) return;  // the canvas keeps the last frame
    HandleEvents(r);
    FollowCanvas(r);
    if (r.Paused) return;
    // A scripted run may take several of its fixed steps per animation frame (a long check at
    // more than the display's rate); each is the same frame as ever, drawing included.
    const int steps = r.Steps ? r.StepsPerTick : 1;
    for (int i = 0; i < steps && !r.Finished; ++i) OneFrame(r);
}

void OneFrame(WebRun& r) {
    float dt = static_cast<float>(r.Opt.Dt);
    if (r.Steps) {
        if (!r.Steps->Begin(*r.Scene)) {  // the same frames as a headless run of the script
            Finish(r);
            return;
        }
        if (r.Replay) dt = r.Script->DtAt(r.Steps->Frame()).value_or(dt);
    } else {
        if (ApplyPending(r)) {
            Finish(r);
            EM_ASM({ if (Module.buzzcutQuit) Module.buzzcutQuit(); });
            return;
        }
        const double now = emscripten_get_now();
        // At least the shortest step a replay takes, so that every recorded step replays.
        dt = std::clamp(static_cast<float>((now - r.Last) / 1000.0), engine::InputScript::kMinDt, engine::Scene::MaxDeltaTime);
        r.Last = now;
        if (r.Recording) r.Recording->Step(r.Frame, dt);
    }
    if (r.Autoplay) r.Autoplay->Step(*r.Scene, dt);
    const double t0 = emscripten_get_now();
    r.Scene->Frame(dt);
    if (r.Trace && r.Steps) {
        std::printf("BUZZCUT_TRACE %s\n", game::SimTrace::Line(*r.Scene, r.Steps->Frame()).c_str());
        std::fflush(stdout);
    }
    if (r.Opt.Stats) glFinish();  // the frame's cost includes the rasteriser's work
    r.WorkMs.push_back(emscripten_get_now() - t0);
    if (r.Steps) r.Steps->End();
    else engine::Input::EndFrame();
    if (!r.Steps) ++r.Frame;
    if (r.WorkMs.size() == 1) {  // the first frame is shown
        EM_ASM({ if (Module.buzzcutFirstFrame) Module.buzzcutFirstFrame(); });
    }
    if (engine::Application::QuitRequested()) {
        Finish(r);
        EM_ASM({ if (Module.buzzcutQuit) Module.buzzcutQuit(); });  // the page leaves
    } else if (r.EndAfterFrame) {
        Finish(r);  // where the saved replay quits: its replay's dump is this one
    }
}

// The settings' "Save replay": the game so far, to the frame that ran the press, as a download.
void SaveReplay(WebRun& r) {
    if (!r.Recording || !r.Recording->Usable()) {
        std::fprintf(stderr, "buzzcut: there is no replay to save (the game's files did not fit in a recording)\n");
        return;
    }
    const std::string text = r.Recording->Text(r.Recording->Frames());
    const std::string name = app::Recorder::FileName(std::time(nullptr));
    buzzcut_download(name.c_str(), text.data(), static_cast<int>(text.size()));
    std::printf("buzzcut: replay saved as %s (%zu bytes, %lld frames)\n", name.c_str(), text.size(), r.Recording->Frames());
    std::fflush(stdout);
    if (r.RecordTest) r.EndAfterFrame = true;
}

}  // namespace

// Called by the page.
extern "C" {

// The browser's back gesture: the game's back key.
EMSCRIPTEN_KEEPALIVE void buzzcut_back() {
    if (g_Run && !g_Run->Script) g_Run->Pending.push_back(Event(engine::ScriptEvent::Kind::Back));
}

// The tab was hidden or shown again.
EMSCRIPTEN_KEEPALIVE void buzzcut_set_paused(int paused) {
    if (g_Run && !g_Run->Finished) SetPaused(*g_Run, paused != 0);
}

// The first tap or key: browsers let a page make sound only from a user's gesture.
EMSCRIPTEN_KEEPALIVE void buzzcut_audio_unlock() {
    if (!g_Run || g_Run->Script || g_Run->Finished || engine::AudioDevice::IsOpen()) return;
    if (engine::AudioDevice::Open() && g_Run->Paused) engine::AudioDevice::SetPaused(true);
}

// Prints the state dump now, as a scripted run does at its end (for tests of a playing page).
EMSCRIPTEN_KEEPALIVE void buzzcut_print_dump() {
    if (!g_Run) return;
    std::printf("BUZZCUT_DUMP %s\n", game::StateDump::Build().dump().c_str());
    std::fflush(stdout);
}

// Prints the frame times so far (the page's figures).
EMSCRIPTEN_KEEPALIVE void buzzcut_print_stats() {
    if (g_Run) PrintStats(*g_Run);
}
}

namespace {

// The page's options (the URL's, passed as arguments); an exit code when they are refused.
std::optional<int> ParseArguments(WebRun& run, int argc, char** argv) {
    app::Options& o = run.Opt;
    std::string screen = "1080x1920", input;
    CLI::App cli{"buzzcut in the browser"};
    auto* replay = cli.add_option("--replay", run.ReplayPath, "a recording to replay (the page fetched it into a file)");
    cli.add_option("--replay-name", run.ReplayName, "the recording's name, for messages");
    cli.add_flag("--record-test", run.RecordTest, "print the recording and the dump at the end; a saved replay ends the run");
    cli.add_option("--frames", o.Frames)->check(CLI::NonNegativeNumber);
    cli.add_option("--dt", o.Dt)->check(CLI::Range(app::kMinDt, app::kMaxDt));
    cli.add_option("--seed", run.Seed)->check(CLI::NonNegativeNumber);
    cli.add_option("--screen", screen);
    cli.add_option("--input-text", input, "scripted input, the --input file's lines")->excludes(replay);
    cli.add_flag("--stats", o.Stats);
    cli.add_flag("--autoplay", o.Autoplay, "a built-in player plays through touches");
    cli.add_option("--autoplay-skill", o.AutoplaySkill, "its skill, 0 to 1")->check(CLI::Range(0.0, 1.0));
    cli.add_option("--steps-per-frame", run.StepsPerTick, "scripted: fixed steps per animation frame (default 1)")
        ->check(CLI::Range(1, 1000));
    cli.add_flag("--trace", run.Trace, "scripted: print the simulation trace, one BUZZCUT_TRACE line per frame");
    cli.add_option("--pixel-ratio", run.PixelRatio, "canvas pixels per CSS pixel (default: the device's)")
        ->check(CLI::Range(0.05, 8.0));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "buzzcut: %s\n", e.what());
        return 2;
    }
    if (std::sscanf(screen.c_str(), "%dx%d", &o.ScreenW, &o.ScreenH) != 2 || o.ScreenW < 10 || o.ScreenH < 10) {
        std::fprintf(stderr, "buzzcut: --screen wants WxH in pixels, not '%s'\n", screen.c_str());
        return 2;
    }
    if (!input.empty()) {
        run.Script = app::ReadScript(input, "input");
        if (!run.Script) return 2;
        run.Steps.emplace(*run.Script, o.Frames);
    }
    return std::nullopt;
}

// A WebGL 2 context on the page's canvas; false after saying why.
bool OpenCanvas(WebRun& run) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "buzzcut: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The page sizes the canvas with CSS; a resizable window follows it.
    run.Window = SDL_CreateWindow("buzzcut", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!run.Window) {
        std::fprintf(stderr, "buzzcut: %s\n", SDL_GetError());
        return false;
    }
    run.Context = SDL_GL_CreateContext(run.Window);
    if (!run.Context) {
        std::fprintf(stderr, "buzzcut: no WebGL 2 context: %s\n", SDL_GetError());
        EM_ASM({ if (Module.buzzcutNoGl) Module.buzzcutNoGl(); });
        return false;
    }
    SDL_GL_MakeCurrent(run.Window, run.Context);
    return true;
}

// The seed, the renderer and the scene; false after saying why.
bool StartGame(WebRun& run) {
    engine::Application::SetHeadless(false);
    // Like the native game: a scripted run has the headless run's fixed seed, play a fresh one.
    uint64_t fresh = static_cast<uint64_t>(emscripten_random() * 4294967296.0) ^ static_cast<uint64_t>(emscripten_get_now() * 1000.0);
    const uint64_t seed = run.ReplaySeed ? *run.ReplaySeed : run.Seed >= 0 ? static_cast<uint64_t>(run.Seed) : run.Script ? app::kScriptedSeed : fresh;
    engine::Random::Seed(seed);
    if (run.Script) engine::Input::SetScreenSize({static_cast<float>(run.Opt.ScreenW), static_cast<float>(run.Opt.ScreenH)});

    auto renderer = std::make_unique<engine::GlRenderer>();
    run.Renderer = renderer.get();
    if (!renderer->Ready()) {
        std::fprintf(stderr, "buzzcut: the renderer's shaders did not build on this WebGL\n");
        EM_ASM({ if (Module.buzzcutNoGl) Module.buzzcutNoGl(); });
        return false;
    }
    FollowCanvas(run);
    // Play is recorded from the files the game starts from, so the recorder comes before the scene.
    if (!run.Script) run.Recording.emplace(seed, run.Size);
    run.Scene = app::LoadGameScene([&](engine::Scene& s) { s.AddSystem(std::move(renderer)); });
    if (run.Opt.Autoplay) run.Autoplay.emplace(app::AutoplaySettings(run.Opt, seed));  // as headless: after the scene
    if (run.Recording) {
        WebRun* r = &run;
        app::OnSaveReplay(*run.Scene, [r] { SaveReplay(*r); });
    }
    run.Last = emscripten_get_now();
    // Game pads through the browser's Gamepad API; without them the game plays on as it is.
    if (!run.Script && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) run.Pads = std::make_unique<engine::GamePads>();
    // The phone's vibration in every run, scripted too (what a player of that script would feel):
    // the game's vibration switch gates it in Haptics, as it gates the pads natively.
    run.Vibration = std::make_unique<engine::WebVibration>(run.Pads.get());
    engine::Haptics::SetBackend(run.Vibration.get());
    return true;
}

// A recording read and parsed as --replay reads it (the same size limit, the same parser);
// nothing, after saying why on the console and on the page.
std::optional<engine::InputScript> ReadReplay(const std::string& path, const std::string& name) {
    std::string why, error;
    std::optional<engine::InputScript> script;
    if (auto text = engine::Files::Read(path, engine::Files::kScriptLimit, &why)) {
        script = engine::InputScript::Parse(*text, error);
        if (script) return script;
        error = "the replay " + name + " cannot be played: " + error;
    } else {
        error = "the replay " + name + " cannot be read: " + why;
    }
    // A damaged line may be megabytes long: the message shows its start.
    if (error.size() > 300) error = error.substr(0, 300) + "...";
    std::fprintf(stderr, "buzzcut: %s\n", error.c_str());
    buzzcut_tell(("buzzcut: " + error).c_str());
    return std::nullopt;
}

// A replay plays in a folder of its own holding the recorded files (emptied first, in memory
// only): the player's save folder and IndexedDB are never touched. False after saying why.
bool PrepareReplayFolder(const engine::InputScript& script) {
    std::error_code ec;
    std::filesystem::remove_all(ReplayFolder, ec);
    engine::Files::SetDataDirectory(ReplayFolder);
    engine::Files::SetChangeListener(nullptr);
    engine::Preferences::Reload();
    std::string why;
    bool ok = engine::Files::EnsureWritableDirectory(ReplayFolder, &why);
    for (const auto& f : script.Files())
        if (ok) ok = engine::Files::WriteAtomic(engine::Files::PathIn(f.Name), f.Bytes, &why);
    if (ok) return true;
    std::fprintf(stderr, "buzzcut: the replay's files cannot be written: %s\n", why.c_str());
    buzzcut_tell("buzzcut: the replay's files cannot be written");
    return false;
}

// The run becomes the replay of `script`: its seed and screen (the URL's give way to them), its
// time steps, every frame it names and no more (a --frames cuts it shorter).
void UseReplay(WebRun& run, engine::InputScript script) {
    run.Steps.reset();
    run.Script = std::move(script);
    run.Replay = true;
    run.ReplaySeed = run.Script->Seed().value_or(app::kScriptedSeed);
    if (auto screen = run.Script->Screen()) {
        run.Opt.ScreenW = screen->x;
        run.Opt.ScreenH = screen->y;
    }
    const long long recorded = run.Script->LastFrame() + 1;
    run.Steps.emplace(*run.Script, run.Opt.Frames >= 0 ? std::min(run.Opt.Frames, recorded) : recorded);
}

// What every run of the page starts from: a fresh run's state, the page's save folder.
void ResetPageRun() {
    game::ResetRun();  // before the run is set up: seed, data directory, screen
    engine::Files::SetApplicationName(app::kApplicationName);
    engine::Files::SetDataDirectory(SaveFolder);
    engine::Files::SetChangeListener(PersistSaveFolder);
    engine::Analytics::WriteWithoutThread();  // the page has no threads
}

}  // namespace

extern "C" {

// A recording dropped on the page (written by the page into `path`): once it is found good, the
// game on show ends as at a quit (saved) and the replay takes its place; 0 when it is refused,
// and the game goes on.
EMSCRIPTEN_KEEPALIVE int buzzcut_replay_file(const char* path, const char* name) {
    if (!g_Run) return 0;
    auto script = ReadReplay(path, name);
    if (!script) return 0;
    WebRun& r = *g_Run;
    if (!r.Finished) app::EndRun(*r.Scene);
    engine::AudioDevice::Close();
    engine::Haptics::SetBackend(nullptr);
    r.Scene.reset();  // its renderer with it
    r.Renderer = nullptr;
    r.Pads.reset();
    r.Vibration.reset();
    r.Pending.clear();
    r.Recording.reset();
    r.WorkMs.clear();
    r.Size = {0, 0};
    r.Frame = 0;
    r.Finished = r.Paused = r.EndAfterFrame = false;
    r.RecordedInsets = glm::vec4(0);
    r.ReplayName = name;
    ResetPageRun();
    if (!PrepareReplayFolder(*script)) {
        r.Finished = true;  // nothing left to show: the message says why
        return 0;
    }
    UseReplay(r, std::move(*script));
    if (!StartGame(r)) {
        r.Finished = true;
        return 0;
    }
    return 1;
}
}

int main(int argc, char** argv) {
    auto run = std::make_unique<WebRun>();
    if (auto refused = ParseArguments(*run, argc, argv)) return *refused;

    ResetPageRun();
    std::string why;
    if (!engine::Files::EnsureWritableDirectory(SaveFolder, &why)) {
        std::fprintf(stderr, "buzzcut: the save folder cannot be used: %s\n", why.c_str());
        return 2;
    }
    if (!run->ReplayPath.empty()) {
        auto script = ReadReplay(run->ReplayPath, run->ReplayName.empty() ? run->ReplayPath : run->ReplayName);
        if (!script || !PrepareReplayFolder(*script)) return 2;
        if (run->ReplayName.empty()) run->ReplayName = run->ReplayPath;
        UseReplay(*run, std::move(*script));
    }
    if (!OpenCanvas(*run) || !StartGame(*run)) return 1;
    g_Run = run.release();  // lives as long as the page
    emscripten_set_main_loop_arg(Tick, g_Run, 0, false);
    return 0;
}
