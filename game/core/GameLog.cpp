#include "game/core/GameLog.h"

#include "engine/core/Time.h"

namespace game {

void GameLog::Record(std::string name, std::string detail) {
    if (!s_Keeping) return;
    s_Entries.push_back({engine::Time::FrameCount(), std::move(name), std::move(detail)});
}

}  // namespace game
