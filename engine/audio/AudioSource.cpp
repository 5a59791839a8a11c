#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <map>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Moves the mixer on by game time once a frame, after destruction, for the scene's sources.
// One per scene that has sources, installed by the first source and removed with the last, so a
// scene with no sound pays nothing. The mixer ignores it while a device is the clock.
class AudioClock : public SceneSystem {
public:
    void EndOfFrame() override { AudioMixer::Instance().Advance(engine::Time::DeltaTime()); }
};

struct ClockEntry {
    std::unique_ptr<AudioClock> Clock;
    int Users = 0;
};
// Game thread only, like the scene itself.
std::map<Scene*, ClockEntry>& Clocks() {
    static std::map<Scene*, ClockEntry> clocks;
    return clocks;
}
}  // namespace

namespace detail {

AudioMixer::ChannelId AudioLink::EnsureChannel(const AudioMixer::ChannelSettings& settings) {
    if (!m_Channel) m_Channel = AudioMixer::Instance().CreateChannel(settings);
    return m_Channel;
}

void AudioLink::AttachClock(Scene* scene) {
    if (m_Scene || !scene) return;
    m_Scene = scene;
    ClockEntry& e = Clocks()[scene];
    if (e.Users++ == 0) {
        e.Clock = std::make_unique<AudioClock>();
        scene->AddSystem(e.Clock.get());
    }
}

void AudioLink::Release() {
    if (m_Channel) AudioMixer::Instance().DestroyChannel(m_Channel);
    m_Channel = 0;
    if (!m_Scene) return;
    // Sources die before their scene (the scene's destructor frees its objects first), so the
    // scene is still there to take the clock back.
    auto it = Clocks().find(m_Scene);
    if (it != Clocks().end() && --it->second.Users == 0) {
        m_Scene->RemoveSystem(it->second.Clock.get());
        Clocks().erase(it);
    }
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

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip || !CanSound()) return;
    m_Link.AttachClock(GetSceneObject().GetScene());
    AudioMixer::Instance().PlayOneShot(m_Link.EnsureChannel(m_Settings), clip, volumeScale);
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
