#include "game/services/AudioSystem.h"

#include <string>

#include "engine/platform/Preferences.h"
#include "game/core/GameLog.h"

namespace game {

namespace {
// The effects are mixed at their final level in the clips themselves, so every request plays at
// the source's volume and the clip's own pitch.
constexpr float EffectVolumeScale = 1.0f;
constexpr float EffectPitch = 1.0f;
// A bot's throw sits under the player's: there can be four of them at once.
constexpr float BotThrowVolumeScale = 0.45f;
// The roulette's ticks climb a semitone-ish a step over its nine steps.
constexpr float RouletteStepPitch = 0.06f;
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

float AudioSystem::Drift() {
    m_PitchState ^= m_PitchState << 13;
    m_PitchState ^= m_PitchState >> 17;
    m_PitchState ^= m_PitchState << 5;
    const float u = static_cast<float>(m_PitchState >> 8) / static_cast<float>(1u << 24);  // [0, 1)
    return 1.0f + PitchSpread * (2.0f * u - 1.0f);
}

void AudioSystem::PlayThrow(bool byPlayer) {
    GameLog::Record("PlayThrow", byPlayer ? "Player" : "Bot");
    if (m_Storage) PlaySound(m_Storage->Throw(), byPlayer ? EffectVolumeScale : BotThrowVolumeScale, Drift());
}

void AudioSystem::PlayCut() {
    GameLog::Record("PlayCut");
    if (m_Storage) PlaySound(m_Storage->Cut(), EffectVolumeScale, Drift());
}

void AudioSystem::PlayCoin() {
    GameLog::Record("PlayCoin");
    if (m_Storage) PlaySound(m_Storage->Coin(), EffectVolumeScale, Drift());
}

void AudioSystem::PlayPickup() {
    GameLog::Record("PlayPickup");
    if (m_Storage) PlaySound(m_Storage->Pickup(), EffectVolumeScale, Drift());
}

void AudioSystem::PlayDeath() {
    GameLog::Record("PlayDeath");
    if (m_Storage) PlaySound(m_Storage->Death(), EffectVolumeScale, Drift());
}

void AudioSystem::PlayRouletteStep(int step) {
    GameLog::Record("PlayRouletteStep", std::to_string(step));
    if (m_Storage) PlaySound(m_Storage->ButtonClick(), EffectVolumeScale, 1.0f + RouletteStepPitch * static_cast<float>(step));
}

void AudioSystem::PlayUnlock() {
    GameLog::Record("PlayUnlock");
    if (m_Storage) PlaySound(m_Storage->Win(), EffectVolumeScale, EffectPitch);
}

void AudioSystem::PlaySound(const engine::AudioClipPtr& clip, float volumeScale, float pitch) {
    m_LastPitch = pitch;
    if (!m_SoundsSource) return;
    // The pitch goes with the shot, not the source: setting the source's pitch would bend every
    // effect still sounding on it as well.
    m_SoundsSource->PlayOneShot(clip, volumeScale, pitch);
}

void AudioSystem::PlayMusic(const engine::AudioClipPtr& clip, bool loop) {
    if (!m_MusicSource) return;
    m_MusicSource->SetClip(clip);
    m_MusicSource->SetLoop(loop);
    m_MusicSource->Play();
}

}  // namespace game
