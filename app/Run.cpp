/*
 * Carries a run from start to end: claims the data directory, parses the script, builds and loads
 * the scene, steps its frames, then quits and dumps state. A failed claim, parse or write is
 * reported on stderr and returned as false or an empty optional, so the caller decides whether to
 * go on. In a scripted run, Begin and End bracket each frame and share one frame counter.
 */
#include "app/Run.h"

#include <chrono>
#include <cstdio>

#include "app/Options.h"
#include "content/GameScene.h"
#include "content/Layout.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataLock.h"
#include "engine/platform/Files.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/SafeArea.h"

namespace app {

bool PrepareDataDirectory() {
    std::string why;
    // The directory must exist and be writable before the lock is tried in it; either step fills
    // `why` on failure.
    if (!engine::Files::EnsureWritableDirectory(engine::Files::DataDirectory(), &why)) {
        std::fprintf(stderr, "buzzcut: data directory %s cannot be used: %s\n", engine::Files::DataDirectory().c_str(), why.c_str());
        return false;
    }
    // One game per data directory, held until the process ends: a second copy would play on the
    // same save, and the last to write it would silently undo the other's progress.
    if (engine::DataLock::TakeForRun(engine::Files::DataDirectory(), &why)) return true;
    std::fprintf(stderr, "buzzcut: data directory %s %s\n", engine::Files::DataDirectory().c_str(), why.c_str());
    return false;
}


void PrintFirstFrame(const Options& o, std::chrono::steady_clock::time_point done) {
    if (!o.Stats) return;
    // The subtraction needs `done` and `o.Started` from the same steady clock; 1.5 s apart prints
    // 1500.00.
    std::printf("start: first_frame_monotonic_ns=%lld first_frame_ms_since_main=%.2f\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(done.time_since_epoch()).count()),
                std::chrono::duration<double, std::milli>(done - o.Started).count());
    std::fflush(stdout);
}

game::AutoPlaySettings AutoplaySettings(const Options& o, uint64_t seed) {
    game::AutoPlaySettings s;
    s.Skill = o.AutoplaySkill;
    s.Seed = seed;
    s.ArenaRadius = content::Arena::Radius;
    return s;
}

std::optional<engine::InputScript> ReadScript(const std::string& text, const std::string& source,
                                              std::optional<glm::ivec2> screen) {
    std::string error;
    auto script = engine::InputScript::Parse(text, error, screen);
    if (!script) std::fprintf(stderr, "buzzcut: %s: %s\n", source.c_str(), error.c_str());
    return script;
}

std::unique_ptr<engine::Scene> BuildGameScene() {
    auto scene = std::make_unique<engine::Scene>();
    content::BuildGameScene(*scene);
    return scene;
}

std::unique_ptr<engine::Scene> LoadBuiltScene(std::unique_ptr<engine::Scene> scene,
                                              const std::function<void(engine::Scene&)>& addSystems) {
    // Calling an empty std::function throws, hence the test. Systems go in before Load so that
    // they are present while it runs.
    if (addSystems) addSystems(*scene);
    scene->Load();
    return scene;
}

std::unique_ptr<engine::Scene> LoadGameScene(const std::function<void(engine::Scene&)>& addSystems) {
    return LoadBuiltScene(BuildGameScene(), addSystems);
}

bool ApplyEvent(const engine::ScriptEvent& e, engine::Scene& scene) {
    // Insets are set here, yet the event still goes on to Apply, whose result is the quit answer
    // for every kind.
    if (e.Type == engine::ScriptEvent::Kind::SafeArea) engine::SafeArea::SetInsets(e.Insets);
    return engine::InputScript::Apply(e, scene);
}

bool ScriptedSteps::Begin(engine::Scene& scene) {
    // With m_Frames = 3, frames 0, 1 and 2 run and Begin refuses at 3; a negative count sets no
    // limit.
    if (m_Over || (m_Frames >= 0 && m_Frame >= m_Frames)) return false;
    // Begin doesn't advance m_Frame, so a second call without End would apply the same events
    // again. Events listed after a quit are skipped.
    for (const auto& e : m_Script.EventsAt(m_Frame))
        if (ApplyEvent(e, scene)) {
            m_Over = true;  // a quit line: this frame does not run
            return false;
        }
    return true;
}

void ScriptedSteps::End() {
    engine::Input::EndFrame();
    ++m_Frame;
    // A quit requested during a frame still counts that frame; the next Begin returns false.
    if (engine::Application::QuitRequested()) m_Over = true;
}

void OnSaveReplay(engine::Scene& scene, std::function<void()> save) {
    game::Settings* settings = scene.FindObjectOfType<game::Settings>();
    // Without a settings object or its button, `save` is dropped silently. Each call adds another
    // listener, so call once per scene.
    if (settings && settings->m_SaveReplayButton) settings->m_SaveReplayButton->OnClick().AddListener(std::move(save));
}

void EndRun(engine::Scene& scene) {
    // Quit comes first so that events reported while quitting still precede the analytics
    // shutdown.
    scene.Quit();
    engine::Analytics::Shutdown();
}

bool WriteDump(const std::string& file) {
    // No file asked for counts as success.
    if (file.empty()) return true;
    const std::string text = game::StateDump::Build().dump(2) + "\n";
    if (engine::Files::WriteAtomic(file, text)) return true;
    std::fprintf(stderr, "buzzcut: could not write the dump to %s\n", file.c_str());
    return false;
}

}  // namespace app
