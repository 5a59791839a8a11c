#include "game/fighters/EnemySpawner.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/Enemy.h"
#include "game/fighters/PlayerUIPool.h"

namespace game {

namespace {

// IPlayer is not itself a component, hence the cast; a fighter that is no component yields null
// and is not destroyed.
engine::SceneObject* ObjectOf(IPlayer* p) {
    auto* c = dynamic_cast<engine::Component*>(p);
    return c ? &c->GetSceneObject() : nullptr;
}

}  // namespace

void EnemySpawner::SetupEnemies() {
    // The old bots sit under the old level root, already going at the end of this frame; these
    // requests repeat that, and no old bot is heard from again.
    // A level set up again before it started (its player was lost while waiting) never ended,
    // so its living bots still hold their markers: those go back to the pool first. After a
    // level's end every marker is back already.
    PlayerUIPool* markers = PlayerUIPool::Instance();
    std::vector<IPlayer*> old;
    for (auto& ref : m_Enemies) {
        IPlayer* bot = ref.Get();
        if (!bot) continue;
        bot->Dead().Unsubscribe(this, &EnemySpawner::OnEnemyDead);
        old.push_back(bot);
        if (engine::SceneObject* o = ObjectOf(bot)) engine::Destroy(*o);
    }
    if (markers) markers->RemoveUI(old);
    m_Enemies.clear();

    engine::Transform* root = LevelsSystem::Instance()->GlobalRoot();
    for (auto& point : m_SpawnPoints) {
        Enemy& bot = engine::Instantiate(*m_Prefab, point->Position(), point->Rotation(), root);
        // A crowd too big for the floor at full size is made of smaller bots: the point says how
        // much smaller (its grower then grows from that size).
        if (const glm::vec3 scale = point->LocalScale(); scale != glm::vec3(1))
            bot.GetTransform().SetLocalScale(bot.GetTransform().LocalScale() * scale);
        bot.Init();
        if (markers) markers->AddUI(&bot);
        bot.Dead().Subscribe(this, &EnemySpawner::OnEnemyDead);
        m_Enemies.emplace_back(static_cast<IPlayer*>(&bot));
    }
}

void EnemySpawner::OnEnemyDead(IPlayer* fighter) {
    fighter->Dead().Unsubscribe(this, &EnemySpawner::OnEnemyDead);
    // Removal comes before the event, so with three bots a listener to the first kill already
    // reads a count of 2.
    if (!fighter->IsPlayer())
        m_Enemies.erase(std::remove_if(m_Enemies.begin(), m_Enemies.end(),
                                       [&](const engine::Ref<IPlayer>& e) { return e.Get() == fighter; }),
                        m_Enemies.end());
    EnemyDead.Raise();
    // Enemies() skips references whose bot no longer exists, which m_Enemies may still hold.
    if (Enemies().empty()) GameController::Instance()->WinLevel();
}

}  // namespace game
