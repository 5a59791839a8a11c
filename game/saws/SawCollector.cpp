/*
 * Turns trigger contacts into a small magazine of saws. A touched saw goes to the weapon slot if
 * that is empty and onto the pack otherwise; a throw empties the slot and refills it from the end
 * of the pack. A separate list remembers each saw from pickup until its Destroyed event, so one in
 * flight still counts as taken. The player's collector also drives the tutorial hint and listens
 * for the level's end to hide it.
 */
#include "game/saws/SawCollector.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/IPlayer.h"
#include "game/saws/Saw.h"
#include "game/saws/SawPool.h"
#include "game/services/AudioSystem.h"

namespace game {

game::Saw* SawCollector::Saw() const { return m_Saw.Get(); }

int SawCollector::Count() const { return static_cast<int>(m_SawsInPack.size()) + (m_Saw ? 1 : 0); }

float SawCollector::SawScale() const {
    const game::Saw* s = m_Saw.Get();
    return s ? s->GetTransform().LocalScale().x : 1.0f;
}

// Compares raw pointers across m_MySaws, which covers loaded, packed and thrown saws alike.
bool SawCollector::Owns(const game::Saw* saw) const {
    return std::any_of(m_MySaws.begin(), m_MySaws.end(), [&](const engine::Ref<game::Saw>& r) { return r.Get() == saw; });
}

void SawCollector::Start() {
    m_Owner = GetComponent<IPlayer>();
    // A bot starts with the hint marked as shown, so its pickups never open it; the player's first
    // pickup does.
    m_SawTutorialTriggered = !m_Owner->IsPlayer();
    if (m_Owner->IsPlayer()) {
        GameController* gc = GameController::Instance();
        gc->LevelFailed.Subscribe(this, &SawCollector::HideTutorial);
        gc->LevelPassed.Subscribe(this, &SawCollector::HideTutorial);
        m_TutorialSubscribed = true;
    }
}

void SawCollector::OnDestroy() {
    // HideTutorial clears this flag when it unsubscribes, so the two events are released here only
    // if no level has ended yet.
    if (m_TutorialSubscribed)
        if (GameController* gc = GameController::Instance()) {
            gc->LevelFailed.Unsubscribe(this, &SawCollector::HideTutorial);
            gc->LevelPassed.Unsubscribe(this, &SawCollector::HideTutorial);
        }
    // Saws still in flight outlive this fighter only until the level root goes, but their
    // listener lists should not keep a dead collector.
    for (auto& r : m_MySaws)
        if (game::Saw* s = r.Get()) s->Destroyed.Unsubscribe(this, &SawCollector::OnSawDestroyed);
}

void SawCollector::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetSceneObject().CompareTag("Saw")) return;
    game::Saw* saw = other.GetSceneObject().GetComponent<game::Saw>();
    // Taken already (by anyone), or still ours from an earlier pickup: turned away.
    if (!saw || !saw->CanCollect() || Owns(saw)) return;
    m_MySaws.emplace_back(saw);
    saw->InvokeCollected();
    saw->Destroyed.Subscribe(this, &SawCollector::OnSawDestroyed);
    // m_Saw is the only thing that decides between slot and pack, so it must be set or cleared
    // exactly when the slot changes.
    if (!m_Saw) LoadWeapon(*saw);
    else AddInPack(*saw);
    GameLog::Record("Collected", GetSceneObject().Name());
    // Only the player's own pickups are heard: bots collect all over the arena.
    if (m_Owner && m_Owner->IsPlayer())
        if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayPickup();
    if (!m_SawTutorialTriggered) {
        if (auto* t = m_SawTutorial.Get()) t->SetActive(true);
        m_SawTutorialTriggered = true;
    }
}

