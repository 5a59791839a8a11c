// The headless front end: a fixed time step, scripted input, and a JSON dump at the end. It runs
// the same scene and game code as the window.
#include <cstdio>
#include <memory>

#include "app/Options.h"
#include "content/GameScene.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "game/core/StateDump.h"

namespace app {

bool ApplyScriptedInput(const engine::InputScript& script, long long f, engine::Scene& scene) {
    for (const auto& e : script.EventsAt(f)) {
        using K = engine::ScriptEvent::Kind;
        switch (e.Type) {
            case K::Down: engine::Input::FingerDown(0, e.Position); break;
            case K::Move: engine::Input::FingerMove(0, e.Position); break;
            case K::Up: engine::Input::FingerUp(0); break;
            case K::Back: engine::Input::PressBack(); break;
            case K::Pause: scene.Pause(true); break;
            case K::Resume: scene.Pause(false); break;
            case K::Quit: return true;
        }
    }
    return false;
}

int RunHeadless(const Options& o, const std::string& scriptText) {
    std::string error;
    auto script = engine::InputScript::Parse(scriptText, error);
    if (!script) {
        std::fprintf(stderr, "buzzcut: %s: %s\n", o.InputFile.c_str(), error.c_str());
        return 2;
    }
    engine::Application::SetHeadless(true);
    engine::Random::Seed(o.Seed.value_or(20261222));
    engine::Input::SetScreenSize({static_cast<float>(o.ScreenW), static_cast<float>(o.ScreenH)});

    auto scene = std::make_unique<engine::Scene>();
    content::BuildGameScene(*scene);
    scene->Load();

    bool quit = false;
    for (long long f = 0; (o.Frames < 0 || f < o.Frames) && !quit; ++f) {
        quit = ApplyScriptedInput(*script, f, *scene);
        if (quit) break;
        scene->Frame(static_cast<float>(o.Dt));
        engine::Input::EndFrame();
        if (engine::Application::QuitRequested()) quit = true;
    }
    scene->Quit();
    engine::Analytics::Shutdown();  // everything reported is on disk before the process ends

    int code = 0;
    if (!o.DumpFile.empty()) {
        std::string text = game::StateDump::Build().dump(2) + "\n";
        if (!engine::Files::WriteAtomic(o.DumpFile, text)) {
            std::fprintf(stderr, "buzzcut: could not write the dump to %s\n", o.DumpFile.c_str());
            code = 1;
        }
    }
    scene.reset();
    return code;
}

}  // namespace app
