#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace engine {

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string& error) {
    InputScript s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why + ": " + line;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream ls(line);
        std::string frameText, verb;
        ls >> frameText >> verb;
        ScriptEvent e;
        try {
            size_t used = 0;
            e.Frame = std::stoll(frameText, &used);
            if (used != frameText.size() || e.Frame < 0) return fail("frame must be a whole number >= 0");
        } catch (...) {
            return fail("frame must be a whole number >= 0");
        }
        bool needsXY = false;
        if (verb == "down") { e.Type = ScriptEvent::Kind::Down; needsXY = true; }
        else if (verb == "move") { e.Type = ScriptEvent::Kind::Move; needsXY = true; }
        else if (verb == "up") e.Type = ScriptEvent::Kind::Up;
        else if (verb == "back") e.Type = ScriptEvent::Kind::Back;
        else if (verb == "pause") e.Type = ScriptEvent::Kind::Pause;
        else if (verb == "resume") e.Type = ScriptEvent::Kind::Resume;
        else if (verb == "quit") e.Type = ScriptEvent::Kind::Quit;
        else return fail(verb.empty() ? "missing event" : "unknown event '" + verb + "'");
        if (needsXY) {
            float x, y;
            if (!(ls >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) return fail("expected X and Y pixels");
            e.Position = {x, y};
        }
        std::string extra;
        if (ls >> extra) return fail("unexpected '" + extra + "'");
        s.m_Events.push_back(e);
    }
    std::stable_sort(s.m_Events.begin(), s.m_Events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.Frame < b.Frame; });
    return s;
}

std::vector<ScriptEvent> InputScript::EventsAt(long long frame) const {
    auto lo = std::lower_bound(m_Events.begin(), m_Events.end(), frame,
                               [](const ScriptEvent& e, long long f) { return e.Frame < f; });
    std::vector<ScriptEvent> out;
    for (auto it = lo; it != m_Events.end() && it->Frame == frame; ++it) out.push_back(*it);
    return out;
}

}  // namespace engine
