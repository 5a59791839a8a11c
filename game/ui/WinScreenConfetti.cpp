/*
 * Each time the object is enabled, it resets every child rect to a place above the top edge and
 * gives it two tweens, a fall and a spin, that share one delay and one length. A sequence started
 * alongside them then switches the object off, which readies it for the next activation.
 */
#include "game/ui/WinScreenConfetti.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {
float Fraction(float x) { return x - std::floor(x); }
}  // namespace

void WinScreenConfetti::OnEnable() {
    auto* area = GetComponent<engine::RectTransform>();
    if (!area) return;
    const glm::vec2 size = area->Size();
    engine::Transform& self = GetTransform();
    for (size_t k = 0; k < self.ChildCount(); ++k) {
        auto* piece = self.GetChild(k)->GetSceneObject().GetComponent<engine::RectTransform>();
        if (!piece) continue;
        // Tweens from an earlier run would fight the new ones over position and rotation, so both
        // targets are cleared before the piece is placed.
        engine::Tween::Kill(*piece);
        engine::Tween::Kill(piece->GetTransform());
        // Golden-ratio steps spread the pieces evenly across the width without clumping.
        const float fk = static_cast<float>(k);
        // Child 0 gives 0.1 - 0.5 = -0.4 and child 1 gives 0.718 - 0.5 = 0.218: on a 1000-wide
        // area, x = -400 and about 218.
        const float x = (Fraction(fk * 0.618034f + 0.1f) - 0.5f) * size.x;
        const float delay = Fraction(fk * 0.377f) * m_MaxDelay;
        const float drift = (Fraction(fk * 0.7548f) - 0.5f) * 2 * m_Drift;
        // Starts 60 to 300 units above the top edge, so pieces with similar delays still enter at
        // different moments.
        const float startY = size.y * 0.5f + 60 + Fraction(fk * 0.291f) * 240;
        piece->SetAnchoredPosition({x, startY});
        piece->GetTransform().SetLocalEulerAngles({0, 0, fk * 37});
        engine::Tween::To<glm::vec2>([piece] { return piece->AnchoredPosition(); },
                                     [piece](glm::vec2 p) { piece->SetAnchoredPosition(p); },
                                     glm::vec2(x + drift, -size.y * 0.5f - 80), m_FallTime, *piece)
            .SetDelay(delay)
            .SetEase(engine::Ease::InSine);
        // Odd children turn one way and even ones the other, by 360, 540 or 720 degrees: child 0
        // gets -360, child 1 gets 540, child 2 gets -720.
        const float turns = (k % 2 ? 1.0f : -1.0f) * (360.0f + 180.0f * static_cast<float>(k % 3));
        engine::Tween::LocalRotate(piece->GetTransform(), {0, 0, turns}, m_FallTime, engine::RotateMode::FastBeyond360)
            .SetRelative()
            .SetDelay(delay)
            .SetEase(engine::Ease::Linear);
    }
    StartSequence(HideWhenDone());
}

engine::Sequence WinScreenConfetti::HideWhenDone() {
    // Each delay is below m_MaxDelay, so this wait outlasts every fall.
    co_await engine::Seconds(Duration());
    GetSceneObject().SetActive(false);
}

}  // namespace game
