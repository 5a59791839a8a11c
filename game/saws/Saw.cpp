#include "game/saws/Saw.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/core/Grower.h"
#include "game/core/IPlayer.h"
#include "game/saws/SawPool.h"
#include "game/slicing/SlicedObject.h"
#include "game/services/Vibrator.h"

namespace game {

engine::Animator* Saw::Animator() const { return m_Animator.Get(); }
IPlayer* Saw::Owner() const { return m_Owner.Get(); }

bool Saw::CanCollect() const { return m_CollectCollider && m_CollectCollider->Enabled(); }

Saw::Role Saw::CurrentRole() const {
    const engine::SceneObject* parent = GetSceneObject().Parent();
    if (parent && parent->GetComponent<SawPool>()) return Role::Idle;
    if (m_Fired) return Role::Thrown;
    if (CanCollect()) return Role::Pickup;
    if (m_Owner) return Role::Loaded;
    return Role::Packed;
}

const char* Saw::RoleName(Role r) {
    switch (r) {
        case Role::Idle: return "idle";
        case Role::Pickup: return "pickup";
        case Role::Packed: return "packed";
        case Role::Loaded: return "loaded";
        case Role::Thrown: return "thrown";
    }
    return "?";
}

void Saw::OnEnable() {
    m_Owner = nullptr;
    m_TimeToDestroy = std::numeric_limits<double>::infinity();
    m_Fired = false;
    m_Moved = false;
    m_BoxCollider->SetEnabled(false);
    m_CollectCollider->SetEnabled(true);
    engine::Transform& t = GetTransform();
    t.SetLocalScale(glm::vec3(m_StartScale));
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    m_Trail->SetActive(false);
    // The spin is left as it was when the saw went back to the pool.
}

void Saw::InvokeCollected() {
    Collected.Raise();
    m_CollectCollider->SetEnabled(false);
}

void Saw::SetOwner(IPlayer* owner) {
    m_Owner = owner;
    m_Speed = owner && owner->IsPlayer() ? PlayerSpeed : BotSpeed;
}

void Saw::Fire() {
    m_Moved = false;
    m_BoxCollider->SetEnabled(true);
    // Keeps its world size: a thrown saw is as big as it had grown, fighter's scale included.
    GetTransform().SetParent(LevelsSystem::Instance()->GlobalRoot(), true);
    m_TimeToDestroy = engine::Time::Now() + FlightTime;
    m_Trail->SetActive(true);
    m_Fired = true;
}

float Saw::RealSize() const {
    // Loaded: the parent is the weapon slot, right under the fighter, whose scale grows.
    const engine::Transform& t = GetTransform();
    const engine::Transform* slot = t.Parent();
    const engine::Transform* fighter = slot ? slot->Parent() : nullptr;
    return t.LocalScale().x * (fighter ? fighter->LocalScale().x : 1.0f);
}

void Saw::Update() {
    engine::Transform& t = GetTransform();
    float dt = engine::Time::DeltaTime();
    if (m_Fired) {
        t.SetPosition(t.Position() + t.Forward() * (m_Speed * dt));
        if (engine::Time::Now() > m_TimeToDestroy) {
            SawPool::Instance()->Push(this);
            Destroyed.Raise(this);  // listeners see it back in the pool already
        }
    }
    if (m_Moved && RealSize() < m_MaxSize) {
        // One scale unit every 3 s; sliding forward by half the gain keeps the rear edge put.
        float g = dt / 3;
        t.SetLocalScale(t.LocalScale() + glm::vec3(g));
        glm::vec3 p = t.LocalPosition();
        p.z += g * 0.5f;
        t.SetLocalPosition(p);
    }
}

void Saw::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.Contacts.empty()) return;
    engine::SceneObject& hit = collision.OtherObject();
    if (!hit.CompareTag("Slice")) return;
    IPlayer* victim = hit.GetComponent<IPlayer>();
    IPlayer* owner = m_Owner.Get();
    // Never the thrower; and a saw without an owner (never the case in flight) cuts nothing.
    if (victim == owner) return;

    if (owner && owner->IsPlayer()) {
        Vibrator::Instance()->Vibrate(false);
        if (GameController* gc = victim ? GameController::Instance() : nullptr) gc->PlayerSawStruck.Raise();
    }
    std::optional<int> lvl;
    if (victim) lvl = victim->GetGrower()->Level();

    glm::vec3 pos = GetTransform().Position();
    glm::vec3 point(collision.Contacts[0].Point.x, pos.y, collision.Contacts[0].Point.z);
    glm::vec3 up = GetTransform().Up();
    glm::vec3 dir(up.x, up.y, engine::Random::Range(-0.25f, 0.25f));

    SlicedObject* sliced = hit.GetComponent<SlicedObject>();
    if (!sliced) {
        engine::Log::ErrorOnce("slice-without-body:" + hit.Name(), hit.Name(),
                               " is tagged Slice but has nothing to cut");
        return;
    }
    const std::string victimName = hit.Name();
    if (!sliced->Slice(point, dir) && !sliced->Slice(hit.GetTransform().Position(), dir)) return;
    if (victim) {
        // Who cut whom, for the dump: the balance lab counts the player's kills from it.
        auto* thrower = dynamic_cast<engine::Component*>(owner);
        GameLog::Record("Kill", (thrower ? thrower->GetSceneObject().Name() : std::string("?")) + " > " + victimName);
    }
    TryGrow(lvl, victim != nullptr);
}

void Saw::TryGrow(std::optional<int> lvl, bool killed) {
    IPlayer* owner = m_Owner.Get();
    if (!owner || !killed) return;
    Grower* grower = owner->GetGrower();
    if (lvl && *lvl > grower->Level()) grower->Grow(*lvl);
    else grower->Grow(-1);
}

}  // namespace game
