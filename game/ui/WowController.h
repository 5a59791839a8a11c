#pragma once
// WowController: the praise popup for the player's saw hitting a fighter. The first hit of a
// streak shows a random praise word; each further hit before the popup hides shows the
// multi-hit word above that same praise word ("Double\nGreat!"). Every hit re-colours and
// re-tilts the text, punches its scale and pushes the hide time to 0.75 s after itself; when
// that time comes the text shrinks to nothing and the streak ends.
//
// The text object itself stays active; hiding only scales it to zero. The controller's own
// object is shown at LevelStarted and hidden at LevelPassed / LevelFailed; while hidden its
// hide timer does not run, so a streak left pending at a level's end ends on the first frame of
// the next level (or carries on if a hit comes first).
//
// Hits past the fifth of one streak keep the last multi-hit word ("Penta"): there is no word for
// them, and the popup must never stand in the way of the cut that follows it.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "game/core/Singleton.h"

namespace engine { class Text; }

namespace game {

class WowController : public Singleton<WowController> {
public:
    engine::Ref<engine::Text> m_Wow;    // configured: the popup text
    std::vector<glm::vec4> m_Colors;    // configured: the colours a popup may take; not empty

    // Heard from GameController::PlayerSawStruck: the player's saw struck a fighter, before the cut.
    void Wow();

    int WowActive() const { return m_WowActive; }
    double TimeToHide() const { return m_TimeToHide; }
    const std::string& LastWow() const { return m_LastWow; }
    bool HidePending() const { return static_cast<bool>(m_HideWow); }

    const std::vector<std::string>& Wows() const { return m_Wows; }
    const std::vector<std::string>& Counters() const { return m_Counters; }

    static constexpr double ShowTime = 0.75;   // from the latest hit to the shrink
    static constexpr float ShrinkTime = 0.1f;
    static constexpr float PunchTime = 0.5f;
    static constexpr float MaxTilt = 20.0f;    // degrees either way

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show();
    void Hide();
    void HideWow();

    int m_WowActive = 0;
    double m_TimeToHide = 0;
    std::string m_LastWow;
    std::function<void()> m_HideWow;
    std::vector<std::string> m_Wows{"Wow!", "Great!", "Perfect!", "Cool!"};
    std::vector<std::string> m_Counters{"Double", "Triple", "Quadro", "Penta"};
    bool m_Subscribed = false;
};

}  // namespace game
