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
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/Options.h"
#include "content/GameScene.h"
#include "content/SceneLook.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/render/gl/GlRenderer.h"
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
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is finger 0 already
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // and touches must not come back as mouse clicks
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        NoDisplayHelp(SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    const int w = o.ScreenGiven ? o.ScreenW : 540, h = o.ScreenGiven ? o.ScreenH : 960;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.Fullscreen && !capture) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("buzzcut", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        NoDisplayHelp(SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "buzzcut: no GL 3.3 core context: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    const bool vsync = !capture && SDL_GL_SetSwapInterval(1) == 0;

    int code = 0;
    {
        engine::Application::SetHeadless(false);
        engine::Random::Seed(o.Seed.value_or(capture ? 20261222ull : std::random_device{}() ^
                                                   static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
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

        auto scene = std::make_unique<engine::Scene>();
        content::BuildGameScene(*scene);
        content::AddSceneLook(*scene);  // does nothing when the scene already has its look
        scene->AddSystem(std::move(ownedRenderer));
        scene->Load();
        if (!capture) engine::AudioDevice::Open();

        FrameTimes times;
        const bool stats = o.Stats || std::getenv("BUZZCUT_RENDER_STATS");
        auto timedFrame = [&](float dt) {
            const auto t0 = std::chrono::steady_clock::now();
            scene->Frame(dt);
            if (stats) glFinish();  // the frame's cost includes the rasteriser's work
            const auto t1 = std::chrono::steady_clock::now();
            times.Ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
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
            FingerIds fingers;
            bool running = true, paused = false, minimized = false, mouseDown = false;
            auto setPaused = [&](bool p) {
                if (p == paused) return;
                paused = p;
                engine::AudioDevice::SetPaused(p);
                scene->Pause(p);
            };
            auto toScreen = [&](float wx, float wy) {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window, &ww, &wh);
                const float sx = static_cast<float>(size.x) / static_cast<float>(std::max(ww, 1));
                const float sy = static_cast<float>(size.y) / static_cast<float>(std::max(wh, 1));
                return glm::vec2(wx * sx, static_cast<float>(size.y) - wy * sy);
            };
            auto last = std::chrono::steady_clock::now();
            long long frame = 0;
            while (running) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    switch (e.type) {
                        case SDL_QUIT: running = false; break;
                        case SDL_WINDOWEVENT:
                            switch (e.window.event) {
                                case SDL_WINDOWEVENT_SIZE_CHANGED: resize(); break;
                                case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(true); break;
                                case SDL_WINDOWEVENT_FOCUS_GAINED: setPaused(false); break;
                                case SDL_WINDOWEVENT_MINIMIZED: minimized = true; setPaused(true); break;
                                case SDL_WINDOWEVENT_RESTORED:
                                case SDL_WINDOWEVENT_MAXIMIZED:
                                    minimized = false;
                                    resize();
                                    break;
                                default: break;
                            }
                            break;
                        case SDL_KEYDOWN:
                            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                                engine::Input::PressBack();
                            break;
                        case SDL_MOUSEBUTTONDOWN:
                            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                                mouseDown = true;
                                engine::Input::FingerDown(0, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                            }
                            break;
                        case SDL_MOUSEMOTION:
                            if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                                engine::Input::FingerMove(0, toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                            break;
                        case SDL_MOUSEBUTTONUP:
                            if (mouseDown && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                                mouseDown = false;
                                engine::Input::FingerUp(0);
                            }
                            break;
                        case SDL_FINGERDOWN:
                        case SDL_FINGERMOTION:
                        case SDL_FINGERUP: {
                            // Finger positions are 0..1 over the window, y down.
                            const glm::vec2 p(e.tfinger.x * static_cast<float>(size.x), (1.0f - e.tfinger.y) * static_cast<float>(size.y));
                            const int id = fingers.Get(e.tfinger.touchId, e.tfinger.fingerId);
                            if (e.type == SDL_FINGERDOWN) engine::Input::FingerDown(id, p);
                            else if (e.type == SDL_FINGERMOTION) engine::Input::FingerMove(id, p);
                            else {
                                engine::Input::FingerUp(id);
                                fingers.Drop(e.tfinger.touchId, e.tfinger.fingerId);
                            }
                            break;
                        }
                        default: break;
                    }
                }
                if (!running) break;
                if (minimized) {
                    SDL_WaitEventTimeout(nullptr, 100);
                    last = std::chrono::steady_clock::now();  // the time away is not game time
                    continue;
                }
                const auto frameStart = std::chrono::steady_clock::now();
                float dt = std::chrono::duration<float>(frameStart - last).count();
                last = frameStart;
                dt = std::min(dt, engine::Scene::MaxDeltaTime);
                timedFrame(dt);
                SDL_GL_SwapWindow(window);
                if (engine::Application::QuitRequested()) running = false;
                if (o.Frames >= 0 && ++frame >= o.Frames) running = false;
                // Vsync paces a 60 Hz screen; a faster screen (or none) is held to the target.
                const int fps = engine::Application::TargetFrameRate();
                if (fps > 0) {
                    const auto due = frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(1.0 / fps));
                    const auto now = std::chrono::steady_clock::now();
                    if (now < due - std::chrono::milliseconds(vsync ? 2 : 0)) std::this_thread::sleep_until(due - std::chrono::microseconds(500));
                }
            }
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
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

}  // namespace app
