#pragma once
// VibroButton: a single vibration toggle on its own object, apart from the settings panel. It
// shows its own pair of pictures, set on its first frame and then only by its own presses.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine { class Image; }

namespace game {

class VibroButton : public engine::ComponentT<VibroButton> {
public:
    // Configured in the scene.
    engine::SpritePtr m_On;
    engine::SpritePtr m_Off;

protected:
    void Start() override;

private:
    void ToggleVibro();
    void Show(bool on);

    engine::Ref<engine::Image> m_Image;  // the button's image, taken on the first frame
};

}  // namespace game
