/*
 * Keeps a list of fighters with their last reported levels and moves the crown as Growed and Dead
 * events arrive. Subscribe rebuilds the list for a new level, OnGrowed updates it and may pass the
 * crown on, and the one-argument Unsubscribe removes a cut fighter and picks a successor. Crown
 * changes made through Wear or a succession are recorded in the log.
 */
#include "game/fighters/ScoreController.h"

#include <algorithm>

#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/EnemySpawner.h"
#include "game/core/Grower.h"
#include "game/core/IPlayer.h"
#include "game/fighters/Player.h"

namespace game {

namespace {
using UnsubscribeOne = void (ScoreController::*)(IPlayer*);

void ShowCrown(IPlayer* p, bool show) {
    if (engine::SceneObject* crown = p->Crown()) crown->SetActive(show);
}
}  // namespace

// An unregistered wearer yields -1, which is below any real level, so in OnGrowed it cannot hold
// the crown against a growing fighter.
int ScoreController::StoredLevel(const IPlayer* player) const {
    for (auto& [p, level] : m_Players)
        if (p.Get() == player) return level;
    return -1;
}

void ScoreController::Subscribe() {
    // Dropping the old registrations first keeps a repeated set-up from subscribing twice to the
    // same fighter.
    Unsubscribe();
    m_PlayerWithCrown = nullptr;
    if (auto* levels = LevelsSystem::Instance())
        if (Player* player = levels->PlayerInstance()) Register(player);
    if (auto* spawner = EnemySpawner::Instance())
        for (IPlayer* bot : spawner->Enemies()) Register(bot);
    for (auto& [ref, level] : m_Players) {
        IPlayer* p = ref.Get();
        p->GetGrower()->Growed.Subscribe(this, &ScoreController::OnGrowed);
        // The cast picks the one-argument overload; the same cast is used when unsubscribing so
        // that the handler matches.
        p->Dead().Subscribe(this, static_cast<UnsubscribeOne>(&ScoreController::Unsubscribe));
    }
}

void ScoreController::Register(IPlayer* player) { m_Players.emplace_back(player, 0); }

void ScoreController::OnGrowed(IPlayer* player) {
    int level = player->GetGrower()->Level();
    auto it = std::find_if(m_Players.begin(), m_Players.end(), [&](auto& e) { return e.first.Get() == player; });
    // The new level is stored before the crown test. A growing wearer therefore compares equal to
    // itself and returns early, with no needless crown switch. If the wearer stands at 3, another
    // fighter reaching 3 changes nothing, but reaching 4 takes the crown.
    if (it != m_Players.end()) it->second = level;
    else m_Players.emplace_back(player, level);

    if (IPlayer* wearer = m_PlayerWithCrown.Get(); wearer && StoredLevel(wearer) >= level) return;
    Wear(player);
}

void ScoreController::Wear(IPlayer* player) {
    // The old crown goes dark before the new one lights, so a call for the present wearer still
    // ends with its crown on.
    if (IPlayer* old = m_PlayerWithCrown.Get()) ShowCrown(old, false);
    m_PlayerWithCrown = player;
    if (player) ShowCrown(player, true);
    RecordWearer();
}

void ScoreController::RecordWearer() const {
    // The dump's record of who wears the crown; "none" when nobody does.
    auto* c = dynamic_cast<engine::Component*>(m_PlayerWithCrown.Get());
    GameLog::Record("Crown", c ? c->GetSceneObject().Name() : std::string("none"));
}

void ScoreController::Unsubscribe(IPlayer* player) {
    player->Dead().Unsubscribe(this, static_cast<UnsubscribeOne>(&ScoreController::Unsubscribe));
    if (Grower* g = player->GetGrower()) g->Growed.Unsubscribe(this, &ScoreController::OnGrowed);
    // Erasing comes before the choice of a successor, so the cut fighter cannot be picked again.
    m_Players.erase(std::remove_if(m_Players.begin(), m_Players.end(), [&](auto& e) { return e.first.Get() == player; }),
                    m_Players.end());
    if (m_PlayerWithCrown.Get() != player) return;

    // The cut wearer's own crown went dark with its body; pick the next wearer. ">=" in
    // registration order lets the later registered win a tie.
    IPlayer* next = nullptr;
    int best = 0;
    // With the player at 2, bot A at 2 and bot B at 1, the player is taken first, A replaces him
    // on the tie and B fails the test, so A wears the crown. With nobody left, next stays null and
    // the log gets "none".
    for (auto& [ref, level] : m_Players) {
        IPlayer* p = ref.Get();
        if (p && (!next || level >= best)) { next = p; best = level; }
    }
    m_PlayerWithCrown = next;
    if (next) ShowCrown(next, true);
    RecordWearer();
}

// The crown reference is left alone here; Subscribe resets it itself.
void ScoreController::Unsubscribe() {
    for (auto& [ref, level] : m_Players) {
        IPlayer* p = ref.Get();
        if (!p) continue;  // gone already: its events went with it
        p->Dead().Unsubscribe(this, static_cast<UnsubscribeOne>(&ScoreController::Unsubscribe));
        if (Grower* g = p->GetGrower()) g->Growed.Unsubscribe(this, &ScoreController::OnGrowed);
    }
    m_Players.clear();
}

}  // namespace game
