/*
 * Stores samples as 32-bit float WAV and loads float or 16-bit PCM files back as floats. The
 * writer builds the whole header first, since its sizes follow from the sample count, then appends
 * the data. The reader loads the file into memory and walks its chunks, keeping the format until
 * the first data chunk, which ends the walk. The Put and Get helpers fix the byte order for both
 * directions.
 */
#include "engine/audio/Wav.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {

namespace {
constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;

void Put16(std::string& b, uint16_t v) { b.push_back(char(v & 0xff)); b.push_back(char(v >> 8)); }
void Put32(std::string& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff)); }
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before shifting, because a top byte of 0x80 or more would not fit a signed
// int.
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate, int channels) {
    if (rate <= 0 || channels <= 0) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 4);
    const uint32_t frames = static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels));
    std::string h;
    h += "RIFF";
    // Counts everything after this field: WAVE, then the fmt, fact and data chunks with their
    // 8-byte headers. Two stereo frames hold 16 data bytes and give 66, for a file of 74.
    Put32(h, 4 + (8 + 18) + (8 + 4) + (8 + dataBytes));
    h += "WAVE";
    h += "fmt ";
    Put32(h, 18);
    Put16(h, FormatFloat);
    Put16(h, uint16_t(channels));
    Put32(h, uint32_t(rate));
    // Bytes per second, then bytes per frame below: stereo at 48000 gives 384000 and 8.
    Put32(h, uint32_t(rate * channels * 4));
    Put16(h, uint16_t(channels * 4));
    Put16(h, 32);
    Put16(h, 0);  // no extension
    h += "fact";  // non-PCM files carry their frame count
    Put32(h, 4);
    Put32(h, frames);
    h += "data";
    Put32(h, dataBytes);
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    f.write(h.data(), std::streamsize(h.size()));
    // Little-endian floats, byte by byte, so the file is the same on any host.
    std::string body;
    body.reserve(dataBytes);
    for (float s : samples) {
        uint32_t u;
        std::memcpy(&u, &s, 4);
        Put32(body, u);
    }
    f.write(body.data(), std::streamsize(body.size()));
    return bool(f);
}

std::optional<WavData> ReadWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // The length test comes first so the comparisons never read past a short file. The size stored
    // in the RIFF header is ignored in favour of the real length.
    if (n < 12 || std::memcmp(p, "RIFF", 4) || std::memcmp(p + 8, "WAVE", 4)) return std::nullopt;
    WavData out;
    uint16_t format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= n;) {
        const uint32_t size = Get32(p + at + 4);
        const unsigned char* c = p + at + 8;
        // Refuses a chunk that claims more bytes than the file has, which keeps the reads below
        // inside the buffer.
        if (at + 8 + size > n) return std::nullopt;
        // Sixteen bytes reach to the end of the bit depth, the last field read; any extension
        // after it is skipped.
        if (!std::memcmp(p + at, "fmt ", 4) && size >= 16) {
            format = Get16(c);
            out.Channels = Get16(c + 2);
            out.SampleRate = int(Get32(c + 4));
            bits = Get16(c + 14);
        } else if (!std::memcmp(p + at, "data", 4)) {
            // A data chunk that comes before fmt finds format still 0 and is refused.
            if (format == FormatFloat && bits == 32) {
                out.Samples.resize(size / 4);
                for (size_t i = 0; i < out.Samples.size(); ++i) {
                    uint32_t u = Get32(c + 4 * i);
                    std::memcpy(&out.Samples[i], &u, 4);
                }
            } else if (format == FormatPcm && bits == 16) {
                // The int16_t cast below restores the sign: 0xC000 becomes -16384 and then -0.5.
                out.Samples.resize(size / 2);
                for (size_t i = 0; i < out.Samples.size(); ++i)
                    out.Samples[i] = float(int16_t(Get16(c + 2 * i))) / 32768.0f;
            } else {
                return std::nullopt;
            }
            return out.Channels > 0 ? std::optional<WavData>(std::move(out)) : std::nullopt;
        }
        // An odd chunk of 5 bytes moves on by 14: header, body and one pad byte.
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace engine
