/*
 * Each physics step turns the followed fighter's world position into a point in the marker area's
 * local space, then either lifts the marker by Offset or clamps it to the edge. Init binds the
 * marker to a fighter, its renderer and its Dead event. Death, level end and Release all end in
 * Unsubscribe, which drops the Dead subscription before the marker goes back to the pool.
 */
#include "game/fighters/PlayerUI.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/GameController.h"
#include "game/core/Grower.h"
#include "game/core/IPlayer.h"
#include "game/fighters/PlayerUIPool.h"

namespace game {

IPlayer* PlayerUI::Player() const { return m_Player.Get(); }
engine::Renderer* PlayerUI::Target() const { return m_Target.Get(); }

void PlayerUI::Awake() {
    // For the marker's whole life: an idle marker ignores these (see Unsubscribe).
    GameController* gc = GameController::Instance();
    gc->LevelPassed.Subscribe(this, &PlayerUI::Unsubscribe);
    gc->LevelFailed.Subscribe(this, &PlayerUI::Unsubscribe);
}

void PlayerUI::Init(IPlayer* player, engine::RectTransform* parent, engine::Camera* cam) {
    // Markers are reused, so the earlier fighter's subscription goes first; otherwise its death
    // would send this marker back while it follows somebody else.
    if (IPlayer* old = m_Player.Get()) old->Dead().Unsubscribe(this, &PlayerUI::OnPlayerDead);
    m_Cam = cam;
    m_Parent = parent;
    m_Player = player;
    m_Target = nullptr;
    // Without a grower or a renderer under it the target stays null, and FixedUpdate then leaves
    // the marker where it is.
    if (Grower* g = player->GetGrower()) m_Target = g->GetSceneObject().GetComponentInChildren<engine::Renderer>();
    player->Dead().Subscribe(this, &PlayerUI::OnPlayerDead);
}

float PlayerUI::Offset() const {
    IPlayer* p = m_Player.Get();
    Grower* g = p ? p->GetGrower() : nullptr;
    // A level 3 fighter gets 3 * 40 + 160 = 280; a missing fighter or grower counts as level 0 and
    // gives 160.
    return static_cast<float>((g ? g->Level() : 0) * OffsetPerLevel + BaseOffset);
}

void PlayerUI::OnPlayerDead(IPlayer*) { Unsubscribe(); }

// The test reads the marker's own active flag, so a marker in use is still given back if the
// pool's object was hidden earlier in the same level end.
void PlayerUI::Unsubscribe() {
    // Idle in the pool: this level end is not ours.
    if (!GetSceneObject().ActiveSelf()) return;
    if (IPlayer* p = m_Player.Get()) p->Dead().Unsubscribe(this, &PlayerUI::OnPlayerDead);
    PlayerUIPool::Instance()->Push(this);
}

void PlayerUI::FixedUpdate() {
    engine::Renderer* target = m_Target.Get();
    engine::RectTransform* parent = m_Parent.Get();
    if (!target || !parent) return;
    engine::Camera* cam = m_Cam.Get();
    glm::vec2 screen = engine::RectTransformUtility::WorldToScreenPoint(cam, target->GetTransform().Position());
    glm::vec2 p(0);
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, screen, cam, p)) return;

    // Comparing with half the size counts on the area's local origin lying at its centre.
    glm::vec2 half = parent->Rect().Size() * 0.5f;
    bool pinned = false;
    if (std::abs(p.x) > half.x) {
        // With a half width of 500, -620 is pinned to -490, while 495 is not past the edge and
        // stays 495.
        p.x = (half.x - EdgeInset) * (p.x > 0 ? 1.0f : -1.0f);
        pinned = true;
    }
    if (std::abs(p.y) > half.y) {
        p.y = (half.y - EdgeInset) * (p.y > 0 ? 1.0f : -1.0f);
        pinned = true;
    }
    GetTransform().SetLocalPosition({p.x, pinned ? p.y : p.y + Offset(), 0});
    if (engine::SceneObject* marker = m_Marker.Get(); marker && marker->ActiveSelf() != pinned)
        marker->SetActive(pinned);
}

}  // namespace game
