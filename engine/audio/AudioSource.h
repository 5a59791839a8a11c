#pragma once
// AudioSource: a component that plays clips through the process mixer.
//
//   source.SetClip(clip); source.SetLoop(true); source.SetPlayOnAwake(true);   // configuration
//   source.Play();  source.PlayOneShot(click, 0.8f);  source.Stop();           // game code
//
// Rules the game relies on:
// - A source sounds only while it is enabled and its object active in a loaded scene. Play and
//   PlayOneShot on any other source do nothing. Disabling it, deactivating its object or
//   destroying it stops everything it plays.
// - PlayOnAwake (on by default) plays the clip from the start every time the source starts
//   taking part: when its object enters the scene active, when the object is activated and when
//   the component is enabled again. So switching music off is SetEnabled(false); back on,
//   SetEnabled(true) (and a Play() after it restarts from the beginning too).
// - Pause holds one-shots too; a one-shot asked for while paused waits for UnPause.
// - Volume (0..1), Mute and Pitch apply at once to everything the source is playing, one-shots
//   included: a volume of 0 silences a source but leaves it playing. Pitch is the playback rate
//   (2 plays twice as fast and an octave up). Loop applies to the clip started by Play;
//   one-shots never loop.
// - IsPlaying is true while anything the source started is still sounding and it is not paused.
//   Without an audio device the positions advance with game time at the end of each frame, so
//   a one-shot ends after its length in headless runs too.
// - Copies (Instantiate) take the settings, never the playback.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class Scene;

// Gives the scene the clock that moves the mixer on by game time for its sources (one of the
// engine's systems, added by DefaultSystems).
void AddAudioClock(Scene& scene);

namespace detail {
// The source's mixer channel and its claim on the scene's audio clock. Copies start empty, so
// a cloned source has playback of its own; the destructor releases both.
class AudioLink {
public:
    AudioLink() = default;
    AudioLink(const AudioLink&) {}
    AudioLink& operator=(const AudioLink&) { return *this; }
    ~AudioLink() { Release(); }
    AudioMixer::ChannelId Channel() const { return m_Channel; }
    AudioMixer::ChannelId EnsureChannel(const AudioMixer::ChannelSettings& settings);
    void AttachClock(Scene* scene);
    void Release();

private:
    AudioMixer::ChannelId m_Channel = 0;
    Scene* m_Scene = nullptr;
};
}  // namespace detail

class AudioSource : public ComponentT<AudioSource> {
public:
    const AudioClipPtr& Clip() const { return m_Clip; }
    void SetClip(AudioClipPtr clip) { m_Clip = std::move(clip); }
    bool Loop() const { return m_Settings.Loop; }
    void SetLoop(bool loop);
    float Volume() const { return m_Settings.Volume; }
    void SetVolume(float volume);  // clamped to 0..1
    float Pitch() const { return m_Settings.Pitch; }
    void SetPitch(float pitch);    // clamped to 0..8
    bool Mute() const { return m_Settings.Mute; }
    void SetMute(bool mute);
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }

    // Plays Clip from its beginning (restarting it if it was playing) and unpauses.
    void Play();
    // Plays `clip` once over whatever else is playing, at Volume * volumeScale and at a rate of
    // Pitch * pitch: the shot's own pitch bends that shot alone, not what is already sounding.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1, float pitch = 1);
    void Stop();
    // Holds everything the source plays where it is; UnPause (or Play) carries on.
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    double Time() const;  // seconds into Clip of the sound started by Play; 0 when stopped

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool CanSound() const;
    void PushSettings();

    AudioClipPtr m_Clip;
    AudioMixer::ChannelSettings m_Settings;
    bool m_PlayOnAwake = true;
    detail::AudioLink m_Link;
};

}  // namespace engine
