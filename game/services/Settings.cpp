/*
 * Routes every way of opening or closing the panel into Show, which keeps m_Show, the animator,
 * the focus scope and the back-key registration in step. The settings button, the back key, a
 * touch outside and the end of a level each get there through a small method of their own. The
 * toggles bypass Show: they flip a service's switch and redraw one picture from the result.
 */
#include "game/services/Settings.h"

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusScope.h"
#include "game/core/GameController.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/Touch.h"
#include "game/services/AudioSystem.h"
#include "game/services/MappingController.h"
#include "game/services/Vibrator.h"

namespace game {

Settings::Settings() : ShowID(engine::Animator::StringToHash("Show")) {}

void Settings::Start() {
    engine::Ref<Settings> self(this);
    // The listeners outlive this helper, so each carries its own copy of the Ref and the method
    // pointer. A click that comes after the component is destroyed gets null from Get and does
    // nothing.
    auto on = [self](void (Settings::*m)()) {
        return [self, m] { if (Settings* s = self.Get()) (s->*m)(); };
    };
    if (m_SettingsButton) m_SettingsButton->OnClick().AddListener(on(&Settings::ToggleMenu));
    if (m_MusicButton) m_MusicButton->OnClick().AddListener(on(&Settings::ToggleMusic));
    if (m_SoundsButton) m_SoundsButton->OnClick().AddListener(on(&Settings::ToggleSounds));
    if (m_VibroButton) m_VibroButton->OnClick().AddListener(on(&Settings::ToggleVibro));

    if (auto* gc = GameController::Instance()) {
        gc->LevelFailed.Subscribe(this, &Settings::OnLevelEnded);
        gc->LevelPassed.Subscribe(this, &Settings::OnLevelEnded);
    }
    if (m_Focus) m_Focus->SetOpen(m_Show);

    AudioSystem* audio = AudioSystem::Instance();
    Vibrator* vibrator = Vibrator::Instance();
    // A missing service counts as switched off, so its picture starts as m_Off.
    SetPicture(m_MusicBack.Get(), audio && audio->MusicActive());
    SetPicture(m_SoundBack.Get(), audio && audio->SoundsActive());
    SetPicture(m_VibroBack.Get(), vibrator && vibrator->VibratorActive());
}

void Settings::OnDestroy() {
    for (auto* b : {m_SettingsButton.Get(), m_MusicButton.Get(), m_SoundsButton.Get(), m_VibroButton.Get()})
        if (b) b->OnClick().RemoveAllListeners();
    if (auto* gc = GameController::Instance()) {
        gc->LevelFailed.Unsubscribe(this, &Settings::OnLevelEnded);
        gc->LevelPassed.Unsubscribe(this, &Settings::OnLevelEnded);
    }
}

void Settings::ToggleMenu() { Show(!m_Show); }

void Settings::Show(bool show) {
    if (m_Animator) m_Animator->SetBool(ShowID, show);
    m_Show = show;
    if (m_Focus) {
        // Opened during a level, the panel leaves the arrows to the stick (Tab still walks it).
        GameController* gc = GameController::Instance();
        // Decided afresh on each opening, before the scope opens. For example, with CanPlayPlayer
        // true the scope gets false; without a GameController it gets true and the arrows walk the
        // panel.
        if (show) m_Focus->SetTakesDirections(!(gc && gc->CanPlayPlayer()));
        m_Focus->SetOpen(show);
    }
    // BackAction::Of builds a new action each time, which still matches the registered one because
    // target and method are equal. Showing an open panel therefore adds no second entry, and
    // hiding a closed one removes nothing.
    MappingController* mapping = MappingController::Instance();
    if (!mapping) return;
    if (show)
        mapping->RegisterBackMapping(BackAction::Of(this, &Settings::Back));
    else
        mapping->UnregisterBackMapping(BackAction::Of(this, &Settings::Back));
}

void Settings::Back() { Show(false); }

void Settings::OnLevelEnded() {
    if (m_Show) Show(false);
}

void Settings::ToggleMusic() {
    AudioSystem* audio = AudioSystem::Instance();
    if (!audio) return;
    audio->MusicActive(!audio->MusicActive());
    // The value is read back from the service, so the picture follows what it actually holds.
    SetPicture(m_MusicBack.Get(), audio->MusicActive());
}

void Settings::ToggleSounds() {
    AudioSystem* audio = AudioSystem::Instance();
    if (!audio) return;
    audio->SoundsActive(!audio->SoundsActive());
    SetPicture(m_SoundBack.Get(), audio->SoundsActive());
}

void Settings::ToggleVibro() {
    Vibrator* vibrator = Vibrator::Instance();
    if (!vibrator) return;
    vibrator->VibratorActive(!vibrator->VibratorActive());
    SetPicture(m_VibroBack.Get(), vibrator->VibratorActive());
}

void Settings::SetPicture(engine::Image* image, bool on) const {
    if (image) image->SetSprite(on ? m_On : m_Off);
}

engine::Camera* Settings::Camera() {
    // Looked up on first use and again whenever the kept Ref has become null, as when the camera
    // was destroyed.
    if (!m_Camera) m_Camera = engine::Camera::Main();
    return m_Camera.Get();
}

void Settings::Update() {
    if (!m_Show || !Touch::HasInput() || !m_SettingsRect) return;
    glm::vec2 p(Touch::Position());
    if (!engine::RectTransformUtility::RectangleContainsScreenPoint(*m_SettingsRect, p, Camera())) Show(false);
}

}  // namespace game
