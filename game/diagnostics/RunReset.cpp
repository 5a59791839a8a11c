#include "game/diagnostics/RunReset.h"

#include "engine/core/RunContext.h"

namespace game {

// The game's run state is the engine context's extension (GameContext), so the engine's fresh
// context takes it too: there is no list of parts to keep up.
void ResetRun() { engine::RunContext::Fresh(); }

}  // namespace game
