/*
 * Converts the joystick's home point and size into screen terms and hands them to the input layer.
 */
#include "game/fighters/VirtualStick.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/fighters/Joystick.h"

namespace game {

void VirtualStick::Publish() const {
    const Joystick* stick = m_Joystick.Get();
    if (!stick || !stick->background) return;
    const engine::Canvas* canvas = stick->GetComponentInParent<engine::Canvas>();
    // A background 200 wide at scale 1.5 gives a radius of 150; with no canvas it is 100.
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // A push of length 1 is the finger on the background's rim.
    const float radius = stick->background->Size().x * 0.5f * scale;
    engine::Input::SetStickGeometry(m_Home * engine::Input::ScreenSize(), radius);
}

}  // namespace game
