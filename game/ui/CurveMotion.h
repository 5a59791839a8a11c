#pragma once
// CurveMotion: moves a UI element on a curve rather than a straight line, in one of two ways.
//
// - SetupWorld(worldPos, target) prepares a bent start-to-target motion: the start is the screen
//   point of worldPos, the end the target's screen point, both measured from the screen centre
//   (the anchored space of an element anchored at the centre of a full-screen canvas). Move then
//   advances it one frame: the straight motion's point, with x and y scaled by
//   1 + m_Multiplicator × one of the configured curves (picked at random per motion) at the
//   motion's progress. Each SetupWorld multiplies m_Multiplicator by a random factor from
//   [0.5, 1.5], so the strength drifts from one motion to the next. Move is not driven by a hook:
//   the owner of the motion calls it once a frame.
// - SetupScreenRect(start, target) places the element at start and hands it to a Bézier path
//   tween to the target (TweenPathExtensions), bent to the left or below at random, with a random
//   bend of at most 0.5 and a random duration of 0.75 to 1.25 s. The tween ends on its own.
//
// Completed is raised by Move once the motion has run m_TotalTime, and again on every later call.
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace game {

class CurveMotion : public engine::ComponentT<CurveMotion> {
public:
    // Configured.
    float m_TotalTime = 1;
    float m_Multiplicator = 50;
    std::vector<engine::AnimationCurve> m_CurveX;  // not empty
    std::vector<engine::AnimationCurve> m_CurveY;  // not empty

    engine::Event<CurveMotion*> Completed;

    void SetupWorld(glm::vec3 worldPos, const engine::RectTransform& target);
    void SetupScreenRect(const engine::RectTransform& start, const engine::RectTransform& target);
    // One frame of the motion prepared by SetupWorld.
    void Move();

    glm::vec2 Start() const { return m_Start; }
    glm::vec2 Target() const { return m_Target; }
    float CurrentTime() const { return m_CurrentTime; }

private:
    void Clear();
    engine::RectTransform* Rect();
    static bool RandBool();

    glm::vec2 m_Target{0};
    glm::vec2 m_Start{0};
    float m_CurrentTime = 0;
    engine::AnimationCurve m_X;
    engine::AnimationCurve m_Y;
    engine::Ref<engine::RectTransform> m_Rect;
};

}  // namespace game
