#include "game/ui/TutorialHand.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/maths/Maths.h"

namespace game {

namespace {
constexpr float TwoPi = 6.2831853f;
constexpr float PressedScale = 0.88f;
// Of each loop: the first part presses down, the last part lifts; the drag fills the middle.
constexpr float PressPart = 0.12f;
}  // namespace

glm::vec2 TutorialHand::PositionAt(float t) const {
    const float u = std::fmod(std::max(t, 0.0f), m_Period) / m_Period;
    // The drag runs over the middle of the loop, eased in and out so the thumb slows at the turns.
    const float d = std::clamp((u - PressPart) / (1 - 2 * PressPart), 0.0f, 1.0f);
    const float a = TwoPi * (0.5f - 0.5f * engine::maths::Cos(3.1415927f * d));
    return m_Centre + glm::vec2(m_Reach.x * engine::maths::Sin(a), m_Reach.y * engine::maths::Sin(2 * a));
}

float TutorialHand::PressAt(float t) const {
    const float u = std::fmod(std::max(t, 0.0f), m_Period) / m_Period;
    if (u < PressPart) return u / PressPart;
    if (u > 1 - PressPart) return (1 - u) / PressPart;
    return 1;
}

void TutorialHand::OnEnable() { m_Started = engine::Time::Now(); }

void TutorialHand::Update() {
    const float t = static_cast<float>(engine::Time::Now() - m_Started);
    if (auto* rt = GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(PositionAt(t));
    const float s = 1 + (PressedScale - 1) * PressAt(t);
    GetTransform().SetLocalScale(glm::vec3(s, s, 1));
}

}  // namespace game
