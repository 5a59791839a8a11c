#pragma once
// Settings: the settings button and its small panel of three toggles (music, sounds,
// vibration) and the "Save replay" button. Each toggle flips its service's switch and shows the
// on or off picture for the new value. The replay button is the front end's to hear (a replay
// is made of what the front end recorded); here it is only one more button of the panel. The
// panel's look is left to its animator, driven by the one bool "Show"; the component only sets
// the bool.
//
// While the panel is open its Back is on the back-key stack (registered on opening, removed on
// closing, wherever it lies by then), so the back key closes it before it reaches the exit
// dialog. A finger going down outside m_SettingsRect closes it too, on that very frame: the test
// looks at touches on every frame a finger is down, not at releases.
// The end of a level (won or lost) closes it, as it closes the exit dialog: the panel never
// stays open over the win or lose card. While open, its switches and the replay button are the
// keys' focus order (m_Focus, opened and closed with the panel).
// The pictures are set on the first frame and then only by this panel's own toggles; a change
// made elsewhere (another vibration button) is not followed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine { class Animator; class Button; class Camera; class FocusScope; class Image; class RectTransform; }

namespace game {

class Settings : public engine::ComponentT<Settings> {
public:
    Settings();

    // Configured in the scene.
    engine::Ref<engine::Animator> m_Animator;  // has a bool parameter "Show"; starts hidden
    engine::Ref<engine::Button> m_SettingsButton;
    engine::Ref<engine::Button> m_MusicButton;
    engine::Ref<engine::Button> m_SoundsButton;
    engine::Ref<engine::Button> m_VibroButton;
    engine::Ref<engine::Button> m_SaveReplayButton;
    engine::Ref<engine::RectTransform> m_SettingsRect;
    engine::Ref<engine::Image> m_MusicBack;
    engine::Ref<engine::Image> m_SoundBack;
    engine::Ref<engine::Image> m_VibroBack;
    engine::SpritePtr m_On;
    engine::SpritePtr m_Off;
    engine::Ref<engine::FocusScope> m_Focus;  // the panel's focus order; open while the panel is

    bool IsShown() const { return m_Show; }

protected:
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void ToggleMenu();
    void Show(bool show);
    void Back();
    void OnLevelEnded();
    void ToggleMusic();
    void ToggleSounds();
    void ToggleVibro();
    void SetPicture(engine::Image* image, bool on) const;
    engine::Camera* Camera();

    const int ShowID;
    bool m_Show = false;
    engine::Ref<engine::Camera> m_Camera;
};

}  // namespace game
