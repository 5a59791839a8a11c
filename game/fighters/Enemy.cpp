#include "game/fighters/Enemy.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/core/GameController.h"
#include "game/core/GameLog.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/EnemyVision.h"
#include "game/core/Grower.h"
#include "game/saws/Saw.h"
#include "game/saws/SawCollector.h"
#include "game/services/AudioSystem.h"
#include "game/fighters/Skins.h"
#include "game/slicing/SlicedObject.h"
#include "engine/maths/Maths.h"

namespace game {

namespace {

// A uniform point inside the unit sphere.
glm::vec3 InsideUnitSphere() {
    for (;;) {
        // One draw per statement: the order in which a call's arguments are evaluated is the
        // compiler's choice (GCC right to left, clang left to right), and x and z would swap.
        const float x = engine::Random::Range(-1.0f, 1.0f);
        const float y = engine::Random::Range(-1.0f, 1.0f);
        const float z = engine::Random::Range(-1.0f, 1.0f);
        const glm::vec3 p(x, y, z);
        if (glm::dot(p, p) <= 1) return p;
    }
}

}  // namespace

Grower* Enemy::GetGrower() const { return m_Grower.Get(); }
SlicedObject* Enemy::Sliced() const { return m_Sliced.Get(); }
engine::Animator* Enemy::GetAnimator() const { return m_Animator.Get(); }
engine::Rigidbody* Enemy::Body() const { return m_RB.Get(); }
SawCollector* Enemy::GetSawCollector() const { return m_SawCollector.Get(); }
EnemyVision* Enemy::Vision() const { return m_Vision.Get(); }

const char* Enemy::StateName(State s) {
    switch (s) {
        case State::FindSaw: return "FindSaw";
        case State::Partol: return "Partol";
        case State::Attack: return "Attack";
    }
    return "?";
}

void Enemy::Init() {
    m_RB = GetComponent<engine::Rigidbody>();
    m_Skins->Hide();
    m_SimpleSkins->Hide();
    // The random value is drawn only from the level the full looks are allowed on.
    Skins* set = m_SimpleSkins.Get();
    if (LevelsSystem::Instance()->TotalLevelNumber() >= FullSkinsFromLevel && engine::Random::Value() > 0.5f)
        set = m_Skins.Get();
    m_Animator = set->Init(-1);
    m_Animator->Play("Idle", 0, 0);
    GetComponent<SlicedObject>()->Sliced.Subscribe(this, &Enemy::OnSliced);
}

void Enemy::Update() {
    // Leaving early for a falling bot matters: the assignment below replaces the whole velocity
    // and would cancel its drop.
    if (!GameController::Instance()->CanPlayBots() || m_Falling) return;
    if (m_RunTrigger) {
        m_Animator->Play("Run", 0, 0);
        m_RunTrigger = false;
    }
    m_RB->SetVelocity(GetTransform().Forward() * Speed);
    if (engine::Time::Now() > m_NextChangeTarget) {
        FindTarget();
        // At time 12 a draw of 0.4 sets the next decision to 13.2. The initial 0 makes the first
        // decision due as soon as play is under way.
        m_NextChangeTarget = static_cast<float>(engine::Time::Now()) + engine::Random::Value() * DecisionInterval;
        if (Saw* saw = m_SawCollector->Saw()) saw->SetMoved(true);
    }
}

void Enemy::FindTarget() {
    State state = State::FindSaw;
    if (m_SawCollector->Count() > 0)
        state = m_States[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_States.size())))];
    m_State = state;
    GetSceneObject().SetName(std::string("[") + StateName(state) + "] Enemy");

    engine::Transform* target = nullptr;
    if (EnemyVision* vision = m_Vision.Get()) {
        if (state == State::Attack) target = vision->Slice();
        else if (state == State::FindSaw) target = vision->Saw();
    }

    glm::vec2 aim;
    if (!target || state == State::Partol) {
        glm::vec3 p = InsideUnitSphere();
        aim = glm::vec2(p.x, p.z) * WanderRadius;  // about the arena's middle, not the bot
    } else {
        glm::vec3 p = target->Position();
        aim = {p.x, p.z};
    }

    engine::Transform& t = GetTransform();
    glm::vec3 me = t.Position();
    float yaw = glm::degrees(engine::maths::Atan2(aim.x - me.x, aim.y - me.z));
    auto turn = engine::Tween::Rotate(t, engine::Transform::FromEuler({0, yaw, 0}), TurnTime);
    if (state == State::Attack) {
        // A turn outlives a cut (tweens run on switched-off objects): a bot cut mid-turn throws
        // nothing, or its saw would fly off without owner or blade, a loose pickup in the air.
        engine::Ref<Enemy> self(this);
        turn.OnComplete([self] {
            Enemy* e = self.Get();
            if (e && e->IsActiveAndEnabled()) e->m_SawCollector->FireSaw();
        });
    }
}

void Enemy::OnSliced() {
    GameLog::Record("Dead", GetSceneObject().Name());
    if (AudioSystem* audio = AudioSystem::Instance()) audio->PlayDeath();
    // Listeners run inside this call, and the last bot's death can win the level before it
    // returns.
    m_Dead.Raise(this);
}

}  // namespace game
