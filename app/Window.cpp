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
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "app/GlWindow.h"
#include "app/LiveLoop.h"
#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Run.h"
#include "content/ShopContent.h"
#include "content/sounds/Sounds.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/render/gl/GlRenderer.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/Sight.h"
#include "game/core/GameLog.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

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

// The window's run: the scene on show and the renderer each scene gets, the built-in player
// and the attract mode's demo, the frame times. The built-in player is asked for on the command
// line, or is the demo that starts after a while on the start screen with no input. The demo
// plays a copy of the data directory in a scene of its own, so nothing it wins or changes
// reaches the person's save; any touch or key ends it and brings the person's own game back at
// its start screen.
class WindowSession final : public LiveHost {
public:
    WindowSession(const Options& o, GlWindow& window, bool capture, uint64_t seed)
        : m_O(o), m_Window(window), m_Capture(capture), m_Stats(o.Stats || std::getenv("BUZZCUT_RENDER_STATS")),
          m_Seed(seed), m_OwnDataDir(engine::Files::DataDirectory()) {}

    ~WindowSession() override {
        // The icon worker reads meshes that live until the program's end: it is done before we are.
        if (m_IconsAhead.valid()) m_IconsAhead.wait();
        engine::AudioDevice::Close();
        m_Scene.reset();  // frees its renderer while the context is still current
        if (m_DemoDir.empty()) return;
        engine::Files::SetDataDirectory(m_OwnDataDir);
        std::error_code ec;
        std::filesystem::remove_all(m_DemoDir, ec);
    }

    // The run's seed: a screenshot repeats, a window session plays a new game each time.
    static uint64_t ChooseSeed(const Options& o, bool capture) {
        return o.Seed.value_or(capture ? kScriptedSeed : std::random_device{}() ^ Now());
    }

    // What a run sets before its first scene is built (which may happen before the session
    // exists, on a worker thread): the seed and the log the dump is made from.
    static void Prime(const Options& o, bool capture, uint64_t seed) {
        engine::Application::SetHeadless(false);
        engine::Random::Seed(seed);
        // The log feeds the dump; a long session that writes none would only grow it.
        game::GameLog::SetKeeping(capture || !o.DumpFile.empty());
        BeforeBuild();
    }

    // False (after saying why) when the renderer cannot draw on this GL. `built` is the first
    // scene, built since Prime on a worker thread.
    bool Start(std::future<std::unique_ptr<engine::Scene>>& built) {
        if (!NewRenderer()->Ready()) {
            std::fprintf(stderr, "buzzcut: the renderer's shaders did not build on this GL (%s)\n",
                         reinterpret_cast<const char*>(glGetString(GL_VERSION)));
            return false;
        }
        // The screen size is handed to the input only now: the build may still be reading it.
        std::unique_ptr<engine::Scene> scene = built.get();
        FollowWindowSize();
        if (!m_Capture) m_Recorder = std::make_unique<Recorder>(m_Seed, m_Size);
        m_Scene = LoadBuiltScene(std::move(scene), GiveRenderer());
        if (m_Recorder) OnSaveReplay(*m_Scene, [this] { SaveReplay(); });
        // The shop's icons are drawn on a worker from now on: the start screen shows one in its
        // first frame, which would otherwise stop to draw it.
        m_IconsAhead = content::DrawShopIconsAhead();
        if (m_Capture) {
            // A screenshot plays the frames a headless run plays, the built-in player's touches too.
            if (m_O.Autoplay) m_Autoplay.emplace(AutoplaySettings(m_O, m_Seed));
            return true;
        }
        engine::AudioDevice::Open();
        if (m_O.Autoplay) m_Autoplay.emplace(AutoplaySettings(m_O, AutoSeed()));
        return true;
    }

    // The same frames a headless run makes (fixed step, scripted input); the last is written.
    int Capture(const engine::InputScript& script) {
        ScriptedSteps steps(script, m_O.Frames < 0 ? 60 : std::max(1LL, m_O.Frames));
        while (steps.Begin(*m_Scene)) {
            if (m_Autoplay) m_Autoplay->Step(*m_Scene, static_cast<float>(m_O.Dt));
            Frame(static_cast<float>(m_O.Dt));
            if (m_Times.Ms.size() == 1) PrintFirstFrame(m_O, Clock::now());
            steps.End();
        }
        const std::vector<uint8_t> px = m_Renderer->ReadPixels();
        if (engine::GlRenderer::WritePng(m_O.Screenshot, m_Size.x, m_Size.y, px)) return 0;
        std::fprintf(stderr, "buzzcut: could not write the screenshot to %s\n", m_O.Screenshot.c_str());
        return 1;
    }

    int Live(const engine::InputScript& script, bool vsync) { return RunLive(m_O, script, m_Window.Handle(), *this, vsync, *m_Recorder); }

    // The run's end: saved, reported, figures printed and the dump written; the exit code.
    int Finish(int code) {
        EndRun(*m_Scene);
        if (m_Stats) m_Times.Print(*m_Renderer, m_Size);
        return WriteDump(m_O.DumpFile) ? code : 1;
    }

