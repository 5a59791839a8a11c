#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Moves the mixer on by game time once a frame, after destruction, for the scene's sources. Every
// scene has one, made with the scene; it runs only while the scene has sources, so a scene with
// no sound pays nothing. The mixer ignores it while a device is the clock.
class AudioClock final : public SceneSystem {
public:
    void EndOfFrame() override {
        if (Users > 0) AudioMixer::Instance().Advance(engine::Time::DeltaTime());
    }
    int Users = 0;
};
}  // namespace

void AddAudioClock(Scene& scene) { scene.AddSystem(std::make_unique<AudioClock>()); }

namespace detail {

AudioMixer::ChannelId AudioLink::EnsureChannel(const AudioMixer::ChannelSettings& settings) {
    if (!m_Channel) m_Channel = AudioMixer::Instance().CreateChannel(settings);
    return m_Channel;
}

void AudioLink::AttachClock(Scene* scene) {
    if (m_Scene || !scene) return;
    if (AudioClock* clock = scene->System<AudioClock>()) {
        ++clock->Users;
        m_Scene = scene;
    }
}

void AudioLink::Release() {
    if (m_Channel) AudioMixer::Instance().DestroyChannel(m_Channel);
    m_Channel = 0;
    if (!m_Scene) return;
    // Sources die before their scene's systems (the scene frees its objects first), so the
    // clock is still there to count them out.
    if (AudioClock* clock = m_Scene->System<AudioClock>()) --clock->Users;
    m_Scene = nullptr;
}

}  // namespace detail

bool AudioSource::CanSound() const {
    if (!IsActiveAndEnabled()) return false;
    const Scene* s = GetSceneObject().GetScene();
    return s && s->Loaded();
}

void AudioSource::PushSettings() {
    if (m_Link.Channel()) AudioMixer::Instance().SetSettings(m_Link.Channel(), m_Settings);
}

void AudioSource::SetLoop(bool loop) {
    m_Settings.Loop = loop;
    PushSettings();
}

void AudioSource::SetVolume(float volume) {
    m_Settings.Volume = std::clamp(volume, 0.0f, 1.0f);
    PushSettings();
}

void AudioSource::SetPitch(float pitch) {
    m_Settings.Pitch = std::clamp(pitch, 0.0f, 8.0f);
    PushSettings();
}

void AudioSource::SetMute(bool mute) {
    m_Settings.Mute = mute;
    PushSettings();
}

void AudioSource::Play() {
    if (!m_Clip || !CanSound()) return;
    // A source can be played by another component's creation hook before its own has run.
    m_Link.AttachClock(GetSceneObject().GetScene());
    AudioMixer::Instance().Play(m_Link.EnsureChannel(m_Settings), m_Clip);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale, float pitch) {
    if (!clip || !CanSound()) return;
    m_Link.AttachClock(GetSceneObject().GetScene());
    AudioMixer::Instance().PlayOneShot(m_Link.EnsureChannel(m_Settings), clip, volumeScale, pitch);
}

void AudioSource::Stop() {
    if (m_Link.Channel()) AudioMixer::Instance().Stop(m_Link.Channel());
}

void AudioSource::Pause() {
    if (m_Link.Channel()) AudioMixer::Instance().SetPaused(m_Link.Channel(), true);
}

void AudioSource::UnPause() {
    if (m_Link.Channel()) AudioMixer::Instance().SetPaused(m_Link.Channel(), false);
}

bool AudioSource::IsPlaying() const {
    return m_Link.Channel() && AudioMixer::Instance().IsPlaying(m_Link.Channel());
}

double AudioSource::Time() const {
    return m_Link.Channel() ? AudioMixer::Instance().Time(m_Link.Channel()) : 0.0;
}

void AudioSource::Awake() { m_Link.AttachClock(GetSceneObject().GetScene()); }

void AudioSource::OnEnable() {
    if (m_PlayOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { m_Link.Release(); }

}  // namespace engine
