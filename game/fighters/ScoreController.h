#pragma once
// ScoreController: follows the levels of every fighter of the current level and puts the crown
// on the one with the highest level. A tie leaves the crown where it is; when the wearer is cut
// the crown passes to the highest remaining fighter, the later registered winning a tie (so the
// player loses such ties to any bot), even at level 0. A fighter cut during a level is never
// registered again; the next set-up starts everybody over at level 0.
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "game/core/Singleton.h"

namespace game {

class IPlayer;

class ScoreController : public Singleton<ScoreController> {
public:
    // Registers the player, then every bot in spawn order (GameController.SetupLevel, after
    // both exist).
    void Subscribe();

    // For the dump and tests: who wears the crown, and the stored level of a fighter (-1 when
    // not registered).
    IPlayer* PlayerWithCrown() const { return m_PlayerWithCrown.Get(); }
    int StoredLevel(const IPlayer* player) const;
    size_t RegisteredCount() const { return m_Players.size(); }

private:
    void OnGrowed(IPlayer* player);
    void Unsubscribe(IPlayer* player);
    void Unsubscribe();
    void Register(IPlayer* player);
    void Wear(IPlayer* player);
    void RecordWearer() const;

    // Registration order matters for ties, so this is an ordered list, not a hash map.
    std::vector<std::pair<engine::Ref<IPlayer>, int>> m_Players;
    engine::Ref<IPlayer> m_PlayerWithCrown;
};

}  // namespace game
