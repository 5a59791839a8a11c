/*
 * Game events set the texts and a target fill, and Update moves the visible bar towards that
 * target a little each frame. The object hides itself until a level starts and again when it is
 * passed or failed. Its subscriptions are kept while it is hidden, since the start event is what
 * shows it again.
 */
#include "game/ui/LevelProgress.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/LevelsSystem.h"
#include "game/fighters/EnemySpawner.h"

namespace game {

std::string LevelProgress::EnemiesLeftText(int left) {
    return std::to_string(left) + (left > 1 ? " players left" : " player left");
}

void LevelProgress::Start() {
    GetSceneObject().SetActive(false);
    GameController* gc = GameController::Instance();
    gc->LevelStarted.Subscribe(this, &LevelProgress::OnLevelStarted);
    gc->LevelPassed.Subscribe(this, &LevelProgress::OnLevelCompleted);
    gc->LevelFailed.Subscribe(this, &LevelProgress::OnLevelCompleted);
    EnemySpawner::Instance()->EnemyDead.Subscribe(this, &LevelProgress::OnLevelProgressChanged);
    m_Subscribed = true;
}

void LevelProgress::OnDestroy() {
    // Without a finished Start there is nothing to unsubscribe.
    if (!m_Subscribed) return;
    if (GameController* gc = GameController::Instance()) {
        gc->LevelStarted.Unsubscribe(this, &LevelProgress::OnLevelStarted);
        gc->LevelPassed.Unsubscribe(this, &LevelProgress::OnLevelCompleted);
        gc->LevelFailed.Unsubscribe(this, &LevelProgress::OnLevelCompleted);
    }
    if (EnemySpawner* spawner = EnemySpawner::Instance())
        spawner->EnemyDead.Unsubscribe(this, &LevelProgress::OnLevelProgressChanged);
}

void LevelProgress::OnLevelStarted() {
    // A new level starts from an empty bar at once, not by draining the last one.
    m_Fill->SetFillAmount(0);
    // The target is reset along with the visible fill, or Update would move the bar back towards
    // the last level's value.
    m_TargetFill = 0;
    // Taken once per level: it fixes the share of the bar that each death is worth.
    m_EnemiesCount = EnemySpawner::Instance()->EnemiesCount();
    m_EnemiesDead = 0;
    // Wide sums: the level numbers shown can never wrap, whatever the index holds.
    const long long index = LevelsSystem::Instance()->CurrentLevelIndex;
    // The index counts from zero, so index 4 shows 5 here and 6 as the next level.
    m_Prev->SetText(std::to_string(index + 1));
    m_Next->SetText(std::to_string(index + 2));
    GetSceneObject().SetActive(true);
    m_EnemiesLeft->SetText(EnemiesLeftText(m_EnemiesCount));
}

void LevelProgress::OnLevelProgressChanged() {
    ++m_EnemiesDead;
    // With 4 enemies each death adds 0.25, so two deaths put the target at 0.5 and the bar follows
    // in Update.
    m_TargetFill += 1.0f / static_cast<float>(m_EnemiesCount);
    m_EnemiesLeft->SetText(EnemiesLeftText(m_EnemiesCount - m_EnemiesDead));
}

void LevelProgress::OnLevelCompleted() { GetSceneObject().SetActive(false); }

void LevelProgress::Update() {
    float fill = m_Fill->FillAmount();
    if (fill == m_TargetFill) return;
    float step = engine::Time::DeltaTime();  // one full bar per second
    // The last step is cut short at the target: from 0.245 with a step of 0.016 and a target of
    // 0.25, the bar is set to 0.25, not 0.261.
    m_Fill->SetFillAmount(fill < m_TargetFill ? std::min(fill + step, m_TargetFill) : std::max(fill - step, m_TargetFill));
}

}  // namespace game