    // LiveHost
    engine::Scene& CurrentScene() override { return *m_Scene; }
    glm::ivec2 ScreenSize() const override { return m_Size; }
    glm::ivec2 FollowWindowSize() override {
        m_Size = m_Window.DrawableSize();
        m_Renderer->SetFramebufferSize(m_Size);
        engine::Input::SetScreenSize(glm::vec2(m_Size));
        return m_Size;
    }
    void TimedFrame(float dt) override {
        Frame(dt);
        engine::Input::EndFrame();
    }
    bool TakeOver(std::vector<engine::ScriptEvent>& touches) override {
        m_Idle = 0;
        if (!m_Autoplay) return false;
        const bool demo = !m_DemoDir.empty();
        WatchAutoplay([&] { HandBack(); }, touches);
        // The touch or key that ends the demo then acts on the start screen it brings back, as
        // it would have there; one that takes over from --autoplay only takes the game back.
        return !demo;
    }
    void BeforeFrame(float dt, bool fingerDown, std::vector<engine::ScriptEvent>& touches) override {
        if (m_Autoplay) {
            WatchAutoplay([&] { m_Autoplay->Step(*m_Scene, dt); }, touches);
            return;
        }
        // A recorded session replays only what a person did: no demo starts in one.
        if (m_O.AttractAfter <= 0 || !m_O.RecordFile.empty()) return;
        m_Idle = fingerDown || engine::Input::TouchCount() > 0 ? 0 : m_Idle + dt;
        if (m_Idle < m_O.AttractAfter) return;
        m_Idle = 0;
        if (game::Sight::Look(*m_Scene).Shown == game::Sight::Screen::Start) StartDemo();
    }

private:
    static uint64_t Now() { return static_cast<uint64_t>(Clock::now().time_since_epoch().count()); }

    static std::optional<engine::TouchPoint> TouchOf(int finger) {
        for (int i = 0; i < engine::Input::TouchCount(); ++i)
            if (engine::Input::GetTouch(i).FingerId == finger) return engine::Input::GetTouch(i);
        return std::nullopt;
    }

    // The built-in player touches the input layer directly. What `act` did to its finger is
    // added to `out` as the script events that do the same (down, move, up at its finger id),
    // so a recording of an autoplayed session replays with no built-in player at all.
    template <class Act> void WatchAutoplay(Act&& act, std::vector<engine::ScriptEvent>& out) const {
        using K = engine::ScriptEvent::Kind;
        const int finger = AutoplaySettings(m_O, 0).FingerId;
        const auto before = TouchOf(finger);
        act();
        const auto after = TouchOf(finger);
        auto add = [&](K kind, glm::vec2 at) {
            engine::ScriptEvent e;
            e.Type = kind;
            e.Position = at;
            e.Finger = finger;
            out.push_back(e);
        };
        if (!after) return;  // gone already: a lift lands only after the frame, so no change
        using P = engine::TouchPhase;
        if (!before) add(K::Down, after->Position);
        // A move to where the finger is still marks it as moved: the game may read the phase.
        else if (after->Position != before->Position || (after->Phase == P::Moved && before->Phase != P::Moved)) add(K::Move, after->Position);
        if (after->Phase == P::Ended && (!before || before->Phase != P::Ended)) add(K::Up, glm::vec2(0));
    }
    uint64_t AutoSeed() const { return m_O.Seed.value_or(m_AutoSeedFallback); }

    // What hands the renderer made for the next scene to it, before its load.
    std::function<void(engine::Scene&)> GiveRenderer() {
        return [this](engine::Scene& s) { s.AddSystem(std::move(m_OwnedRenderer)); };
    }

    // A scene frees its renderer with itself, so each new scene gets a renderer of its own.
    engine::GlRenderer* NewRenderer() {
        m_OwnedRenderer = std::make_unique<engine::GlRenderer>();
        m_Renderer = m_OwnedRenderer.get();
        return m_Renderer;
    }

    // The frame, timed (with the rasteriser's work when figures are asked for).
    void Frame(float dt) {
        const auto t0 = Clock::now();
        m_Scene->Frame(dt);
        if (m_Stats) glFinish();
        m_Times.Ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        m_Times.DrawCalls.push_back(m_Renderer->LastFrame().DrawCalls);
    }

    // Replaces the scene by a fresh one read from the data directory. The old one must have
    // been told to quit (which saves it) while its own data directory was still the current.
    void MakeScene() {
        if (m_Scene) {
            m_Scene.reset();
            NewRenderer();
            FollowWindowSize();
        }
        BeforeBuild();
        m_Scene = LoadGameScene(GiveRenderer());
        if (m_Recorder) OnSaveReplay(*m_Scene, [this] { SaveReplay(); });
    }

