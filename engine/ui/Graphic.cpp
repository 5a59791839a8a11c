/*
 * Computes the colour a graphic is drawn with and whether a screen point hits it. A fade is stored
 * as two tints, a start time and a duration, and Tint evaluates it on demand, so no per-frame
 * update is needed.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

RectTransform* Graphic::GetRectTransform() const { return GetSceneObject().GetComponent<RectTransform>(); }

Canvas* Graphic::GetCanvas() const { return Canvas::RootOf(GetSceneObject()); }

void Graphic::CrossFadeColor(glm::vec4 target, float duration) {
    // Must come first, while the old fade's fields are intact: a fade from 1 to 0.5 interrupted
    // halfway continues from 0.75 without a jump.
    m_TintFrom = Tint();
    m_TintTo = target;
    m_TintStart = Time::Now();
    m_TintDuration = duration;
}

glm::vec4 Graphic::Tint() const {
    // Also keeps the division below from dividing by zero.
    if (m_TintDuration <= 0) return m_TintTo;
    float k = static_cast<float>((Time::Now() - m_TintStart) / m_TintDuration);
    return k >= 1 ? m_TintTo : glm::mix(m_TintFrom, m_TintTo, glm::max(k, 0.0f));
}

glm::vec4 Graphic::DrawColor() const {
    glm::vec4 c = m_Color * Tint();
    // Colour alpha 0.8, tint alpha 0.5 and group alpha 0.5 give 0.2.
    c.a *= CanvasGroup::AlphaAt(GetSceneObject());
    return c;
}

bool Graphic::ContainsScreenPoint(glm::vec2 screen) const {
    RectTransform* rt = GetRectTransform();
    if (!rt) return false;
    Canvas* c = GetCanvas();
    return RectTransformUtility::RectangleContainsScreenPoint(*rt, screen, c ? c->EventCamera() : nullptr);
}

}  // namespace engine
