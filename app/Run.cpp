#include "app/Run.h"

#include <cstdio>

#include "content/GameScene.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "game/core/StateDump.h"

namespace app {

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
    if (addSystems) addSystems(*scene);
    scene->Load();
    return scene;
}

std::unique_ptr<engine::Scene> LoadGameScene(const std::function<void(engine::Scene&)>& addSystems) {
    return LoadBuiltScene(BuildGameScene(), addSystems);
}

bool ScriptedSteps::Begin(engine::Scene& scene) {
    if (m_Over || (m_Frames >= 0 && m_Frame >= m_Frames)) return false;
    for (const auto& e : m_Script.EventsAt(m_Frame))
        if (engine::InputScript::Apply(e, scene)) {
            m_Over = true;  // a quit line: this frame does not run
            return false;
        }
    return true;
}

void ScriptedSteps::End() {
    engine::Input::EndFrame();
    ++m_Frame;
    if (engine::Application::QuitRequested()) m_Over = true;
}

void EndRun(engine::Scene& scene) {
    scene.Quit();
    engine::Analytics::Shutdown();
}

bool WriteDump(const std::string& file) {
    if (file.empty()) return true;
    const std::string text = game::StateDump::Build().dump(2) + "\n";
    if (engine::Files::WriteAtomic(file, text)) return true;
    std::fprintf(stderr, "buzzcut: could not write the dump to %s\n", file.c_str());
    return false;
}

}  // namespace app