    // The settings' "Save replay": the game played so far (up to the frame that ran the press)
    // goes into the data directory's replays folder, and the line printed says where. The
    // window has no download folder of its own to put it in, and the data directory is the one
    // place the game already writes to.
    void SaveReplay() const {
        if (!m_Recorder->Usable()) {
            std::fprintf(stderr, "buzzcut: there is no replay to save (the game's files did not fit in a recording)\n");
            return;
        }
        const std::string folder = m_OwnDataDir + "/replays";
        const std::string path = folder + "/" + Recorder::FileName(std::time(nullptr));
        std::string why;
        if (!engine::Files::EnsureWritableDirectory(folder, &why) || !engine::Files::ReplaceableFile(path, &why) ||
            !engine::Files::WriteAtomic(path, m_Recorder->Text(m_Recorder->Frames()), &why)) {
            std::fprintf(stderr, "buzzcut: could not save the replay to %s: %s\n", path.c_str(), why.c_str());
            return;
        }
        std::printf("buzzcut: replay saved to %s (play it with --replay %s)\n", path.c_str(), path.c_str());
        std::fflush(stdout);
    }

    // A new scene starts from no touches, the settings on disk and an empty log.
    static void BeforeBuild() {
        engine::Input::Reset();
        engine::Preferences::Reload();
        game::GameLog::Clear();  // the dump tells of the scene on show
    }

    void StartDemo() {
        char tmpl[] = "/tmp/buzzcut-demo-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        m_DemoDir = tmpl;
        // The demo is not the person's game: a replay saved later keeps the game up to here.
        if (m_Recorder) m_Recorder->Stop();
        m_Scene->Quit();  // saves: the person's progress is on disk before the copy is taken
        std::error_code ec;
        std::filesystem::copy(m_OwnDataDir, m_DemoDir, std::filesystem::copy_options::recursive, ec);
        engine::Files::SetDataDirectory(m_DemoDir);
        MakeScene();
        m_Autoplay.emplace(AutoplaySettings(m_O, AutoSeed() + 1));
    }

    // Only with the autoplay playing (TakeOver checks).
    void HandBack() {
        m_Autoplay->Release();
        m_Autoplay.reset();
        if (m_DemoDir.empty()) return;  // --autoplay played the person's own game: it goes on
        m_Scene->Quit();  // the demo saves into its copy, never into the person's directory
        engine::Files::SetDataDirectory(m_OwnDataDir);
        MakeScene();
        std::error_code ec;
        std::filesystem::remove_all(m_DemoDir, ec);
        m_DemoDir.clear();
    }

    const Options& m_O;
    GlWindow& m_Window;
    const bool m_Capture, m_Stats;
    const uint64_t m_Seed;
    const std::string m_OwnDataDir;
    const uint64_t m_AutoSeedFallback = Now();
    std::unique_ptr<engine::GlRenderer> m_OwnedRenderer;  // until the next scene takes it
    engine::GlRenderer* m_Renderer = nullptr;             // the scene's, freed with it
    std::unique_ptr<engine::Scene> m_Scene;
    std::unique_ptr<Recorder> m_Recorder;
    std::optional<game::AutoPlayer> m_Autoplay;
    content::IconsDrawing m_IconsAhead;
    std::string m_DemoDir;
    double m_Idle = 0;
    glm::ivec2 m_Size{0};
    FrameTimes m_Times;
};

}  // namespace

int RunWindowed(const Options& o, const std::string& scriptText) {
    // The window's size is known only once it is open: without --screen, positions are held to
    // the largest screen there is.
    auto script = ReadScript(scriptText, o.InputFile, o.ScreenGiven ? std::optional(glm::ivec2(o.ScreenW, o.ScreenH)) : std::nullopt);
    if (!script) return 2;
    const bool capture = !o.Screenshot.empty();
    if (!GlWindow::CanShow(o, capture)) return 1;
    // The first SDL call loads SDL (native builds); made before the workers below start, since
    // a library loaded while other threads run costs more: each page the loader writes must be
    // dropped from their processors' tables too.
    SDL_WasInit(0);
    // SDL's video layer starts before the workers too: it may fork (see GlWindow::Start).
    int code = 0;
    auto window = GlWindow::Start(code);
    if (!window) return code;
    // Opening the window and the GL context and building the renderer's shaders keep this
    // thread for longer than the sounds take to synthesise and the scene takes to build: those
    // two and the UI font are made on workers meanwhile, and only the scene's load and the
    // font's upload wait for the context. The scene's future is waited for on every return, so
    // no scene is left half-built on a worker.
    content::Sounds::Prepare();
    engine::GlRenderer::PrepareAhead();
    struct FontAheadDone {
        ~FontAheadDone() { engine::GlRenderer::ForgetAhead(); }
    } fontAheadDone;  // a run that ends before its renderer is made waits for the font's worker
    const uint64_t seed = WindowSession::ChooseSeed(o, capture);
    WindowSession::Prime(o, capture, seed);
    std::future<std::unique_ptr<engine::Scene>> built = std::async(std::launch::async, &BuildGameScene);
    if (!window->Open(o, capture, code)) return code;
    if (!PrepareDataDirectory()) return 2;
    const bool vsync = !capture && SDL_GL_SetSwapInterval(1) == 0;
    WindowSession session(o, *window, capture, seed);
    if (!session.Start(built)) return 1;
    return session.Finish(capture ? session.Capture(*script) : session.Live(*script, vsync));
}

}  // namespace app
