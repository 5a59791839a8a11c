#pragma once
// AudioMixer: the one mixer of the process. It sums every playing voice into interleaved stereo
// float frames at 48 kHz, resampling each voice by linear interpolation for its pitch, applies
// the master volume and a soft limiter, and advances the voices as it goes.
//
// A channel is the mixer's side of one AudioSource: its volume, pitch, mute and loop settings,
// a main voice (Play) and any number of one-shot voices (PlayOneShot). Game code talks to
// AudioSource; the channel calls here are its plumbing.
//
// Threads: the game thread changes channels, the audio device's callback calls Mix. One mutex
// guards all of it; each side holds it briefly (a callback block of a few hundred frames).
//
// Clocks: with a device open the device's callback is the clock. Without one (headless runs,
// tests, or a machine with no sound card) Advance(seconds) moves the voices by game time
// instead, so a one-shot still ends after its length and IsPlaying turns false. Advance does
// nothing while a device is open, so the two clocks never both run.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioMixer {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;  // output frames are interleaved left, right
    // Gain changes (volume, mute) ramp over this many frames so they do not click.
    static constexpr int RampFrames = 256;

    static AudioMixer& Instance();

    // Mixes `frames` frames into `out` (2 * frames floats, overwritten) and advances the voices.
    void Mix(float* out, int frames);
    // Moves every voice on by `seconds` without producing sound. No-op while a device is open.
    void Advance(double seconds);
    // Mixes the next `seconds` into a new buffer, for tests and for writing a file to listen to.
    // Refused (silence, an error logged) while a device is open: it would steal the device's time.
    std::vector<float> RenderOffline(double seconds);

    void SetMasterVolume(float volume);
    float MasterVolume() const;
    bool DeviceDriven() const;
    size_t PlayingVoices() const;

    // The limiter's curve: the identity up to 0.8, then a tanh knee that never reaches 1.
    static float SoftLimit(float x);

    // ---- channels (AudioSource's plumbing) ----
    using ChannelId = uint32_t;  // 0 is none
    struct ChannelSettings {
        float Volume = 1;
        float Pitch = 1;
        bool Mute = false;
        bool Loop = false;
    };
    ChannelId CreateChannel(const ChannelSettings& settings);
    void DestroyChannel(ChannelId id);
    void SetSettings(ChannelId id, const ChannelSettings& settings);
    void Play(ChannelId id, AudioClipPtr clip);  // restarts the main voice from the beginning
    // `pitch` is the voice's own rate, on top of the channel's (clamped to 0..8).
    void PlayOneShot(ChannelId id, AudioClipPtr clip, float volumeScale, float pitch = 1);
    void Stop(ChannelId id);                     // main voice and one-shots
    void SetPaused(ChannelId id, bool paused);
    bool IsPlaying(ChannelId id) const;          // any voice sounding and not paused
    double Time(ChannelId id) const;             // main voice position in seconds of its clip

private:
    friend class AudioDevice;
    AudioMixer() = default;
    void SetDeviceDriven(bool driven);

    struct Voice {
        AudioClipPtr Clip;
        double Position = 0;  // frames of the clip
        float Scale = 1;
        float Pitch = 1;  // the voice's own rate, times the channel's
        bool OneShot = false;
    };
    struct Channel {
        ChannelId Id = 0;
        ChannelSettings Settings;
        float Gain = 1;  // the gain reached by the last block; ramps toward the target
        bool Paused = false;
        bool HasMain = false;
        Voice Main;
        std::vector<Voice> OneShots;
    };
    Channel* Find(ChannelId id);
    const Channel* Find(ChannelId id) const;
    static float TargetGain(const Channel& c);
    // Advances a voice by `frames` output frames; false when it has ended.
    static bool Step(Voice& v, double frames, const Channel& c);
    void MixBlock(float* out, int frames);

    mutable std::mutex m_Mutex;
    std::vector<Channel> m_Channels;
    ChannelId m_NextId = 1;
    float m_Master = 1;
    bool m_DeviceDriven = false;
};

}  // namespace engine
