#pragma once
// What every front end does the same way around the frames: the scripted run's seed, reading
// the script, building the game's scene, stepping a scripted run one fixed step at a time, and
// writing the state dump when the run is over. The headless run, the window's screenshot run
// and the browser's scripted page all go through these, so the same script gives them the same
// frames.
#include <glm/glm.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine { class InputScript; class Scene; struct ScriptEvent; }
namespace game { struct AutoPlaySettings; }

namespace app {

struct Options;

// Creates the data directory just before the scene is made, once every argument has been found
// good, and takes its lock (one game per data directory); false (after saying why) when it
// cannot be made or another copy holds it.
bool PrepareDataDirectory();

// The built-in player's settings for this run: its own generator is seeded from the run's seed.
game::AutoPlaySettings AutoplaySettings(const Options& o, uint64_t seed);

// With --stats: when the first frame is done (drawn and finished, in a window), on the monotonic
// clock, and how long after main() began, so a script can time a start from exec.
void PrintFirstFrame(const Options& o, std::chrono::steady_clock::time_point done);

// The seed of a run that must repeat (headless, a screenshot, the browser's scripted page)
// when the command line gives none.
constexpr uint64_t kScriptedSeed = 20261222;

// The game's name as the engine uses it: the data folder under the user's data home.
constexpr const char* kApplicationName = "buzzcut";

// Parses --input's (or --replay's) text; on a bad line says which, naming `source`, and
// returns nothing. `screen` is the run's screen when it is known before the script is read
// (positions far off it are refused).
std::optional<engine::InputScript> ReadScript(const std::string& text, const std::string& source,
                                              std::optional<glm::ivec2> screen = std::nullopt);

// The game's scene, built and loaded. `addSystems` hands it what only the front end can make
// (the renderer, once there is a GL context) before the load.
std::unique_ptr<engine::Scene> LoadGameScene(const std::function<void(engine::Scene&)>& addSystems = nullptr);

// The same in two steps, for a front end that builds on one thread and loads on another: the
// build makes the objects and touches no GL, the input's screen or the data directory; the load
// (with the systems added first) wakes them, on the thread that runs the frames.
std::unique_ptr<engine::Scene> BuildGameScene();
std::unique_ptr<engine::Scene> LoadBuiltScene(std::unique_ptr<engine::Scene> scene,
                                              const std::function<void(engine::Scene&)>& addSystems = nullptr);

// Applies one scripted or recorded event as InputScript::Apply does, and the safe area's lines
// too (the UI layer's, which the input layer below it cannot reach); true for quit.
bool ApplyEvent(const engine::ScriptEvent& e, engine::Scene& scene);

// A scripted run, one fixed step at a time: Begin applies the frame's scripted events and says
// whether the frame runs (not past the frame count, not a frame at which the script quits, not
// after the game quit); the front end then runs the frame and calls End.
class ScriptedSteps {
public:
    // frames < 0: until the script or the game quits.
    ScriptedSteps(const engine::InputScript& script, long long frames) : m_Script(script), m_Frames(frames) {}
    bool Begin(engine::Scene& scene);
    void End();
    long long Frame() const { return m_Frame; }  // the frame that runs next (or ran last, before End)
    void Stop() { m_Over = true; }

private:
    const engine::InputScript& m_Script;
    long long m_Frames;
    long long m_Frame = 0;
    bool m_Over = false;
};

// Calls `save` whenever the settings panel's "Save replay" is pressed in `scene` (a loaded game
// scene); the front end decides what saving is.
void OnSaveReplay(engine::Scene& scene, std::function<void()> save);

// The end of a run: the scene is told to quit (which saves) and every analytics event reported
// reaches the disk before the process ends.
void EndRun(engine::Scene& scene);

// Writes the state dump to `file` (nothing when it is empty); false, after saying so, when it
// could not be written.
bool WriteDump(const std::string& file);

}  // namespace app
