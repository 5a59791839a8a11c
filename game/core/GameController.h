#pragma once
// GameController: the level loop. Sets a level up, waits for the first tap, lets the fighters
// act, and ends the level as won or lost exactly once; each moment is announced by an event.
//
//   state       CanPlayBots CanPlayPlayer   entered by            left by
//   set-up      false       false           OnAwake / Restart     end of SetupLevel
//   waiting     false       false           PlayLevel step 1      a tap seen on a later frame
//                                                                 (to set-up if the player is lost)
//   playing     true        true            PlayLevel             WinLevel / LoseLevel
//   won, lost   true        false           WinLevel / LoseLevel  Restart
//
// A level never starts with a dead player: when the first touch comes for a player already cut
// (or falling off the floor), the level is set up again instead of started, and waits for
// another touch. LoseLevel ignores that cut, as it ignores every call outside play, so neither
// a loss nor a win follows for a player who never played.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "game/core/ILevelParts.h"
#include "game/core/Singleton.h"

namespace game {

class GameController : public Singleton<GameController> {
public:
    engine::Event<> LevelPassed;
    engine::Event<> LevelFailed;
    engine::Event<> LevelStarted;
    engine::Event<> LevelSetuped;
    // A saw of the player's struck a fighter, before the cut (the praise popup hears it).
    engine::Event<> PlayerSawStruck;

    // Configured in the scene: the player, bots, props, score and save of every level.
    engine::Ref<ILevelParts> m_Parts;

    // Coins a won level pays; the win screen's button names the same amount.
    static constexpr int LevelReward = 50;

    bool CanPlayBots() const { return m_CanPlayBots; }
    bool CanPlayPlayer() const { return m_CanPlayPlayer; }

    void StartLevel();
    void WinLevel();
    void LoseLevel();
    void Restart();

protected:
    void OnAwake() override;

private:
    void SetupLevel();
    engine::Sequence PlayLevel();
    void Raise(const engine::Event<>& e, const char* name);
    bool PlayerLostBeforeStart() const;
    ILevelParts& Parts() const;

    bool m_CanPlayBots = false;
    bool m_CanPlayPlayer = false;
    bool m_FirstTouched = false;
};

}  // namespace game
