#pragma once
// Graphic: the base of every drawn UI element (Image, Text). It has a colour, takes part in
// pointer hit tests when RaycastTarget is set, and carries a tint that button transitions fade
// (kept apart from Color, so a transition never overwrites the configured colour).
// The colour a renderer uses is DrawColor(): Color x tint, with alpha x the canvas groups above.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    glm::vec4 Color() const { return m_Color; }
    void SetColor(glm::vec4 c) { m_Color = c; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool v) { m_RaycastTarget = v; }

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;  // the root canvas above, or null

    // Fades the tint to `target` over `duration` seconds of game time (0: at once).
    void CrossFadeColor(glm::vec4 target, float duration);
    glm::vec4 Tint() const;
    glm::vec4 DrawColor() const;

    // Whether the screen point lies on this element as its canvas sees it.
    bool ContainsScreenPoint(glm::vec2 screen) const;

protected:
    Graphic() = default;

private:
    glm::vec4 m_Color{1};
    bool m_RaycastTarget = true;
    glm::vec4 m_TintFrom{1};
    glm::vec4 m_TintTo{1};
    double m_TintStart = 0;
    float m_TintDuration = 0;
};

}  // namespace engine
