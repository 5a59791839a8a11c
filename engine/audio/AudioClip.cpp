#include "engine/audio/AudioClip.h"

#include <cassert>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples, int sampleRate)
    : m_Name(std::move(name)), m_Channels(channels), m_SampleRate(sampleRate), m_Samples(std::move(samples)) {
    assert((channels == 1 || channels == 2) && "a clip is mono or stereo");
    assert(sampleRate > 0);
    // A ragged stereo buffer would make the last frame read past the end; drop the odd sample.
    if (m_Samples.size() % static_cast<size_t>(m_Channels)) m_Samples.pop_back();
}

}  // namespace engine
