#include "game/fighters/Joystick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/GameController.h"
#include "engine/maths/Maths.h"

namespace game {

using engine::RectTransformUtility::ScreenPointToLocalPointInRectangle;

void Joystick::HandleRange(float v) { handleRange = std::abs(v); }
void Joystick::DeadZone(float v) { deadZone = std::abs(v); }

float Joystick::Horizontal() const { return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x; }
float Joystick::Vertical() const { return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y; }

bool Joystick::Visible() const { return background && background->GetSceneObject().ActiveSelf(); }

glm::vec2 Joystick::Normalised(glm::vec2 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec2(0);
}

const engine::Camera* Joystick::ConversionCamera() const {
    return engine::RectTransformUtility::ConversionCamera(*background, cam.Get());
}

void Joystick::Start() {
    cam = engine::Camera::Main();
    // Values set in the scene go straight into the public fields and bypass the setters, so the
    // sign is removed here as well.
    handleRange = std::abs(handleRange);
    deadZone = std::abs(deadZone);
    baseRect = GetComponent<engine::RectTransform>();
    canvas = GetComponentInParent<engine::Canvas>();
    if (!canvas) engine::Log::Error("The Joystick is not placed inside a canvas");

    // The drag step takes the background's origin as its centre, which holds only with a centred
    // pivot.
    background->SetPivot({0.5f, 0.5f});
    handle->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    handle->SetPivot({0.5f, 0.5f});
    handle->SetAnchoredPosition({0, 0});

    GameController* gc = GameController::Instance();
    gc->LevelSetuped.Subscribe(this, &Joystick::OnLevelSetuped);
    gc->LevelFailed.Subscribe(this, &Joystick::Stop);
    gc->LevelPassed.Subscribe(this, &Joystick::Stop);
    m_Subscribed = true;

    background->GetSceneObject().SetActive(false);
}

void Joystick::OnDestroy() {
    if (!m_Subscribed) return;
    // The controller may already be gone when the scene shuts down.
    if (GameController* gc = GameController::Instance()) {
        gc->LevelSetuped.Unsubscribe(this, &Joystick::OnLevelSetuped);
        gc->LevelFailed.Unsubscribe(this, &Joystick::Stop);
        gc->LevelPassed.Unsubscribe(this, &Joystick::Stop);
    }
}

void Joystick::OnPointerDown(const engine::PointerEventData& e) {
    if (!active) return;
    OnDrag(e);  // measured from where the background stood before this press
    background->SetAnchoredPosition(ScreenPointToAnchoredPosition(e.Position));
    background->GetSceneObject().SetActive(true);
}

namespace {

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void Joystick::OnDrag(const engine::PointerEventData& e) {
    // Without a canvas there is no scale to measure the finger by; the fault was logged at
    // start-up and the stick stays still rather than reporting nonsense.
    if (!active || !canvas) return;
    const engine::Camera* c = ConversionCamera();
    glm::vec2 centre = engine::RectTransformUtility::WorldToScreenPoint(c, glm::vec3(background->LocalToWorld()[3]));
    glm::vec2 radius = background->Size() * 0.5f;
    input = (e.Position - centre) / (radius * canvas->ScaleFactor());
    FormatInput();
    float magnitude = glm::length(input);
    glm::vec2 normalised = Normalised(input);
    // A finger far off the screen (the mouse held outside the window, a script's huge
    // coordinate) overflows the push or its squared length; measured again without overflow
    // it is simply a full push that way. Every push that fits keeps the float result above.
    if (!Finite(input) || !std::isfinite(magnitude)) MeasureFarPush(e.Position, centre, radius, magnitude, normalised);
    HandleInput(magnitude, normalised, radius, c);
    handle->SetAnchoredPosition(input * radius * handleRange);
}

void Joystick::MeasureFarPush(glm::vec2 finger, glm::vec2 centre, glm::vec2 radius, float& magnitude,
                              glm::vec2& normalised) {
    const glm::dvec2 unit = glm::dvec2(radius) * static_cast<double>(canvas->ScaleFactor());
    glm::dvec2 push = glm::dvec2(finger) - glm::dvec2(centre);
    // A background of no size (or a canvas of no scale) has no rim to measure by: no push.
    push.x = unit.x > 0 ? push.x / unit.x : 0;
    push.y = unit.y > 0 ? push.y / unit.y : 0;
    if (!std::isfinite(push.x) || !std::isfinite(push.y)) push = glm::dvec2(0);  // not a place at all
    if (axisOptions == AxisOptions::Horizontal) push.y = 0;
    else if (axisOptions == AxisOptions::Vertical) push.x = 0;
    // Doubles hold the quotient of any two floats, and hypot squares nothing.
    const double length = engine::maths::Hypot(push.x, push.y);
    normalised = length > 1e-5 ? glm::vec2(push / length) : glm::vec2(0);
    magnitude = static_cast<float>(std::min(length, static_cast<double>(std::numeric_limits<float>::max())));
    // Left as measured only when it is inside the rim, where it fits a float.
    input = length <= 1 ? glm::vec2(push) : normalised;
}

void Joystick::DragBackground(float magnitude, glm::vec2 normalised, glm::vec2 radius, float threshold) {
    const glm::vec2 from = background->AnchoredPosition();
    const glm::vec2 difference = normalised * (magnitude - threshold) * radius;
    glm::dvec2 to = glm::dvec2(from + difference);
    // Far pushes overflow the float sum; the move is the same, the background just stops at
    // the touch area's edge.
    if (!Finite(from + difference))
        to = glm::dvec2(from) + glm::dvec2(normalised) * (static_cast<double>(magnitude) - threshold) * glm::dvec2(radius);
    background->SetAnchoredPosition(KeepOnTouchArea(to));
}

glm::vec2 Joystick::KeepOnTouchArea(glm::dvec2 anchored) const {
    if (!baseRect) return Finite(glm::vec2(anchored)) ? glm::vec2(anchored) : glm::vec2(0);
    // The anchored positions of the touch area's own points, as ScreenPointToAnchoredPosition
    // makes them: a finger on the area never leaves it, so no such press or drag is changed.
    const glm::dvec2 size(baseRect->Size());
    const glm::dvec2 anchor(background->AnchorMax());
    const glm::dvec2 low = -anchor * size, high = (glm::dvec2(1) - anchor) * size;
    // fmax before fmin: a NaN lands on the low edge instead of passing through.
    return glm::vec2(std::fmin(std::fmax(anchored.x, low.x), high.x), std::fmin(std::fmax(anchored.y, low.y), high.y));
}

void Joystick::HandleInput(float magnitude, glm::vec2 normalised, glm::vec2, const engine::Camera*) {
    if (magnitude <= deadZone) input = glm::vec2(0);
    else if (magnitude > 1) input = normalised;
}

void Joystick::FormatInput() {
    if (axisOptions == AxisOptions::Horizontal) input.y = 0;
    else if (axisOptions == AxisOptions::Vertical) input.x = 0;
}

float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0) return 0;
    float sign = value > 0 ? 1.0f : -1.0f;
    if (axisOptions != AxisOptions::Both) return sign;
    glm::vec2 up(0, 1);
    float lengths = glm::length(input) * glm::length(up);
    float angle = 0;
    if (lengths >= 1e-15f) angle = glm::degrees(engine::maths::Acos(glm::clamp(glm::dot(input, up) / lengths, -1.0f, 1.0f)));
    if (snapAxis == AxisOptions::Horizontal) return (angle < 22.5f || angle > 157.5f) ? 0.0f : sign;
    if (snapAxis == AxisOptions::Vertical) return (angle > 67.5f && angle < 112.5f) ? 0.0f : sign;
    return value;
}

void Joystick::OnPointerUp(const engine::PointerEventData&) {
    background->GetSceneObject().SetActive(false);
    input = glm::vec2(0);
    handle->SetAnchoredPosition({0, 0});
}

glm::vec2 Joystick::ScreenPointToAnchoredPosition(glm::vec2 screenPosition) const {
    glm::vec2 local;
    if (!baseRect || !ScreenPointToLocalPointInRectangle(*baseRect, screenPosition, cam.Get(), local)) return {0, 0};
    glm::vec2 size = baseRect->Size();
    return KeepOnTouchArea(glm::dvec2(local - background->AnchorMax() * size + baseRect->Pivot() * size));
}

void Joystick::Stop() {
    // Cleared before the release, so drags from a finger still down return early and cannot refill
    // the input.
    active = false;
    OnPointerUp(engine::PointerEventData{});  // released by the level's end, not by a finger
}

void Joystick::OnLevelSetuped() { active = true; }

}  // namespace game
