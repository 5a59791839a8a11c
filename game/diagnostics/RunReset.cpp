#include "game/diagnostics/RunReset.h"

#include <glm/glm.hpp>

#include "engine/platform/RunState.h"
#include "engine/ui/SafeArea.h"
#include "game/core/GameLog.h"
#include "game/diagnostics/StateDump.h"
#include "game/services/Vibrator.h"

namespace game {

void ResetRun() {
    engine::RunState::Reset();  // the engine's clock, input, random generator, files, log...
    // The game's event log is the run's: a fresh run starts with none of it, keeping entries.
    GameLog::Clear();
    GameLog::SetKeeping(true);
    // The dump's sections are registered by the scene's components as they wake.
    StateDump::Clear();
    Vibrator::ResetRunState();
    // The whole screen is safe until the platform says otherwise, whatever an earlier run in
    // the process set.
    engine::SafeArea::SetInsets(glm::vec4(0));
}

}  // namespace game
