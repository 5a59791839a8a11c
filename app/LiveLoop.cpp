#include "app/LiveLoop.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Run.h"
#include "app/SdlInput.h"
#include "app/SdlKeys.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/input/sdl/GamePads.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Haptics.h"

namespace app {

namespace {

using K = engine::ScriptEvent::Kind;
using Clock = std::chrono::steady_clock;

class LiveLoop {
public:
    LiveLoop(const Options& o, const engine::InputScript& script, SDL_Window* window, LiveHost& host, bool vsync, Recorder& rec)
        : m_O(o), m_Script(script), m_Window(window), m_Host(host), m_Vsync(vsync), m_Rec(rec) {
        m_Size = m_RecordedSize = host.ScreenSize();
        engine::Haptics::SetBackend(&m_Pads);
    }
    ~LiveLoop() { engine::Haptics::SetBackend(nullptr); }

    int Run() {
        while (m_Running) {
            Poll();
            Collect();
            if (!ApplyPending()) break;
            if (Away()) {
                WaitAway();
                continue;
            }
            Step();
        }
        return Finish();
    }

private:
    bool Away() const { return m_Minimized || m_Hidden; }

    // SDL's events since the last frame, as pending events of the next one.
    void Poll() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            const bool personActs = e.type == SDL_KEYDOWN || e.type == SDL_FINGERDOWN ||
                                    (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID);
            if (personActs && m_Host.TakeOver(m_Pending)) continue;  // this touch or key only takes the game back
            if (m_Pads.Handle(e, m_Pending)) continue;
            if (e.type == SDL_QUIT) m_Running = false;
            else if (e.type == SDL_WINDOWEVENT) OnWindowEvent(e.window);
            else m_Input.Translate(e, m_Window, m_Size, m_Pending);
        }
    }

    // Paused while the window is away (minimised, hidden) or has lost the focus, as a phone app
    // is in the background; each reason is tracked on its own, so coming back from one while
    // another still holds keeps the pause.
    void OnWindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: m_SizeChanged = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: m_Unfocused = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: m_Unfocused = false; break;
            case SDL_WINDOWEVENT_MINIMIZED: m_Minimized = true; break;
            case SDL_WINDOWEVENT_HIDDEN: m_Hidden = true; break;
            case SDL_WINDOWEVENT_SHOWN: m_Hidden = false; m_SizeChanged = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: m_Minimized = false; m_SizeChanged = true; break;
            default: break;
        }
    }

    // The pause, a new size and the script's events join what the person did.
    void Collect() {
        const bool paused = Away() || m_Unfocused;
        if (paused != m_Paused) {
            m_Paused = paused;
            m_Pending.push_back(Event(paused ? K::Pause : K::Resume));
        }
        if (m_SizeChanged) {
            m_SizeChanged = false;
            m_Size = m_Host.FollowWindowSize();
            if (m_Size != m_RecordedSize) {
                m_RecordedSize = m_Size;
                m_Pending.push_back(Event(K::Screen, glm::vec2(m_Size)));
            }
        }
        // A script's screen lines are for headless runs: the window's size is the window's.
        if (!Away())
            for (const auto& se : m_Script.EventsAt(m_Frame))
                if (se.Type != K::Screen) m_Pending.push_back(se);
    }

    // Everything that happened since the last frame belongs to the next one; false on quit. (The
    // built-in player's lift at a take-over is applied again here: a lift twice is one lift.)
    bool ApplyPending() {
        for (auto& pe : m_Pending) {
            pe.Frame = m_Frame;
            m_Rec.Add(pe);
            if (pe.Type == K::Pause || pe.Type == K::Resume) engine::AudioDevice::SetPaused(pe.Type == K::Pause);
            if (pe.Type == K::Screen) continue;  // the window size is set already
            if (ApplyEvent(pe, m_Host.CurrentScene())) m_Running = false;
        }
        m_Pending.clear();
        return m_Running;
    }

    void WaitAway() {
        SDL_WaitEventTimeout(nullptr, 100);
        const auto now = Clock::now();
        m_AwaySeconds += std::chrono::duration<double>(now - m_Last).count();
        m_Last = now;  // the time away is not game time
    }

    void Step() {
        const auto frameStart = Clock::now();
        // The first frame follows the loop's start within microseconds: held to the shortest
        // step --dt allows, so a recording's steps are all ones a replay accepts.
        const float dt = std::clamp(std::chrono::duration<float>(frameStart - m_Last).count(), engine::InputScript::kMinDt,
                                    engine::Scene::MaxDeltaTime);
        m_Last = frameStart;
        std::vector<engine::ScriptEvent> touches;
        m_Host.BeforeFrame(dt, m_Input.MouseDown(), touches);
        for (auto& t : touches) {
            t.Frame = m_Frame;
            m_Rec.Add(t);
        }
        m_Rec.Step(m_Frame, dt);
        m_Host.TimedFrame(dt);
        SDL_GL_SwapWindow(m_Window);
        if (m_Frame == 0 && m_O.Stats) {
            glFinish();
            PrintFirstFrame(m_O, Clock::now());
        }
        ++m_Frame;
        if (engine::Application::QuitRequested()) m_Running = false;
        if (m_O.Frames >= 0 && m_Frame >= m_O.Frames) m_Running = false;
        Pace(frameStart);
    }

    // Vsync paces a 60 Hz screen; a faster screen (or none) is held to the target.
    void Pace(Clock::time_point frameStart) const {
        const int fps = engine::Application::TargetFrameRate();
        if (fps <= 0) return;
        const auto due = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        if (Clock::now() < due - std::chrono::milliseconds(m_Vsync ? 2 : 0)) std::this_thread::sleep_until(due - std::chrono::microseconds(500));
    }

    int Finish() {
        if (m_O.Stats) {
            const double seconds = std::chrono::duration<double>(Clock::now() - m_LoopStart).count() - m_AwaySeconds;
            std::printf("window: %dx%d frames=%lld seconds=%.2f fps=%.1f\n", m_Size.x, m_Size.y, m_Frame, seconds,
                        seconds > 0 ? static_cast<double>(m_Frame) / seconds : 0.0);
            std::fflush(stdout);
        }
        if (!m_O.RecordFile.empty() && !engine::Files::WriteAtomic(m_O.RecordFile, m_Rec.Text(m_Frame))) {
            std::fprintf(stderr, "buzzcut: could not write the recording to %s\n", m_O.RecordFile.c_str());
            return 1;
        }
        return 0;
    }

    const Options& m_O;
    const engine::InputScript& m_Script;
    SDL_Window* m_Window;
    LiveHost& m_Host;
    const bool m_Vsync;
    Recorder& m_Rec;
    engine::GamePads m_Pads;
    SdlInput m_Input;
    std::vector<engine::ScriptEvent> m_Pending;
    glm::ivec2 m_Size{0}, m_RecordedSize{0};
    bool m_Running = true, m_Paused = false, m_Minimized = false, m_Hidden = false, m_Unfocused = false, m_SizeChanged = false;
    Clock::time_point m_Last = Clock::now();
    const Clock::time_point m_LoopStart = m_Last;
    double m_AwaySeconds = 0;  // minimised or hidden: not counted against the frame rate
    long long m_Frame = 0;
};

}  // namespace

int RunLive(const Options& o, const engine::InputScript& script, SDL_Window* window, LiveHost& host, bool vsync, Recorder& rec) {
    return LiveLoop(o, script, window, host, vsync, rec).Run();
}

}  // namespace app
