#include "game/services/AudioSystem.h"

#include "engine/platform/Preferences.h"
#include "game/core/GameLog.h"

namespace game {

namespace {
// The effects are mixed at their final level in the clips themselves, so every request plays at
// the source's volume and the clip's own pitch.
constexpr float EffectVolumeScale = 1.0f;
constexpr float EffectPitch = 1.0f;
}  // namespace

void AudioSystem::OnAwake() {
    if (m_SoundsSource) m_DefaultSoundVolume = m_SoundsSource->Volume();
    MusicActive(engine::Preferences::GetInt(MusicActiveID, 1) != 0);
    SoundsActive(engine::Preferences::GetInt(SoundsActiveID, 1) != 0);
}

void AudioSystem::MusicActive(bool value) {
    if (value == m_MusicActive) return;
    m_MusicActive = value;
    engine::Preferences::SetInt(MusicActiveID, value ? 1 : 0);
    if (!m_MusicSource) return;
    // Disabling stops the music; enabling alone would restart it too (play on awake), but only
    // when the scene set it so: the explicit Play makes "on" mean "playing from the top" either way.
    m_MusicSource->SetEnabled(value);
    if (value) m_MusicSource->Play();
}

void AudioSystem::SoundsActive(bool value) {
    if (value == m_SoundsActive) return;
    m_SoundsActive = value;
    engine::Preferences::SetInt(SoundsActiveID, value ? 1 : 0);
    // Muted by volume, not by disabling: the source keeps taking part, so effects asked for
    // while the sounds are off stay silent even if they are still running when they come back on.
    if (m_SoundsSource) m_SoundsSource->SetVolume(value ? m_DefaultSoundVolume : 0.0f);
}

void AudioSystem::PlayButtonClick() {
    GameLog::Record("PlayButtonClick");
    if (m_Storage) PlaySound(m_Storage->ButtonClick(), EffectVolumeScale, EffectPitch);
}

void AudioSystem::PlayWin() {
    GameLog::Record("PlayWin");
    if (m_Storage) PlaySound(m_Storage->Win(), EffectVolumeScale, EffectPitch);
}

void AudioSystem::PlayLose() {
    GameLog::Record("PlayLose");
    if (m_Storage) PlaySound(m_Storage->Lose(), EffectVolumeScale, EffectPitch);
}

void AudioSystem::PlaySound(const engine::AudioClipPtr& clip, float volumeScale, float pitch) {
    if (!m_SoundsSource) return;
    m_SoundsSource->PlayOneShot(clip, volumeScale);
    m_SoundsSource->SetPitch(pitch);
}

void AudioSystem::PlayMusic(const engine::AudioClipPtr& clip, bool loop) {
    if (!m_MusicSource) return;
    m_MusicSource->SetClip(clip);
    m_MusicSource->SetLoop(loop);
    m_MusicSource->Play();
}

}  // namespace game
