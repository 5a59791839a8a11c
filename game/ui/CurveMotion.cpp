#include "game/ui/CurveMotion.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/ui/TweenPathExtensions.h"

namespace game {

namespace {

// Half the screen in whole pixels, the remainder dropped, as the centre the motion is measured from.
glm::vec2 HalfScreen() {
    const glm::vec2 s = engine::Input::ScreenSize();
    return {static_cast<float>(static_cast<int>(s.x) / 2), static_cast<float>(static_cast<int>(s.y) / 2)};
}

// Where a rect is now: laid out first, so a rect placed this frame is not read at its old place.
glm::vec3 WorldPosition(const engine::RectTransform& r) { return glm::vec3(r.LocalToWorld()[3]); }

}  // namespace

engine::RectTransform* CurveMotion::Rect() {
    if (!m_Rect) m_Rect = GetComponent<engine::RectTransform>();
    return m_Rect.Get();
}

bool CurveMotion::RandBool() { return engine::Random::Value() >= 0.5f; }

void CurveMotion::SetupWorld(glm::vec3 worldPos, const engine::RectTransform& target) {
    engine::Camera* cam = engine::Camera::Main();
    const glm::vec2 s = cam ? glm::vec2(cam->WorldToScreenPoint(worldPos)) : glm::vec2(worldPos);
    const glm::vec2 half = HalfScreen();
    m_Start = s - half;
    // The end is measured the way the start is: the target's screen point from the centre. (Its
    // anchored position alone would be in its own parent's frame, which need not be this one.)
    const engine::Camera* conv = engine::RectTransformUtility::ConversionCamera(target, cam);
    m_Target = engine::RectTransformUtility::WorldToScreenPoint(conv, WorldPosition(target)) - half;
    GetTransform().SetLocalPosition(glm::vec3(0));
    m_Multiplicator *= engine::Random::Range(0.5f, 1.5f);
    Clear();
}

void CurveMotion::Clear() {
    if (auto* r = Rect()) r->SetAnchoredPosition(m_Start);
    m_CurrentTime = 0;
    // A configuration fault (no curves) leaves the motion straight rather than crashing.
    if (!m_CurveX.empty()) m_X = m_CurveX[engine::Random::Range(0, static_cast<int>(m_CurveX.size()))];
    if (!m_CurveY.empty()) m_Y = m_CurveY[engine::Random::Range(0, static_cast<int>(m_CurveY.size()))];
}

void CurveMotion::Move() {
    m_CurrentTime += engine::Time::DeltaTime();
    const float tau = m_TotalTime > 0 ? m_CurrentTime / m_TotalTime : 1.0f;
    const float a = m_X.Evaluate(tau);  // the curves see the unclamped progress
    const float b = m_Y.Evaluate(tau);
    const float k = std::clamp(tau, 0.0f, 1.0f);
    const glm::vec2 p = m_Start + (m_Target - m_Start) * k;
    if (auto* r = Rect()) r->SetAnchoredPosition({p.x * (1 + m_Multiplicator * a), p.y * (1 + m_Multiplicator * b)});
    if (m_CurrentTime >= m_TotalTime) Completed.Raise(this);
}

void CurveMotion::SetupScreenRect(const engine::RectTransform& start, const engine::RectTransform& target) {
    m_Start = start.AnchoredPosition();
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(glm::vec3(0));
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    Clear();
    if (auto* r = Rect()) r->Layout();  // the path starts from where Clear put the element
    const float kof = std::min(engine::Random::Value() * engine::Random::Value(), 0.5f);
    const float time = engine::Random::Range(0.75f, 1.25f);
    const glm::vec3 end = WorldPosition(target);
    if (RandBool())
        TweenPathExtensions::DOMoveBizierHorizontal(t, end, time, false, kof, {}, engine::PathType::CatmullRom);
    else
        TweenPathExtensions::DOMoveBizierVertical(t, end, time, true, kof, {}, engine::PathType::CatmullRom);
}

}  // namespace game
