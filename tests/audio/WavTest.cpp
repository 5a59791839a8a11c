// Writing renders to WAV files and reading them back. Set BUZZCUT_WAV_DIR to keep the game's
// clips as files to listen to (for example BUZZCUT_WAV_DIR=/tmp gives /tmp/music.wav).
#include <gmock/gmock.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/sounds/Sounds.h"
#include "engine/audio/Wav.h"

namespace {

// The variable is read on every call. When it is set, its value is returned as it stands and
// nothing is created, so that directory must already exist. Otherwise a folder under the system's
// temporary directory is made; create_directories accepts one that is already there, so repeated
// calls are fine.
std::string OutDir() {
    if (const char* d = std::getenv("BUZZCUT_WAV_DIR")) return d;
    auto dir = std::filesystem::temp_directory_path() / "buzzcut_test_audio";
    std::filesystem::create_directories(dir);
    return dir.string();
}

TEST(Wav, GameClipsRoundTripThroughFiles) {
    const content::Sounds& s = content::Sounds::Get();
    for (const auto& clip : {s.ButtonClick, s.Win, s.Lose, s.Throw, s.Cut, s.Coin, s.Music}) {
        std::string name = clip->Name();
        // The cast to unsigned char matters: tolower is undefined for negative values other than
        // EOF, and plain char may be signed.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string path = OutDir() + "/" + name + ".wav";
        ASSERT_TRUE(engine::WriteWav(path, clip->Samples(), clip->SampleRate(), clip->Channels())) << path;
        auto back = engine::ReadWav(path);
        ASSERT_TRUE(back) << path;
        EXPECT_EQ(back->SampleRate, clip->SampleRate());
        EXPECT_EQ(back->Channels, clip->Channels());
        // Exact equality, with no tolerance: at four bytes a sample, nothing may be rounded on the
        // way to disk and back.
        EXPECT_EQ(back->Samples, clip->Samples()) << path;
        // 12 bytes RIFF, 26 fmt, 12 fact, 8 data header: 58 bytes before the samples.
        EXPECT_EQ(std::filesystem::file_size(path), 58 + 4 * clip->Samples().size());
    }
}

TEST(Wav, ReadsSixteenBitPcm) {
    const std::string path = OutDir() + "/pcm16.wav";
    {
        auto put16 = [](std::ofstream& f, uint16_t v) { f.put(char(v & 0xff)); f.put(char(v >> 8)); };
        auto put32 = [](std::ofstream& f, uint32_t v) { for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 0xff)); };
        // The stream lives in its own block so that it is flushed and closed before ReadWav opens
        // the file.
        std::ofstream f(path, std::ios::binary);
        f << "RIFF";
        // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data header make 36, plus 4 bytes of samples.
        put32(f, 36 + 4);
        f << "WAVEfmt ";
        put32(f, 16);
        put16(f, 1); put16(f, 1); put32(f, 22050); put32(f, 44100); put16(f, 2); put16(f, 16);
        f << "data";
        put32(f, 4);
        put16(f, 0x4000);  // +0.5
        put16(f, 0x8000);  // -1
    }
    auto w = engine::ReadWav(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SampleRate, 22050);
    EXPECT_EQ(w->Channels, 1);
    // 0x4000 is 16384, and 16384 / 32768 = 0.5; 0x8000 read as signed is -32768, which gives -1.
    // Both are exact in a float.
    EXPECT_THAT(w->Samples, ::testing::ElementsAre(0.5f, -1.0f));
}

TEST(Wav, RejectsWhatIsNotAWav) {
    const std::string path = OutDir() + "/not.wav";
    { std::ofstream(path) << "hello, this is text"; }
    EXPECT_FALSE(engine::ReadWav(path));
    EXPECT_FALSE(engine::ReadWav(OutDir() + "/missing/none.wav"));
    EXPECT_FALSE(engine::WriteWav(OutDir() + "/missing/none.wav", {0.0f}, 48000, 1));
}

}  // namespace
