#pragma once
// GameContext: the game's run state, in one place: what lasts for one run of the program rather
// than for one scene (the event log, the dump's sections, the vibration limits, the services'
// slots, the content's bot count). It lives in the engine's run context (its Extension slot),
// made on first use in a run, so the engine's one reset (engine::RunContext::Fresh, which
// game::ResetRun is) takes it away with everything else and the next run starts from defaults.
//
// Run state of the game is a member here with its starting value as the default, and nowhere
// else: a static would outlive the reset and carry one run (a test, a game of the page) into the
// next.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RunContext.h"
#include "game/core/GameLog.h"

namespace game {

// A section of the end-of-run dump: the function that fills it (StateDump, in diagnostics, keeps
// the list here so that the reset clears it with the rest).
using DumpWriter = std::function<nlohmann::ordered_json()>;

struct GameContext {
    // GameLog: the run's events, and whether they are kept.
    struct GameLogState {
        std::vector<GameLogEntry> Entries;
        bool Keeping = true;
    };
    // Vibrator: the last impact's game time and the answer to the support query (asked once
    // a run), so at a run's start an impact in the first MinInterval of game time is dropped.
    struct VibratorState {
        double LastVibrateTime = 0;
        int IsSupported = -1;  // -1 not asked yet, 1 supported, 0 not
    };

    GameLogState Log;
    std::vector<std::pair<std::string, DumpWriter>> DumpSections;  // in registration order
    VibratorState Vibrator;
    // Singleton<T>'s slot of each service type, by the type's index (Singleton::SlotIndex).
    std::vector<engine::RefBase> Services;
    // content::Bots: how many bots the next scene built spawns; none: the content's default.
    std::optional<int> BotCount;
};

// The current run's game context.
inline GameContext& Game() {
    std::shared_ptr<void>& slot = engine::Run().Extension;
    if (!slot) [[unlikely]] slot = std::make_shared<GameContext>();
    return *static_cast<GameContext*>(slot.get());
}

}  // namespace game
