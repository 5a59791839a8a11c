// The windowed front end: an SDL window with a GL 3.3 core context, the GL renderer as the
// scene's render layer, touches, mouse and keys as engine input, focus as application pause,
// and the audio device. With --screenshot it renders a fixed-step, scripted run instead (the
// same frames headless would run) and writes the chosen frame as a PNG.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/Options.h"
#include "app/SdlKeys.h"
#include "content/GameScene.h"
#include "content/SceneLook.h"
#include "content/sounds/Sounds.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/sdl/GamePads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/render/gl/GlRenderer.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/Sight.h"
#include "game/core/GameLog.h"
#include "game/core/StateDump.h"

namespace app {

namespace {

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return true;  // the caller chose; let SDL say whether it works
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void NoDisplayHelp(const char* why) {
    std::fprintf(stderr,
                 "buzzcut: cannot open a window: %s\n"
                 "  This machine seems to have no display. To see the game without one, render a frame to a file:\n"
                 "    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/buzzcut --frames 120 --screenshot shot.png\n"
                 "  or run it headless: ./build/buzzcut --headless --frames 600 --dump state.json\n",
                 why);
}

struct FrameTimes {
    std::vector<double> Ms;
    std::vector<int> DrawCalls;
    void Print(const engine::GlRenderer& r, glm::ivec2 size) const {
        if (Ms.empty()) return;
        std::vector<double> t = Ms;
        std::sort(t.begin(), t.end());
        std::vector<int> d = DrawCalls;
        std::sort(d.begin(), d.end());
        auto pct = [&](double p) { return t[std::min(t.size() - 1, static_cast<size_t>(p * static_cast<double>(t.size() - 1) + 0.5))]; };
        std::printf("render: %dx%d frames=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f draw_calls_median=%d draw_calls_max=%d "
                    "triangles_last=%d renderers_last=%d\n",
                    size.x, size.y, t.size(), pct(0.5), pct(0.99), t.back(), d[d.size() / 2], d.back(),
                    r.LastFrame().Triangles, r.LastFrame().Renderers);
        std::fflush(stdout);
    }
};

// Touch fingers get ids from 1 up; 0 is the mouse.
class FingerIds {
public:
    int Get(SDL_TouchID t, SDL_FingerID f) {
        auto key = std::make_pair(t, f);
        auto it = m_Ids.find(key);
        if (it != m_Ids.end()) return it->second;
        int id = 1;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : m_Ids) taken |= v == id;
            if (!taken) break;
        }
        m_Ids[key] = id;
        return id;
    }
    void Drop(SDL_TouchID t, SDL_FingerID f) { m_Ids.erase(std::make_pair(t, f)); }

private:
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> m_Ids;
};


using Events = std::vector<engine::ScriptEvent>;


// The session as a replayable script: the seed, the screen and the data directory's files as
// the session found them, then per frame its input events and its time step, and a quit after
// the last frame. Made before the scene loads, so the files are those the game starts from.
class Recorder {
public:
    Recorder(std::string file, uint64_t seed, glm::ivec2 screen) : m_File(std::move(file)) {
        if (m_File.empty()) return;
        m_Text = "# buzzcut recording: replay with --replay FILE\nseed " + std::to_string(seed) + "\nscreen " +
                 std::to_string(screen.x) + "x" + std::to_string(screen.y) + "\n";
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(engine::Files::DataDirectory(), ec)) {
            const std::string name = entry.path().filename().string();
            // Small plain files only: the save and the preferences, not whatever else lies there.
            if (entry.is_regular_file(ec) && entry.file_size(ec) <= MaxFileBytes && engine::InputScript::PlainFileName(name))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const auto& name : names)
            if (auto bytes = engine::Files::Read(engine::Files::PathIn(name)))
                m_Text += "file " + name + " " + engine::Crypto::Base64Encode(*bytes) + "\n";
    }
    void Add(const engine::ScriptEvent& e) {
        if (!m_File.empty()) m_Text += engine::InputScript::Format(e) + "\n";
    }
    void Step(long long frame, float dt) {
        if (m_File.empty()) return;
        char b[64];
        std::snprintf(b, sizeof b, "%lld dt %.9g\n", frame, static_cast<double>(dt));
        m_Text += b;
    }
    bool Finish(long long frames) {
        if (m_File.empty()) return true;
        engine::ScriptEvent quit = Event(engine::ScriptEvent::Kind::Quit);
        quit.Frame = frames;  // the replay stops where the window did
        Add(quit);
        return engine::Files::WriteAtomic(m_File, m_Text);
    }

