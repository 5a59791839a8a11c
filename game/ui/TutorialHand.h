#pragma once
// TutorialHand: moves its rect in an endless drag over the stick area, so the move hint shows a
// thumb at work without words: it presses (shrinks a little) at the centre, drags out along a
// figure of eight and back, and lifts (grows back). The loop restarts whenever the hint is
// shown again.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine { class RectTransform; }

namespace game {

class TutorialHand : public engine::ComponentT<TutorialHand> {
public:
    // Configured.
    glm::vec2 m_Centre{0, 0};     // anchored position the drag loops around
    glm::vec2 m_Reach{220, 110};  // half the loop's width and height
    float m_Period = 1.8f;        // seconds for one loop

    // Where the hand is `t` seconds into its loop, and how much it is pressed (0 up, 1 down).
    glm::vec2 PositionAt(float t) const;
    float PressAt(float t) const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    double m_Started = 0;
};

}  // namespace game
