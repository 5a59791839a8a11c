#pragma once
// WAV files: writing a render to listen to, reading one back. Writes 32-bit float WAV (lossless
// for the mixer's output); reads that and 16-bit PCM.
#include <optional>
#include <string>
#include <vector>

namespace engine {

// `samples` interleaved, `channels` per frame. False if the file could not be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate, int channels);

struct WavData {
    int SampleRate = 0;
    int Channels = 0;
    std::vector<float> Samples;  // interleaved, -1..1
};
std::optional<WavData> ReadWav(const std::string& path);

}  // namespace engine
