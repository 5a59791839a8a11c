#pragma once
// RunContext: everything the engine keeps for one run of the program rather than for one scene,
// in one place. The classes that own a piece (Input, Time, Random, Log, Files, Preferences,
// Haptics, Analytics, Social, Application, Scene, TweenManager, the UI's safe area and focus)
// keep their static accessors, which read and write their group of the current context, so
// their callers need not know the context exists.
//
// A reset is a fresh context: RunContext::Fresh() replaces the current one by a default-made
// one, with the few exceptions it spells out itself. Run state is added as a member of its
// owner's group here with its starting value as the default, and nowhere else: a static or a
// global of a class would outlive a reset and leak from one run (one test, one game of a page)
// into the next. The layer above the engine keeps its own run state in the Extension slot,
// which goes with the context it was made in.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/input/InputTypes.h"

namespace engine {

class AnalyticsBackend;
class Button;
class HapticsBackend;
class Scene;
enum class HapticImpact;
struct AnalyticsEvent;

struct RunContext {
    // Input: the touches and keys of the current frame and what the UI said about them.
    struct InputState {
        std::vector<TouchPoint> Touches;
        bool Back = false;
        glm::vec2 Screen{1080, 1920};  // a portrait phone until the front end says otherwise
        bool Keys[static_cast<int>(Key::Count)] = {};
        glm::vec2 PadStick{0};
        std::optional<glm::vec2> Home;
        float Radius = 0;
        std::optional<glm::vec2> TapPoint;
        bool SteerPending = false;  // down this frame; moves to its push after it
        bool TapPending = false;    // down this frame; lifted after it
        InputDevice Device = InputDevice::Touch;
        std::vector<NavMove> Nav;
        bool Navigating = false;
        bool SubmitToFocus = false;
        bool FocusSubmit = false;
        bool StickNav = false;  // the stick is out of the middle and has moved the focus
    };
    // Time: the game clock.
    struct TimeState {
        double Now = 0;
        float DeltaTime = 0;
        long long Frame = -1;
        bool InFixedStep = false;
    };
    // Random: the run's one generator.
    struct RandomState {
        static constexpr uint64_t DefaultSeed = 0x5eed;  // a fresh program's
        std::mt19937_64 Engine{DefaultSeed};
    };
    // Log: what was written, and the keys of the errors said once.
    struct LogState {
        std::vector<std::string> Captured;
        std::set<std::string> OnceKeys;
        bool Quiet = false;
    };
    // Application: the settings and requests the front end acts on.
    struct ApplicationState {
        int TargetFrameRate = -1;  // -1: the platform default
        bool QuitRequested = false;
        bool Headless = true;  // until a window says otherwise
    };
    // Files: where the data directory is, and who hears of changes to it.
    struct FilesState {
        std::string Override;
        std::string AppName;
        void (*Changed)() = nullptr;
    };
    // Preferences: the store as read from the data directory (read on first use).
    struct PreferencesState {
        std::map<std::string, int> Values;
        std::map<std::string, std::string> Ignored;  // key -> the JSON text as found
        size_t ReadSize = 0;                          // bytes of the file as read
        bool Loaded = false;
        bool Protected = false;  // an unreadable file with no copy: never replace it
        std::string KeptAside;
    };
    // Haptics: the installed backend, the switch and the built-in recorder.
    struct HapticsState {
        HapticsBackend* Backend = nullptr;
        bool Active = true;
        bool RecorderSupported = true;
        int Queries = 0;
        std::vector<HapticImpact> Recorded;
    };
    // Analytics: the installed backend and the record of what was sent. (The outbox's writer is
    // the process's, drained by Fresh.)
    struct AnalyticsState {
        AnalyticsBackend* Backend = nullptr;
        std::vector<AnalyticsEvent> Sent;
    };
    // Social: the network layer's answers.
    struct SocialState {
        bool Initialized = false;
        int Activations = 0;
        int InitRequests = 0;
        int InitFrames = 1;
    };
    // The scene graph: the one scene, the slots every Ref points through, and the versions the
    // caches of its objects compare against. These belong to the objects alive, so Fresh keeps
    // them while any object still lives (see there).
    struct ObjectsState {
        Scene* Current = nullptr;
        detail::SlotTable Slots;
        uint64_t HierarchyVersion = 1;  // re-parentings (Transform)
        uint64_t LayoutVersion = 1;     // UI layout (UiLayoutVersion)
        uint64_t FocusOpenings = 0;     // focus scopes shown, in order (FocusScope)
        // Every button that is a screen's main button and has been enabled or made one (the
        // keys' tap looks among them for one on show: Button::AnySubmitTargetShowing). No
        // repeats; a destroyed one reads as none.
        std::vector<Ref<Button>> SubmitTargets;
    };
    // Tweens: ids are never reused within a run, so an old handle stays inert.
    struct TweenState {
        uint64_t NextId = 1;
    };
    // UI: the safe area's insets and the focused button a key has pressed (released and
    // clicked in the next phase, as a finger's tap would be).
    struct UiState {
        glm::vec4 SafeAreaInsets{0};  // the whole screen is safe until the platform says otherwise
        Ref<Button> KeyPressed;
    };

    InputState Input;
    TimeState Time;
    RandomState Random;
    LogState Log;
    ApplicationState Application;
    FilesState Files;
    PreferencesState Preferences;
    HapticsState Haptics;
    AnalyticsState Analytics;
    SocialState Social;
    ObjectsState Objects;
    TweenState Tweens;
    UiState Ui;
    // The run state of the layer above the engine (the game's), which the engine keeps without
    // knowing its type; made on that layer's first use in a run, and gone with the context.
    std::shared_ptr<void> Extension;

    // Out of line: the analytics record holds a type only the analytics code knows in full.
    RunContext();
    ~RunContext();
    RunContext(RunContext&&) noexcept;
    RunContext& operator=(RunContext&&) noexcept;
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // Puts the whole run back as a fresh program has it: the current context is replaced by a
    // default-made one. Every test fixture calls it (through the reset of the highest layer it
    // links) first, and each front end before it sets the run up (seed, data directory, screen)
    // and builds its scene; a scene never calls it.
    static void Fresh();
};

// The current run's context. Never destroyed: objects may outlive the program's statics, and
// they release their slots here as they go.
inline RunContext& Run() {
    static RunContext* const current = new RunContext();
    return *current;
}

}  // namespace engine