void SawCollector::LoadWeapon(game::Saw& saw) {
    engine::Transform& t = saw.GetTransform();
    engine::Tween::Kill(t);  // one taken from the pack may still be sliding into its place
    // The parent comes first because the scale, position and rotation below are local to the
    // weapon slot.
    t.SetParent(m_Weapon.Get(), true);
    t.SetLocalScale(glm::vec3(saw.StartScale()));
    // Moves the saw forward by its own radius: with a start radius of 0.4 its origin sits 0.4
    // ahead of the slot.
    t.SetLocalPosition({0, 0, saw.StartRadius()});
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (engine::Animator* a = saw.Animator()) {
        // AddInPack switched the animator off, so a saw coming from the pack needs it on again
        // before Play.
        a->SetEnabled(true);
        a->Play("SawRotate", 0, 0);
    }
    m_Saw = &saw;
    saw.SetOwner(m_Owner.Get());
}

void SawCollector::AddInPack(game::Saw& saw) {
    engine::Transform& t = saw.GetTransform();
    t.SetParent(m_SawPack.Get(), true);
    t.SetLocalScale(glm::vec3(saw.StartScale()));
    // The size is read before this saw is added, so the first saw goes to height 0, the second to
    // 0.35 and the third to 0.70.
    float n = static_cast<float>(m_SawsInPack.size());
    engine::Tween::LocalRotate(t, glm::quat(1, 0, 0, 0), PackTweenTime);
    engine::Tween::LocalMove(t, {0, n * PackSpacing, 0}, PackTweenTime);
    if (engine::Animator* a = saw.Animator()) a->SetEnabled(false);  // a packed saw does not spin
    m_SawsInPack.emplace_back(&saw);
}

void SawCollector::FireSaw() {
    if (game::Saw* s = m_Saw.Get()) {
        s->Fire();
        m_Saw = nullptr;
        if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayThrow(m_Owner && m_Owner->IsPlayer());
    }
    // Runs on every call, even when nothing was loaded to throw.
    if (auto* t = m_SawTutorial.Get()) t->SetActive(false);
    if (!m_SawsInPack.empty()) {
        // Copied, not referenced: pop_back destroys the element, and the saw is still needed for
        // LoadWeapon.
        engine::Ref<game::Saw> top = m_SawsInPack.back();
        m_SawsInPack.pop_back();
        LoadWeapon(*top);
    }
}

void SawCollector::OnSawDestroyed(game::Saw* saw) {
    // A saw taken again later subscribes anew, so the old subscription has to go or the handler
    // would be registered twice. Removing it from m_MySaws is what lets Owns accept it again.
    saw->Destroyed.Unsubscribe(this, &SawCollector::OnSawDestroyed);
    m_MySaws.erase(std::remove_if(m_MySaws.begin(), m_MySaws.end(),
                                  [&](const engine::Ref<game::Saw>& r) { return r.Get() == saw; }),
                   m_MySaws.end());
}

void SawCollector::Hide() {
    m_SawPack->GetSceneObject().SetActive(false);
    m_Weapon->GetSceneObject().SetActive(false);
    // Listeners go before anything is pushed, so a later Destroyed no longer reaches this
    // collector. This loop includes saws in flight, while only the packed and loaded ones are
    // handed to the pool below.
    for (auto& r : m_MySaws)
        if (game::Saw* s = r.Get()) s->Destroyed.Unsubscribe(this, &SawCollector::OnSawDestroyed);
    SawPool* pool = SawPool::Instance();
    for (auto& r : m_SawsInPack)
        if (game::Saw* s = r.Get()) pool->Push(s);
    if (game::Saw* s = m_Saw.Get()) pool->Push(s);
}

void SawCollector::HideTutorial() {
    // Whichever level end comes first drops both subscriptions, so this runs once per collector.
    GameController* gc = GameController::Instance();
    gc->LevelFailed.Unsubscribe(this, &SawCollector::HideTutorial);
    gc->LevelPassed.Unsubscribe(this, &SawCollector::HideTutorial);
    m_TutorialSubscribed = false;
    if (auto* t = m_SawTutorial.Get()) t->SetActive(false);
}

}  // namespace game
