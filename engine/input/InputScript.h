#pragma once
// InputScript: scripted input for headless runs, one event a line:
//   F down X Y | F move X Y | F up | F back | F pause | F resume | F quit
// F is the frame (first frame 0) at whose start the event applies; X, Y are screen pixels with
// the origin at the bottom left. Blank lines and lines starting with '#' are skipped. The script
// drives finger 0 only: a single finger is what a scripted tap or drag needs.
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Back, Pause, Resume, Quit };
    long long Frame = 0;
    Kind Type = Kind::Down;
    glm::vec2 Position{0};
};

class InputScript {
public:
    // Parses the whole text; on the first bad line returns nullopt and sets `error` to
    // "line N: <reason>: <the line>".
    static std::optional<InputScript> Parse(const std::string& text, std::string& error);
    // The events of one frame, in file order (stable for equal frames).
    std::vector<ScriptEvent> EventsAt(long long frame) const;
    const std::vector<ScriptEvent>& Events() const { return m_Events; }

private:
    std::vector<ScriptEvent> m_Events;  // sorted by frame, file order within a frame
};

}  // namespace engine
