#include "game/fighters/EnemySpawner.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/core/StateDump.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/Grower.h"
#include "game/fighters/PlayerUIPool.h"
#include "game/saws/SawCollector.h"
#include "game/slicing/SlicedObject.h"

namespace game {

namespace {

// The bots of the current level, dead ones included, in spawn order.
void RegisterDump() {
    StateDump::Register("bots", [] {
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        auto* levels = engine::FindObjectOfType<LevelsSystem>();
        engine::Transform* root = levels ? levels->GlobalRoot() : nullptr;
        if (!root) return j;
        std::vector<Enemy*> bots;
        root->GetSceneObject().GetComponentsInChildren(bots, true);
        for (Enemy* e : bots) {
            engine::Transform& t = e->GetTransform();
            glm::vec3 pos = t.Position();
            glm::vec3 v = e->Body() ? e->Body()->Velocity() : glm::vec3(0);
            auto state = e->CurrentState();
            SlicedObject* body = e->Sliced();
            SawCollector* saws = e->GetSawCollector();
            j.push_back({{"name", e->GetSceneObject().Name()},
                         {"position", {pos.x, pos.y, pos.z}},
                         {"yaw", t.EulerAngles().y},
                         {"speed", glm::length(v)},
                         {"state", state ? nlohmann::ordered_json(Enemy::StateName(*state)) : nlohmann::ordered_json()},
                         {"alive", body ? body->IsWhole() : true},
                         {"Falling", e->Falling()},
                         {"Level", e->GetGrower() ? e->GetGrower()->Level() : 0},
                         {"Count", saws ? saws->Count() : 0}});
        }
        return j;
    });
}

engine::SceneObject* ObjectOf(IPlayer* p) {
    auto* c = dynamic_cast<engine::Component*>(p);
    return c ? &c->GetSceneObject() : nullptr;
}

}  // namespace

void EnemySpawner::SetupEnemies() {
    RegisterDump();
    // The old bots sit under the old level root, already going at the end of this frame; these
    // requests repeat that, and no old bot is heard from again.
    for (auto& ref : m_Enemies) {
        IPlayer* bot = ref.Get();
        if (!bot) continue;
        bot->Dead().Unsubscribe(this, &EnemySpawner::OnEnemyDead);
        if (engine::SceneObject* o = ObjectOf(bot)) engine::Destroy(*o);
    }
    m_Enemies.clear();

    engine::Transform* root = LevelsSystem::Instance()->GlobalRoot();
    for (auto& point : m_SpawnPoints) {
        Enemy& bot = engine::Instantiate(*m_Prefab, point->Position(), point->Rotation(), root);
        bot.Init();
        if (PlayerUIPool* markers = PlayerUIPool::Instance()) markers->AddUI(&bot);
        bot.Dead().Subscribe(this, &EnemySpawner::OnEnemyDead);
        m_Enemies.emplace_back(static_cast<IPlayer*>(&bot));
    }
}

void EnemySpawner::OnEnemyDead(IPlayer* fighter) {
    fighter->Dead().Unsubscribe(this, &EnemySpawner::OnEnemyDead);
    if (!fighter->IsPlayer())
        m_Enemies.erase(std::remove_if(m_Enemies.begin(), m_Enemies.end(),
                                       [&](const engine::Ref<IPlayer>& e) { return e.Get() == fighter; }),
                        m_Enemies.end());
    EnemyDead.Raise();
    if (Enemies().empty()) GameController::Instance()->WinLevel();
}

}  // namespace game
