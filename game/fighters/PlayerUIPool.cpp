/*
 * Hands markers to fighters and shows or hides them all at once by switching the pool's own object
 * on the level events. AddUI takes a marker and binds it; RemoveUI finds the markers bound to the
 * given fighters and lets them return themselves through Release.
 */
#include "game/fighters/PlayerUIPool.h"

#include <unordered_set>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"

namespace game {

void PlayerUIPool::OnAwake() {
    ObjectPool::OnAwake();
    GameController* gc = GameController::Instance();
    gc->LevelStarted.Subscribe(this, &PlayerUIPool::Show);
    gc->LevelPassed.Subscribe(this, &PlayerUIPool::Hide);
    gc->LevelFailed.Subscribe(this, &PlayerUIPool::Hide);
}

void PlayerUIPool::AddUI(IPlayer* player) {
    PlayerUI* marker = Pop(glm::vec3(0), true);
    // glm::quat takes w first, so this is the identity rotation.
    marker->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    marker->Init(player, m_Rect.Get(), m_Cam.Get());
}

void PlayerUIPool::RemoveUI(const std::vector<IPlayer*>& players) {
    if (players.empty()) return;
    const std::unordered_set<const IPlayer*> gone(players.begin(), players.end());
    // Markers in use stay under the pool (AddUI does not move them), hidden with it or not.
    std::vector<PlayerUI*> markers;
    // The markers are gathered into a list first, so releasing one cannot disturb the search
    // through the children.
    GetSceneObject().GetComponentsInChildren<PlayerUI>(markers, true);
    for (PlayerUI* m : markers)
        if (m->GetSceneObject().ActiveSelf() && gone.count(m->Player())) m->Release();
}

void PlayerUIPool::Show() { GetSceneObject().SetActive(true); }
void PlayerUIPool::Hide() { GetSceneObject().SetActive(false); }

}  // namespace game
