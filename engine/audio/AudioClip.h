#pragma once
// AudioClip: a sound held in memory as float PCM, frames interleaved when stereo.
//
// Invariants: 1 or 2 channels; Samples().size() == Frames() * Channels(); the rate is positive.
// A clip is immutable once made. The audio thread reads the samples of a playing clip without a
// lock, and a playing voice holds its own shared_ptr, so a clip outlives the last sound using it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int DefaultSampleRate = 48000;

    AudioClip(std::string name, int channels, std::vector<float> samples, int sampleRate = DefaultSampleRate);

    const std::string& Name() const { return m_Name; }
    int SampleRate() const { return m_SampleRate; }
    int Channels() const { return m_Channels; }
    size_t Frames() const { return m_Samples.size() / static_cast<size_t>(m_Channels); }
    double Length() const { return static_cast<double>(Frames()) / m_SampleRate; }  // seconds
    const std::vector<float>& Samples() const { return m_Samples; }
    float Sample(size_t frame, int channel) const {
        return m_Samples[frame * static_cast<size_t>(m_Channels) + static_cast<size_t>(channel)];
    }

private:
    std::string m_Name;
    int m_Channels;
    int m_SampleRate;
    std::vector<float> m_Samples;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

inline AudioClipPtr MakeClip(std::string name, int channels, std::vector<float> samples,
                             int sampleRate = AudioClip::DefaultSampleRate) {
    return std::make_shared<AudioClip>(std::move(name), channels, std::move(samples), sampleRate);
}

}  // namespace engine