private:
    static constexpr uintmax_t MaxFileBytes = 1 << 20;
    std::string m_File;
    std::string m_Text;
};

// The window's frame loop: real input (mouse, touch, keys, pads) and any scripted input, turned
// into the same events a script holds, applied at the start of the frame they belong to and
// recorded as such. Minimised or hidden, nothing is simulated or drawn until the window is back.
// The built-in player's part in the live loop: a person's touch or key may take the game back
// from it (the event then does nothing else), and before each frame it may feed its touch.
struct Driver {
    std::function<bool()> TakeOver;
    std::function<void(float dt, bool fingerDown)> BeforeFrame;
};

int LiveLoop(const Options& o, const engine::InputScript& script, SDL_Window* window, std::unique_ptr<engine::Scene>& scene,
             const std::function<void()>& resize, const glm::ivec2& size, const std::function<void(float)>& timedFrame,
             bool vsync, Recorder& rec, const Driver& drive) {
    using K = engine::ScriptEvent::Kind;
    engine::GamePads pads;
    engine::Haptics::SetBackend(&pads);
    glm::ivec2 recordedSize = size;
    FingerIds fingers;
    // Paused while the window is away (minimised, hidden) or has lost the focus, as a phone app
    // is in the background; each reason is tracked on its own, so coming back from one while
    // another still holds keeps the pause.
    bool running = true, paused = false, minimized = false, hidden = false, unfocused = false, mouseDown = false;
    Events pending;
    auto setPaused = [&](bool p) {
        if (p == paused) return;
        paused = p;
        pending.push_back(Event(p ? K::Pause : K::Resume));
    };
    auto toScreen = [&](float wx, float wy) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const float sx = static_cast<float>(size.x) / static_cast<float>(std::max(ww, 1));
        const float sy = static_cast<float>(size.y) / static_cast<float>(std::max(wh, 1));
        return glm::vec2(wx * sx, static_cast<float>(size.y) - wy * sy);
    };
    auto last = std::chrono::steady_clock::now();
    double awaySeconds = 0;  // minimised or hidden: not counted against the frame rate
    const auto loopStart = last;
    long long frame = 0;
    while (running) {
        SDL_Event e;
        bool sizeChanged = false;
        while (SDL_PollEvent(&e)) {
            const bool personActs = e.type == SDL_KEYDOWN || e.type == SDL_FINGERDOWN ||
                                    (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID);
            if (personActs && drive.TakeOver()) continue;  // this touch or key only takes the game back
            if (pads.Handle(e, pending)) continue;
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED: sizeChanged = true; break;
                        case SDL_WINDOWEVENT_FOCUS_LOST: unfocused = true; break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused = false; break;
                        case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
                        case SDL_WINDOWEVENT_HIDDEN: hidden = true; break;
                        case SDL_WINDOWEVENT_SHOWN: hidden = false; sizeChanged = true; break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; sizeChanged = true; break;
                        default: break;
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.repeat) break;
                    if (auto k = KeyOf(e.key.keysym)) {
                        engine::ScriptEvent ke = Event(e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp);
                        ke.KeyCode = *k;
                        pending.push_back(ke);
                    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_AC_BACK) {
                        pending.push_back(Event(K::Back));
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown = true;
                        pending.push_back(Event(K::Down, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                        pending.push_back(Event(K::Move, toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (mouseDown && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown = false;
                        pending.push_back(Event(K::Up));
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Finger positions are 0..1 over the window, y down.
                    const glm::vec2 p(e.tfinger.x * static_cast<float>(size.x), (1.0f - e.tfinger.y) * static_cast<float>(size.y));
                    const int id = fingers.Get(e.tfinger.touchId, e.tfinger.fingerId);
                    if (e.type == SDL_FINGERDOWN) pending.push_back(Event(K::Down, p, id));
                    else if (e.type == SDL_FINGERMOTION) pending.push_back(Event(K::Move, p, id));
                    else {
                        pending.push_back(Event(K::Up, glm::vec2(0), id));
                        fingers.Drop(e.tfinger.touchId, e.tfinger.fingerId);
                    }
                    break;
                }
                default: break;
            }
        }
        setPaused(minimized || hidden || unfocused);
        if (sizeChanged) {
            resize();
            if (size != recordedSize) {
                recordedSize = size;
                pending.push_back(Event(K::Screen, glm::vec2(size)));
            }
        }
        // A script's screen lines are for headless runs: the window's size is the window's.
        if (!minimized && !hidden)
            for (const auto& se : script.EventsAt(frame))
                if (se.Type != K::Screen) pending.push_back(se);
        // Everything that happened since the last frame belongs to the next one.
        for (auto& pe : pending) {
            pe.Frame = frame;
            rec.Add(pe);
            if (pe.Type == K::Pause || pe.Type == K::Resume) engine::AudioDevice::SetPaused(pe.Type == K::Pause);
            if (pe.Type == K::Screen) continue;  // resize() has set it already
            if (ApplyEvent(pe, *scene)) running = false;
        }
        pending.clear();
        if (!running) break;
        if (minimized || hidden) {
            SDL_WaitEventTimeout(nullptr, 100);
            const auto now = std::chrono::steady_clock::now();
            awaySeconds += std::chrono::duration<double>(now - last).count();
            last = now;  // the time away is not game time
            continue;
        }
        const auto frameStart = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        dt = std::min(dt, engine::Scene::MaxDeltaTime);
        drive.BeforeFrame(dt, mouseDown);
        rec.Step(frame, dt);
        timedFrame(dt);
        SDL_GL_SwapWindow(window);
        if (frame == 0 && o.Stats) {
            glFinish();
            PrintFirstFrame(o, std::chrono::steady_clock::now());
        }
        ++frame;
        if (engine::Application::QuitRequested()) running = false;
        if (o.Frames >= 0 && frame >= o.Frames) running = false;
        // Vsync paces a 60 Hz screen; a faster screen (or none) is held to the target.
        const int fps = engine::Application::TargetFrameRate();
        if (fps > 0) {
            const auto due = frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(1.0 / fps));
            const auto now = std::chrono::steady_clock::now();
            if (now < due - std::chrono::milliseconds(vsync ? 2 : 0)) std::this_thread::sleep_until(due - std::chrono::microseconds(500));
        }
    }
    engine::Haptics::SetBackend(nullptr);
    if (o.Stats) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart).count() - awaySeconds;
        std::printf("window: %dx%d frames=%lld seconds=%.2f fps=%.1f\n", size.x, size.y, frame, seconds,
                    seconds > 0 ? static_cast<double>(frame) / seconds : 0.0);
        std::fflush(stdout);
    }
    if (!rec.Finish(frame)) {
        std::fprintf(stderr, "buzzcut: could not write the recording to %s\n", o.RecordFile.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int RunWindowed(const Options& o, const std::string& scriptText) {
    std::string error;
    auto script = engine::InputScript::Parse(scriptText, error);
    if (!script) {
        std::fprintf(stderr, "buzzcut: %s: %s\n", o.InputFile.c_str(), error.c_str());
        return 2;
    }
    const bool capture = !o.Screenshot.empty();
    if (capture && (o.Headless || !HasDisplay())) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!capture && !HasDisplay()) {
        NoDisplayHelp("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return 1;
    }
    // The sounds take as long to synthesise as the window takes to open: do both at once.
    content::Sounds::Prepare();
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is finger 0 already
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // and touches must not come back as mouse clicks
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        NoDisplayHelp(SDL_GetError());
        return 1;
    }
    // Pads are a bonus: without the controller layer the game plays on with the rest.
    if (!capture && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "buzzcut: no game pads: %s\n", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    int w = o.ScreenGiven ? o.ScreenW : 540, h = o.ScreenGiven ? o.ScreenH : 960;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.Fullscreen && !capture) {
        // The desktop's own mode: no mode switch, and the first layout is already the full one.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            w = desktop.w;
            h = desktop.h;
        }
    }
    SDL_Window* window = SDL_CreateWindow("buzzcut", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        // With a driver that has no display to lack, the failure is the size asked for.
        if (capture) std::fprintf(stderr, "buzzcut: cannot make a %dx%d offscreen screen: %s\n", w, h, SDL_GetError());
        else NoDisplayHelp(SDL_GetError());
        SDL_Quit();
        return capture ? 2 : 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "buzzcut: no GL 3.3 core context at %dx%d: %s\n", w, h, SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return capture ? 2 : 1;
    }
    SDL_GL_MakeCurrent(window, context);
    if (capture) {
        // A screenshot is of the size asked for, or of none: a GL that cannot draw that many
        // pixels would otherwise clip or scale the picture without a word.
        GLint viewport[2] = {0, 0}, renderbuffer = 0;
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (dw <= 0 || dh <= 0) SDL_GetWindowSize(window, &dw, &dh);
        const int maxW = std::min<int>(viewport[0], renderbuffer), maxH = std::min<int>(viewport[1], renderbuffer);
        if (w > maxW || h > maxH || dw != w || dh != h) {
            std::fprintf(stderr, "buzzcut: --screen %dx%d cannot be drawn here: the offscreen driver makes %dx%d, at most %dx%d\n", w, h,
                         dw, dh, maxW, maxH);
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 2;
        }
    }
    if (!PrepareDataDirectory()) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    const bool vsync = !capture && SDL_GL_SetSwapInterval(1) == 0;

    int code = 0;
    {
        engine::Application::SetHeadless(false);
        const uint64_t seed = o.Seed.value_or(capture ? 20261222ull : std::random_device{}() ^
                                                  static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        engine::Random::Seed(seed);
        // Handed to the scene below, which frees it with itself while the context is current.
        auto ownedRenderer = std::make_unique<engine::GlRenderer>();
        engine::GlRenderer* renderer = ownedRenderer.get();
        if (!renderer->Ready()) {
            std::fprintf(stderr, "buzzcut: the renderer's shaders did not build on this GL (%s)\n",
                         reinterpret_cast<const char*>(glGetString(GL_VERSION)));
            ownedRenderer.reset();
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 1;
        }
        glm::ivec2 size;
        auto resize = [&] {
            SDL_GL_GetDrawableSize(window, &size.x, &size.y);
            // Offscreen drivers may report nothing; the window size is the framebuffer then.
            if (size.x <= 0 || size.y <= 0) SDL_GetWindowSize(window, &size.x, &size.y);
            renderer->SetFramebufferSize(size);
            engine::Input::SetScreenSize(glm::vec2(size));
        };
        resize();

        std::unique_ptr<Recorder> recorder;
        if (!capture) recorder = std::make_unique<Recorder>(o.RecordFile, seed, size);
        // The log feeds the dump; a long session that writes none would only grow it.
        game::GameLog::SetKeeping(capture || !o.DumpFile.empty());
        std::unique_ptr<engine::Scene> scene;
        // Replaces the scene by a fresh one read from the data directory. The old one must have
        // been told to quit (which saves it) while its own data directory was still the current.
        // A scene frees its renderer with itself, so each new one gets a renderer of its own.
        auto makeScene = [&] {
            if (scene) {
                scene.reset();
                ownedRenderer = std::make_unique<engine::GlRenderer>();
                renderer = ownedRenderer.get();
                resize();
            }
            engine::Input::Reset();
            engine::Preferences::Reload();
            game::GameLog::Clear();  // the dump tells of the scene on show
            scene = std::make_unique<engine::Scene>();
            content::BuildGameScene(*scene);
            content::AddSceneLook(*scene);  // does nothing when the scene already has its look
            scene->AddSystem(std::move(ownedRenderer));
            scene->Load();
        };
        makeScene();
        if (!capture) engine::AudioDevice::Open();

        // The built-in player: asked for on the command line, or the attract mode's demo after a
        // while on the start screen with no input. The demo plays a copy of the data directory
        // in a scene of its own, so nothing it wins or changes reaches the person's save; any
        // touch or key ends it and brings the person's own game back at its start screen.
        std::optional<game::AutoPlayer> autoplay;
        const uint64_t autoSeed = o.Seed.value_or(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        if (o.Autoplay && !capture) autoplay.emplace(AutoplaySettings(o, autoSeed));
        const std::string ownDataDir = engine::Files::DataDirectory();
        std::string demoDir;
        double idle = 0;
        auto startDemo = [&] {
            char tmpl[] = "/tmp/buzzcut-demo-XXXXXX";
            if (!mkdtemp(tmpl)) return;
            demoDir = tmpl;
            scene->Quit();  // saves: the person's progress is on disk before the copy is taken
            std::error_code ec;
            std::filesystem::copy(ownDataDir, demoDir, std::filesystem::copy_options::recursive, ec);
            engine::Files::SetDataDirectory(demoDir);
            makeScene();
            autoplay.emplace(AutoplaySettings(o, autoSeed + 1));
        };
        auto handBack = [&] {
            if (!autoplay) return;
            autoplay->Release();
            autoplay.reset();
            idle = 0;
            if (demoDir.empty()) return;  // --autoplay played the person's own game: it goes on
            scene->Quit();  // the demo saves into its copy, never into the person's directory
            engine::Files::SetDataDirectory(ownDataDir);
            makeScene();
            std::error_code ec;
            std::filesystem::remove_all(demoDir, ec);
            demoDir.clear();
        };

        FrameTimes times;
        const bool stats = o.Stats || std::getenv("BUZZCUT_RENDER_STATS");
        auto timedFrame = [&](float dt) {
            const auto t0 = std::chrono::steady_clock::now();
            scene->Frame(dt);
            if (stats) glFinish();  // the frame's cost includes the rasteriser's work
            const auto t1 = std::chrono::steady_clock::now();
            times.Ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            if (capture && times.Ms.size() == 1) PrintFirstFrame(o, t1);
            times.DrawCalls.push_back(renderer->LastFrame().DrawCalls);
            engine::Input::EndFrame();
        };

        if (capture) {
            // The same frames a headless run makes: fixed step, scripted input.
            const long long frames = o.Frames < 0 ? 60 : std::max(1LL, o.Frames);
            bool quit = false;
            for (long long f = 0; f < frames && !quit; ++f) {
                quit = ApplyScriptedInput(*script, f, *scene);
                if (quit) break;
                timedFrame(static_cast<float>(o.Dt));
                if (engine::Application::QuitRequested()) quit = true;
            }
            const std::vector<uint8_t> px = renderer->ReadPixels();
            if (!engine::GlRenderer::WritePng(o.Screenshot, size.x, size.y, px)) {
                std::fprintf(stderr, "buzzcut: could not write the screenshot to %s\n", o.Screenshot.c_str());
                code = 1;
            }
        } else {
            Driver drive;
            drive.TakeOver = [&] {
                idle = 0;
                if (!autoplay) return false;
                handBack();
                return true;
            };
            drive.BeforeFrame = [&](float dt, bool fingerDown) {
                if (autoplay) {
                    autoplay->Step(*scene, dt);
                    return;
                }
                // A recorded session replays only what a person did: no demo starts in one.
                if (o.AttractAfter <= 0 || !o.RecordFile.empty()) return;
                idle = fingerDown || engine::Input::TouchCount() > 0 ? 0 : idle + dt;
                if (idle < o.AttractAfter) return;
                idle = 0;
                if (game::Sight::Look(*scene).Shown == game::Sight::Screen::Start) startDemo();
            };
            code = LiveLoop(o, *script, window, scene, resize, size, timedFrame, vsync, *recorder, drive);
        }
        scene->Quit();
        engine::Analytics::Shutdown();  // everything reported is on disk before the process ends
        if (stats) times.Print(*renderer, size);
        if (!o.DumpFile.empty()) {
            std::string text = game::StateDump::Build().dump(2) + "\n";
            if (!engine::Files::WriteAtomic(o.DumpFile, text)) {
                std::fprintf(stderr, "buzzcut: could not write the dump to %s\n", o.DumpFile.c_str());
                code = 1;
            }
        }
        engine::AudioDevice::Close();
        scene.reset();
        if (!demoDir.empty()) {
            engine::Files::SetDataDirectory(ownDataDir);
            std::error_code ec;
            std::filesystem::remove_all(demoDir, ec);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

}  // namespace app
