#pragma once
// Joystick: the on-screen stick. It sits on a UI rect (the touch area) and turns the press, drag
// and release of a finger on that rect into `input`, a vector of length at most 1 in units of
// the background's radius. The background is shown where the finger goes down and hidden when it
// lifts; the knob follows the finger inside it. The level flow switches the stick off at a win
// or loss (it is released at once, even under a finger that stays down) and on again at the next
// set-up.
//
// Invariants after start-up: handleRange and deadZone are not negative; input has length at most
// 1 after every drag; the knob's anchors and pivot and the background's pivot are the centre.
//
// The drag step measures from where the background stands before a press moves it, so a stick
// pressed away from its last place reports a full push until the first drag (the Dynamic and
// Variable types move the background first and report nothing instead).
//
// Any finite finger position gives a finite input and keeps the background on the touch area:
// a finger far off the screen is a full push towards it.
//
// Every screen conversion goes through the main camera, as far as the stick's canvas is seen
// through one: on an overlay canvas the screen itself is the canvas plane and no camera is used.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace game {

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };
enum class JoystickType { Fixed = 0, Floating = 1, Dynamic = 2 };

class Joystick : public engine::ComponentT<Joystick>,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler {
public:
    // Configured in the scene.
    float handleRange = 1;  // knob travel, in background radii
    float deadZone = 0;     // input lengths up to this are no input
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::RectTransform> handle;

    float Horizontal() const;
    float Vertical() const;
    glm::vec2 Direction() const { return {Horizontal(), Vertical()}; }
    // Whether the background itself is switched on.
    bool Visible() const;
    glm::vec2 Input() const { return input; }
    bool Active() const { return active; }

    float HandleRange() const { return handleRange; }
    void HandleRange(float v);
    float DeadZone() const { return deadZone; }
    void DeadZone(float v);
    AxisOptions GetAxisOptions() const { return axisOptions; }
    void SetAxisOptions(AxisOptions a) { axisOptions = a; }
    bool SnapX() const { return snapX; }
    void SnapX(bool v) { snapX = v; }
    bool SnapY() const { return snapY; }
    void SnapY(bool v) { snapY = v; }

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) final;
    void OnPointerUp(const engine::PointerEventData& e) override;

protected:
    void Start() override;
    void OnDestroy() override;
    virtual void HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius, const engine::Camera* cam);
    // Always a point of the touch area (the nearest one for a point outside it).
    glm::vec2 ScreenPointToAnchoredPosition(glm::vec2 screenPosition) const;
    // The Dynamic move: the background follows the finger by (magnitude - threshold) radii
    // along normalised, and never past the touch area's edge.
    void DragBackground(float magnitude, glm::vec2 normalised, glm::vec2 radius, float threshold);
    // The anchored position nearest to `anchored` whose centre is on the touch area (any NaN
    // goes to the area's low edge), so the background stays where it can be seen and measured.
    glm::vec2 KeepOnTouchArea(glm::dvec2 anchored) const;
    // The length-safe unit vector of v (zero for a zero vector).
    static glm::vec2 Normalised(glm::vec2 v);

    engine::Ref<engine::RectTransform> baseRect;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Camera> cam;
    bool active = true;
    glm::vec2 input{0};

private:
    void FormatInput();
    // The drag step's measure for a finger so far off that the float push overflows.
    void MeasureFarPush(glm::vec2 finger, glm::vec2 centre, glm::vec2 radius, float& magnitude, glm::vec2& normalised);
    float SnapFloat(float value, AxisOptions snapAxis) const;
    void Stop();
    void OnLevelSetuped();
    // The camera this stick's conversions really use (none for an overlay canvas).
    const engine::Camera* ConversionCamera() const;
    bool m_Subscribed = false;
};

}  // namespace game
