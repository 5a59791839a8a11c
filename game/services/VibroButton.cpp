/*
 * Connects the object's Button to the Vibrator's switch and picks the sprite from the value the
 * service reports after each press.
 */
#include "game/services/VibroButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/services/Vibrator.h"

namespace game {

void VibroButton::Start() {
    engine::Button* button = GetSceneObject().GetComponent<engine::Button>();
    if (!button) return;
    engine::Ref<VibroButton> self(this);
    button->OnClick().AddListener([self] { if (VibroButton* v = self.Get()) v->ToggleVibro(); });
    // The cast gives null when the button's graphic is not an Image; presses then still toggle
    // vibration, and Show simply has nothing to draw on.
    m_Image = dynamic_cast<engine::Image*>(button->TargetGraphic());
    Vibrator* vibrator = Vibrator::Instance();
    Show(vibrator && vibrator->VibratorActive());
}

void VibroButton::ToggleVibro() {
    Vibrator* vibrator = Vibrator::Instance();
    if (!vibrator) return;
    vibrator->VibratorActive(!vibrator->VibratorActive());
    Show(vibrator->VibratorActive());
}

void VibroButton::Show(bool on) {
    if (m_Image) m_Image->SetSprite(on ? m_On : m_Off);
}

}  // namespace game
