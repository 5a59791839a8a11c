#pragma once
// LevelProgress: the bar at the top of the play screen. Its two ends show the current and the
// next level number, its fill grows by one share per bot killed (the share is fixed when the
// level starts, so kills after a loss cannot push it past the width of the bar for that level),
// and a line under it counts the opponents still alive.
//
// It hides itself on its first frame, so its object must be active as the scene loads; it shows
// at LevelStarted and hides at LevelPassed / LevelFailed. Kills heard while hidden still move
// the counters; the next LevelStarted resets everything. The visible fill chases the target at
// one full bar per second and never overshoots, so several kills in one frame still read as a
// smooth fill.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class Image; class Text; }

namespace game {

class LevelProgress : public engine::ComponentT<LevelProgress> {
public:
    engine::Ref<engine::Image> m_Fill;        // configured: a filled image, fill amount 0..1
    engine::Ref<engine::Text> m_Prev;         // configured: the current level number
    engine::Ref<engine::Text> m_Next;         // configured: the next level number
    engine::Ref<engine::Text> m_EnemiesLeft;  // configured: "N players left"

    float TargetFill() const { return m_TargetFill; }
    int EnemiesCount() const { return m_EnemiesCount; }
    int EnemiesDead() const { return m_EnemiesDead; }

    // "{n} players left" above one, "{n} player left" for one or none.
    static std::string EnemiesLeftText(int left);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnLevelStarted();
    void OnLevelCompleted();
    void OnLevelProgressChanged();

    float m_TargetFill = 0;
    int m_EnemiesCount = 0;
    int m_EnemiesDead = 0;
    bool m_Subscribed = false;
};

}  // namespace game
