// The recorder of a game being played: what it writes replays through the script parser to the
// same seed, screen, files, events and steps; it never grows past its limit, and when it stops
// (full, or on purpose) it keeps whole frames only, closed by a quit where they end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/Recorder.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Analytics.h"
#include "tests/support/DataDirectoryFixture.h"

namespace app {
namespace {

using K = engine::ScriptEvent::Kind;

engine::ScriptEvent Touch(K kind, long long frame, float x, float y) {
    engine::ScriptEvent e;
    e.Type = kind;
    e.Frame = frame;
    e.Position = {x, y};
    return e;
}

class RecorderTest : public DataDirectoryTest {
protected:
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    // A finger down, moved and lifted over `frames` frames of 1/60 s, as a live loop feeds it.
    static void Play(Recorder& rec, long long frames) {
        for (long long f = 0; f < frames; ++f) {
            rec.Add(Touch(f % 3 == 0 ? K::Down : f % 3 == 1 ? K::Move : K::Up, f, 100.5f + static_cast<float>(f), 200));
            rec.Step(f, 1.0f / 60);
        }
    }
    // The events of a frame that a person made (the quit line left out).
    static size_t Made(const engine::InputScript& s, long long frame) {
        size_t n = 0;
        for (const auto& e : s.EventsAt(frame)) n += e.Type != K::Quit;
        return n;
    }
    static engine::InputScript Parsed(const std::string& text) {
        std::string error;
        auto script = engine::InputScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script ? *script : engine::InputScript{};
    }
};

TEST_F(RecorderTest, RecordsWhatAReplayNeedsAndParsesBack) {
    Put("progress.sav", "SAVE");
    Put("preferences.json", "{\"MusicActive\": 0}");
    Put("empty.json", "");                                   // nothing to carry
    Put(engine::Analytics::OutboxFileName, "{\"e\":1}\n");  // never read back by the game
    Recorder rec(42, {1080, 1920});
    Play(rec, 5);
    rec.Add(Touch(K::Down, 5, 7, 8));  // after the last frame, before the quit: no frame runs it
    const engine::InputScript s = Parsed(rec.Text(5));
    EXPECT_EQ(s.Seed(), 42u);
    EXPECT_EQ(s.Screen(), glm::ivec2(1080, 1920));
    ASSERT_EQ(s.Files().size(), 2u);
    EXPECT_EQ(s.Files()[0].Name, "preferences.json");
    EXPECT_EQ(s.Files()[1].Name, "progress.sav");
    EXPECT_EQ(s.Files()[1].Bytes, "SAVE");
    EXPECT_EQ(s.QuitFrame(), 5);
    for (long long f = 0; f < 5; ++f) {
        EXPECT_EQ(s.DtAt(f), 1.0f / 60) << f;
        ASSERT_EQ(s.EventsAt(f).size(), 1u) << f;
        const engine::ScriptEvent e = s.EventsAt(f)[0];
        EXPECT_EQ(e.Type, f % 3 == 0 ? K::Down : f % 3 == 1 ? K::Move : K::Up) << f;
        if (e.Type != K::Up) {
            EXPECT_EQ(e.Position, glm::vec2(100.5f + static_cast<float>(f), 200)) << f;
        }
    }
    EXPECT_TRUE(rec.Recording());
}

// Whatever the limit, the recording holds whole frames, fits in it and replays to where it says.
TEST_F(RecorderTest, AFullRecordingKeepsWholeFramesWithinItsLimit) {
    Put("progress.sav", std::string(300, 'x'));
    const size_t start = Recorder(1, {540, 960}).Text(0).size();
    constexpr long long kFrames = 40;
    const size_t whole = [&] { Recorder r(1, {540, 960}); Play(r, kFrames); return r.Text(kFrames).size(); }();
    for (size_t limit : {start + 32, start + 40, start + 60, start + 61, start + 333, whole - 1, whole + 31, whole + 32, whole * 2}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        Recorder rec(1, {540, 960}, limit);
        Play(rec, kFrames);
        const std::string text = rec.Text(kFrames);
        EXPECT_LE(text.size(), limit);
        const engine::InputScript s = Parsed(text);
        const long long end = rec.EndFrame(kFrames);
        EXPECT_EQ(s.QuitFrame(), end);
        EXPECT_EQ(rec.Recording(), end == kFrames);
        EXPECT_EQ(s.Files().size(), 1u);
        for (long long f = 0; f < kFrames; ++f) {
            EXPECT_EQ(s.DtAt(f).has_value(), f < end) << f;
            EXPECT_EQ(Made(s, f), f < end ? 1u : 0u) << f;
        }
        // Once stopped, it stays stopped: later frames change nothing.
        const bool stopped = !rec.Recording();
        Play(rec, 3);
        if (stopped) {
            EXPECT_EQ(rec.Text(kFrames + 3), text);
        }
    }
}

TEST_F(RecorderTest, StopLeavesOutTheFrameUnderWay) {
    Recorder rec(7, {100, 100});
    Play(rec, 3);
    rec.Add(Touch(K::Down, 3, 1, 1));  // frame 3's event, its step not yet taken
    rec.Stop();
    Play(rec, 2);
    const engine::InputScript s = Parsed(rec.Text(99));
    EXPECT_EQ(s.QuitFrame(), 3);
    EXPECT_EQ(Made(s, 3), 0u);
    EXPECT_EQ(s.LastFrame(), 3);  // the quit line
    EXPECT_FALSE(rec.Recording());
}

TEST_F(RecorderTest, FilesLargerThanTheLimitLeaveNothingToReplay) {
    Put("progress.sav", std::string(5000, 's'));
    Recorder rec(7, {100, 100}, 4000);
    Play(rec, 3);
    EXPECT_FALSE(rec.Usable());
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(rec.Text(3), "");
}

}  // namespace
}  // namespace app
