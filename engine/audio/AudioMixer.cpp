/*
 * Turns channel and voice state into sound in MixBlock, or only moves that state through time in
 * Step. Both paths share Voice::Position and the same ending rules, so a change to how voices loop
 * or end has to be made in both. Methods that touch shared state from outside take m_Mutex, while
 * Find, Step and MixBlock take no lock and rely on their caller holding it. The mutex is not
 * recursive, so a locking method must not call another one while it holds the lock.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

AudioMixer& AudioMixer::Instance() {
    // Never destroyed: a device callback may still be running while static objects are torn
    // down at exit, and it must find a live mixer.
    static AudioMixer* mixer = new AudioMixer();
    return *mixer;
}

float AudioMixer::SoftLimit(float x) {
    constexpr float Knee = 0.8f;
    const float a = std::fabs(x);
    if (a <= Knee) return x;
    const float y = Knee + (1.0f - Knee) * std::tanh((a - Knee) / (1.0f - Knee));
    return x < 0 ? -y : y;
}

// The pointer goes stale once m_Channels grows or shrinks, so use it only under the lock it was
// found under. An unknown id gives null, which callers treat as nothing to do.
AudioMixer::Channel* AudioMixer::Find(ChannelId id) {
    for (auto& c : m_Channels)
        if (c.Id == id) return &c;
    return nullptr;
}

const AudioMixer::Channel* AudioMixer::Find(ChannelId id) const {
    for (auto& c : m_Channels)
        if (c.Id == id) return &c;
    return nullptr;
}

// Clamps here because SetSettings stores whatever it is given. Mute only zeroes the gain, so the
// voices keep moving.
float AudioMixer::TargetGain(const Channel& c) {
    return c.Settings.Mute ? 0.0f : std::clamp(c.Settings.Volume, 0.0f, 1.0f);
}

namespace {
// Clip frames to move per output frame: a 44100 Hz clip at pitch 2 steps 1.8375. A negative pitch
// counts as 0 and holds the voice in place.
double RateStep(const AudioClip& clip, float pitch) {
    return static_cast<double>(std::max(pitch, 0.0f)) * clip.SampleRate() / AudioMixer::SampleRate;
}
}  // namespace

bool AudioMixer::Step(Voice& v, double frames, const Channel& c) {
    const double len = static_cast<double>(v.Clip->Frames());
    if (len <= 0) return false;
    v.Position += frames * RateStep(*v.Clip, c.Settings.Pitch * v.Pitch);
    if (v.Position < len) return true;
    if (v.OneShot || !c.Settings.Loop) return false;
    // Keeps the overshoot, however many laps were passed: position 340 in a 100-frame loop becomes
    // 40.
    v.Position = std::fmod(v.Position, len);
    return true;
}

void AudioMixer::MixBlock(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (auto& c : m_Channels) {
        const float g0 = c.Gain, g1 = TargetGain(c);
        // Stored before the pause check, so a volume changed during a pause is already in force on
        // resuming, with no ramp.
        c.Gain = g1;
        if (c.Paused) continue;
        // Used with i + 1 below, so the last frame of the block lands on g1 and the next block
        // starts from there.
        const float dg = (g1 - g0) / static_cast<float>(frames);

        // Returns false once a voice has played its last frame.
        auto mixVoice = [&](Voice& v) {
            const AudioClip& clip = *v.Clip;
            const size_t len = clip.Frames();
            if (len == 0) return false;
            const bool loop = !v.OneShot && c.Settings.Loop;
            const double step = RateStep(clip, c.Settings.Pitch * v.Pitch);
            const float* s = clip.Samples().data();
            const bool stereo = clip.Channels() == 2;
            const double dlen = static_cast<double>(len);
            double pos = v.Position;
            for (int i = 0; i < frames; ++i) {
                if (pos >= dlen) {
                    if (!loop) { v.Position = pos; return false; }
                    // A high pitch on a very short clip can pass several lengths in one step,
                    // which a single subtraction would not undo.
                    pos = std::fmod(pos, dlen);
                }
                // Position 10.25 blends three quarters of frame 10 with one quarter of frame 11.
                const size_t i0 = static_cast<size_t>(pos);
                const float f = static_cast<float>(pos - static_cast<double>(i0));
                size_t i1 = i0 + 1;
                // Past the last frame a loop reads its first frame, anything else fades to silence.
                const bool wrap = i1 >= len;
                if (wrap) i1 = 0;
                const float k = wrap && !loop ? 0.0f : 1.0f;
                const float g = (g0 + dg * static_cast<float>(i + 1)) * v.Scale;
                float l, r;
                if (stereo) {
                    l = s[2 * i0] + (k * s[2 * i1] - s[2 * i0]) * f;
                    r = s[2 * i0 + 1] + (k * s[2 * i1 + 1] - s[2 * i0 + 1]) * f;
                } else {
                    l = r = s[i0] + (k * s[i1] - s[i0]) * f;
                }
                out[2 * i] += l * g;
                out[2 * i + 1] += r * g;
                pos += step;
            }
            v.Position = pos;
            // A loop may be stored at or past its end; the check at the top of the next block
            // wraps it.
            return pos < dlen || loop;
        };

        // HasMain and Main.Clip change together, because Time reads the clip whenever HasMain is
        // set.
        if (c.HasMain && !mixVoice(c.Main)) {
            c.HasMain = false;
            c.Main.Clip.reset();
        }
        std::erase_if(c.OneShots, [&](Voice& v) { return !mixVoice(v); });
    }
    // The master volume comes before the limiter, so lowering it also eases the limiting.
    for (int i = 0; i < 2 * frames; ++i) out[i] = SoftLimit(out[i] * m_Master);
}

void AudioMixer::Mix(float* out, int frames) {
    std::lock_guard lock(m_Mutex);
    // Blocks of RampFrames keep gain ramps the same length whatever the callback's size.
    for (int done = 0; done < frames;) {
        // A call for 600 frames runs as 256, 256 and 88, and a ramp in the last block spans just
        // those 88.
        const int n = std::min(RampFrames, frames - done);
        MixBlock(out + 2 * done, n);
        done += n;
    }
}

void AudioMixer::Advance(double seconds) {
    std::lock_guard lock(m_Mutex);
    if (m_DeviceDriven || seconds <= 0) return;
    const double frames = seconds * SampleRate;
    for (auto& c : m_Channels) {
        // Nothing is heard here, so the gain jumps to its target and a later mixed block does not
        // ramp from an old value.
        c.Gain = TargetGain(c);
        if (c.Paused) continue;
        if (c.HasMain && !Step(c.Main, frames, c)) {
            c.HasMain = false;
            c.Main.Clip.reset();
        }
        std::erase_if(c.OneShots, [&](Voice& v) { return !Step(v, frames, c); });
    }
}

std::vector<float> AudioMixer::RenderOffline(double seconds) {
    const auto frames = static_cast<int>(std::llround(std::max(seconds, 0.0) * SampleRate));
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    // DeviceDriven and Mix each lock for themselves, so this method must not hold the mutex.
    if (DeviceDriven()) {
        Log::Error("Offline rendering is not available while the audio device is open");
        return out;
    }
    Mix(out.data(), frames);
    return out;
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(m_Mutex);
    m_Master = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(m_Mutex);
    return m_Master;
}

bool AudioMixer::DeviceDriven() const {
    std::lock_guard lock(m_Mutex);
    return m_DeviceDriven;
}

void AudioMixer::SetDeviceDriven(bool driven) {
    std::lock_guard lock(m_Mutex);
    m_DeviceDriven = driven;
}

size_t AudioMixer::PlayingVoices() const {
    std::lock_guard lock(m_Mutex);
    // Paused voices count too, unlike in IsPlaying.
    size_t n = 0;
    for (auto& c : m_Channels) n += (c.HasMain ? 1 : 0) + c.OneShots.size();
    return n;
}

// ---- channels ---------------------------------------------------------------------------

AudioMixer::ChannelId AudioMixer::CreateChannel(const ChannelSettings& settings) {
    std::lock_guard lock(m_Mutex);
    Channel c;
    c.Id = m_NextId++;
    c.Settings = settings;
    // Without this the first block would ramp from the default gain of 1, making a quiet channel
    // start loud.
    c.Gain = TargetGain(c);
    m_Channels.push_back(std::move(c));
    return m_Channels.back().Id;
}

void AudioMixer::DestroyChannel(ChannelId id) {
    std::lock_guard lock(m_Mutex);
    std::erase_if(m_Channels, [id](const Channel& c) { return c.Id == id; });
}

void AudioMixer::SetSettings(ChannelId id, const ChannelSettings& settings) {
    std::lock_guard lock(m_Mutex);
    if (auto c = Find(id)) c->Settings = settings;
}

void AudioMixer::Play(ChannelId id, AudioClipPtr clip) {
    if (!clip) return;
    std::lock_guard lock(m_Mutex);
    if (auto c = Find(id)) {
        // Replaces just the main voice. One-shots stay, and any that were held by a pause resume
        // with it.
        c->Main = Voice{std::move(clip), 0.0, 1.0f, 1.0f, false};
        c->HasMain = true;
        c->Paused = false;
    }
}

// Leaves Paused alone, so a shot added to a paused channel waits. The volume scale has no upper
// bound.
void AudioMixer::PlayOneShot(ChannelId id, AudioClipPtr clip, float volumeScale, float pitch) {
    if (!clip) return;
    std::lock_guard lock(m_Mutex);
    if (auto c = Find(id))
        c->OneShots.push_back(Voice{std::move(clip), 0.0, std::max(volumeScale, 0.0f), std::clamp(pitch, 0.0f, 8.0f), true});
}

void AudioMixer::Stop(ChannelId id) {
    std::lock_guard lock(m_Mutex);
    if (auto c = Find(id)) {
        c->HasMain = false;
        c->Main.Clip.reset();
        c->OneShots.clear();
        // Clears the pause as well, so a later one-shot is heard rather than held.
        c->Paused = false;
    }
}

void AudioMixer::SetPaused(ChannelId id, bool paused) {
    std::lock_guard lock(m_Mutex);
    if (auto c = Find(id)) c->Paused = paused;
}

bool AudioMixer::IsPlaying(ChannelId id) const {
    std::lock_guard lock(m_Mutex);
    const Channel* c = Find(id);
    return c && !c->Paused && (c->HasMain || !c->OneShots.empty());
}

double AudioMixer::Time(ChannelId id) const {
    std::lock_guard lock(m_Mutex);
    const Channel* c = Find(id);
    if (!c || !c->HasMain) return 0;
    // Position counts the clip's own frames, so pitch does not enter: frame 22050 of a 44100 Hz
    // clip is 0.5 s.
    return c->Main.Position / c->Main.Clip->SampleRate();
}

}  // namespace engine
