#pragma once
// InputScript: scripted input for headless runs, one event a line:
//   F down X Y [ID] | F move X Y [ID] | F up [ID]     a finger (ID, default 0)
//   F key NAME down|up                                a key (Input::KeyName: w a s d up down
//                                                     left right space enter escape backspace
//                                                     tab shift; the pad's d-pad: pad-up
//                                                     pad-down pad-left pad-right)
//   F pad X Y                                         a pad's stick, dead zone applied (0 0 = centre)
//   F tap                                             the pad's A: a tap of the main button
//   F back | F pause | F resume | F quit
//   F dt S                                            frame F's time step in seconds, 0.0001 to
//                                                     1 like --dt (recordings)
//   F screen WxH                                      the screen is resized (recordings)
//   F safe-area L B R T                               the screen's safe area changed: the
//                                                     pixels covered at the left, bottom,
//                                                     right and top edges, 0 to 16384 each
//                                                     (recordings; the front end applies it)
//   seed N | screen WxH                               the run's seed and screen (recordings)
//   file NAME BASE64                                  a file of the data directory as the
//                                                     session found it (recordings); NAME is a
//                                                     plain file name, never a path, and the
//                                                     contents are never empty
// F is the frame (first frame 0 to 100,000,000, the most --frames allows) at whose start the
// event applies; X, Y are screen pixels with the origin at the bottom left, finite and within
// kScreensOff screens of the screen either way (a finger far off the glass is a damaged file, and
// would only feed huge numbers to the stick's arithmetic). Blank lines and lines starting with
// '#' are skipped.
#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class Scene;

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Back, Pause, Resume, Quit, KeyDown, KeyUp, Pad, Tap, Screen, SafeArea };
    long long Frame = 0;
    Kind Type = Kind::Down;
    glm::vec2 Position{0};  // finger position, the pad's stick, or the new screen size
    int Finger = 0;
    Key KeyCode = Key::Space;
    glm::vec4 Insets{0};  // SafeArea: the pixels covered at the left, bottom, right and top edges
};

class InputScript {
public:
    static constexpr long long kMaxFrame = 100'000'000;
    static constexpr float kMinDt = 1e-4f, kMaxDt = 1.0f;
    static constexpr int kMaxScreenSide = 16384;
    static constexpr float kScreensOff = 8;
    // Parses the whole text; on the first bad line returns nullopt and sets `error` to
    // "line N: <reason>: <the line>". Positions are held to kScreensOff times the largest screen
    // of the run: `screen` (the run's own, when the caller knows it) and any of the script's
    // screen lines; with none of them, the largest screen there is. `seed` and `screen` lines
    // are refused the second time.
    static std::optional<InputScript> Parse(const std::string& text, std::string& error,
                                            std::optional<glm::ivec2> screen = std::nullopt);
    // The events of one frame, in file order (stable for equal frames).
    std::vector<ScriptEvent> EventsAt(long long frame) const;
    const std::vector<ScriptEvent>& Events() const { return m_Events; }
    // A recorded frame's time step, if the script gives one.
    std::optional<float> DtAt(long long frame) const;
    // The last frame any line names (an event or a time step), -1 for none: where a recording
    // ends when its quit line is missing.
    long long LastFrame() const { return m_LastFrame; }
    // The first quit line's frame, if there is one.
    std::optional<long long> QuitFrame() const;
    std::optional<uint64_t> Seed() const { return m_Seed; }
    std::optional<glm::ivec2> Screen() const { return m_Screen; }
    struct File {
        std::string Name, Bytes;
    };
    const std::vector<File>& Files() const { return m_Files; }
    // Whether a recorded name is a plain file name (letters, digits, '.', '_', '-'; not hidden).
    static bool PlainFileName(const std::string& name);
    // Feeds one event to the input layer (pause and resume to the scene); true for quit. Screen
    // sets the input layer's screen size only: a window resizes its own framebuffer. SafeArea is
    // the UI layer's, above this one: the front end applies it (app::ApplyEvent).
    static bool Apply(const ScriptEvent& e, Scene& scene);
    // The line that reproduces an event (the inverse of Parse for one line).
    static std::string Format(const ScriptEvent& e);

private:
    std::vector<ScriptEvent> m_Events;  // sorted by frame, file order within a frame
    std::map<long long, float> m_Dt;
    long long m_LastFrame = -1;
    std::optional<uint64_t> m_Seed;
    std::optional<glm::ivec2> m_Screen;
    std::vector<File> m_Files;
};

}  // namespace engine
