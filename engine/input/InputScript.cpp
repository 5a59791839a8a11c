#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

#include "engine/core/Scene.h"
#include "engine/platform/Crypto.h"

namespace engine {

namespace {

// The same bounds as the command line's --screen: "00x00" would make a screen no tap can hit.
bool SaneScreen(const std::smatch& m) {
    const int w = std::stoi(m[1]), h = std::stoi(m[2]);
    return w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
}

}  // namespace

namespace {
// Shortest text that reads back as the same float, so a recording replays bit for bit.
std::string Exact(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}
}  // namespace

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
        std::string extra;
        if (frameText == "seed") {
            static const std::regex digits(R"(^\d{1,19}$)");
            if (!std::regex_match(verb, digits)) return fail("seed must be a whole number >= 0");
            if (ls >> extra) return fail("unexpected '" + extra + "'");
            try {
                s.m_Seed = std::stoull(verb);
            } catch (...) {
                return fail("seed out of range");
            }
            continue;
        }
        if (frameText == "file") {
            // The name comes from a file anyone can edit: it may name a file inside the replay's
            // own data directory and nothing else.
            std::string data;
            ls >> data;
            if (!PlainFileName(verb)) return fail("file wants a plain file name");
            auto bytes = Crypto::Base64Decode(data);
            if (!bytes) return fail("file contents must be Base64");
            if (ls >> extra) return fail("unexpected '" + extra + "'");
            for (const auto& f : s.m_Files)
                if (f.Name == verb) return fail("file '" + verb + "' given twice");
            s.m_Files.push_back({verb, *bytes});
            continue;
        }
        if (frameText == "screen") {
            static const std::regex wh(R"(^(\d{2,5})x(\d{2,5})$)");
            std::smatch m;
            if (!std::regex_match(verb, m, wh) || !SaneScreen(m)) return fail("screen must be WxH pixels, 1 to 16384 each way");
            if (ls >> extra) return fail("unexpected '" + extra + "'");
            s.m_Screen = glm::ivec2(std::stoi(m[1]), std::stoi(m[2]));
            continue;
        }
        ScriptEvent e;
        try {
            size_t used = 0;
            e.Frame = std::stoll(frameText, &used);
            if (used != frameText.size() || e.Frame < 0) return fail("frame must be a whole number >= 0");
        } catch (...) {
            return fail("frame must be a whole number >= 0");
        }
        auto readXY = [&](glm::vec2& out) {
            float x, y;
            if (!(ls >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) return false;
            out = {x, y};
            return true;
        };
        // An optional finger id (default 0); anything else after the event is reported as extra.
        auto readFinger = [&]() {
            const auto at = ls.tellg();
            std::string id;
            if (!(ls >> id)) return true;
            static const std::regex digits(R"(^\d{1,4}$)");
            if (!std::regex_match(id, digits)) {
                ls.clear();
                ls.seekg(at);
                return true;
            }
            e.Finger = std::stoi(id);
            return true;
        };
        if (verb == "down" || verb == "move") {
            e.Type = verb == "down" ? ScriptEvent::Kind::Down : ScriptEvent::Kind::Move;
            if (!readXY(e.Position)) return fail("expected X and Y pixels");
            readFinger();
        } else if (verb == "up") {
            e.Type = ScriptEvent::Kind::Up;
            readFinger();
        } else if (verb == "key") {
            std::string name, state;
            ls >> name >> state;
            auto k = Input::KeyFromName(name);
            if (!k) return fail(name.empty() ? "missing key name" : "unknown key '" + name + "'");
            if (state != "down" && state != "up") return fail("expected down or up after the key");
            e.Type = state == "down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
            e.KeyCode = *k;
        } else if (verb == "pad") {
            e.Type = ScriptEvent::Kind::Pad;
            if (!readXY(e.Position) || glm::length(e.Position) > 1.0001f) return fail("expected the stick's X and Y, length at most 1");
        } else if (verb == "dt") {
            float dt;
            if (!(ls >> dt) || !std::isfinite(dt) || dt <= 0 || dt > 1) return fail("expected a time step in seconds, 0 < S <= 1");
            if (ls >> extra) return fail("unexpected '" + extra + "'");
            s.m_Dt[e.Frame] = dt;
            continue;
        } else if (verb == "screen") {
            static const std::regex wh(R"(^(\d{2,5})x(\d{2,5})$)");
            std::smatch m;
            std::string size;
            ls >> size;
            if (!std::regex_match(size, m, wh) || !SaneScreen(m)) return fail("screen must be WxH pixels, 1 to 16384 each way");
            e.Type = ScriptEvent::Kind::Screen;
            e.Position = glm::vec2(std::stof(m[1]), std::stof(m[2]));
        } else if (verb == "tap") e.Type = ScriptEvent::Kind::Tap;
        else if (verb == "back") e.Type = ScriptEvent::Kind::Back;
        else if (verb == "pause") e.Type = ScriptEvent::Kind::Pause;
        else if (verb == "resume") e.Type = ScriptEvent::Kind::Resume;
        else if (verb == "quit") e.Type = ScriptEvent::Kind::Quit;
        else return fail(verb.empty() ? "missing event" : "unknown event '" + verb + "'");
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

std::optional<float> InputScript::DtAt(long long frame) const {
    auto it = m_Dt.find(frame);
    if (it == m_Dt.end()) return std::nullopt;
    return it->second;
}

bool InputScript::PlainFileName(const std::string& name) {
    static const std::regex plain(R"(^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$)");
    return std::regex_match(name, plain) && name.find("..") == std::string::npos;
}

bool InputScript::Apply(const ScriptEvent& e, Scene& scene) {
    using K = ScriptEvent::Kind;
    switch (e.Type) {
        case K::Down: Input::FingerDown(e.Finger, e.Position); break;
        case K::Move: Input::FingerMove(e.Finger, e.Position); break;
        case K::Up: Input::FingerUp(e.Finger); break;
        case K::KeyDown: Input::KeyDown(e.KeyCode); break;
        case K::KeyUp: Input::KeyUp(e.KeyCode); break;
        case K::Pad: Input::SetPadStick(e.Position); break;
        case K::Tap: Input::PressSubmit(); break;
        case K::Back: Input::PressBack(); break;
        case K::Pause: scene.Pause(true); break;
        case K::Resume: scene.Pause(false); break;
        case K::Screen: Input::SetScreenSize(e.Position); break;
        case K::Quit: return true;
    }
    return false;
}

std::string InputScript::Format(const ScriptEvent& e) {
    using K = ScriptEvent::Kind;
    std::string f = std::to_string(e.Frame) + " ";
    auto xy = [&] { return Exact(e.Position.x) + " " + Exact(e.Position.y); };
    auto finger = [&] { return e.Finger ? " " + std::to_string(e.Finger) : std::string(); };
    switch (e.Type) {
        case K::Down: return f + "down " + xy() + finger();
        case K::Move: return f + "move " + xy() + finger();
        case K::Up: return f + "up" + finger();
        case K::KeyDown: return f + "key " + Input::KeyName(e.KeyCode) + " down";
        case K::KeyUp: return f + "key " + Input::KeyName(e.KeyCode) + " up";
        case K::Pad: return f + "pad " + xy();
        case K::Tap: return f + "tap";
        case K::Back: return f + "back";
        case K::Pause: return f + "pause";
        case K::Resume: return f + "resume";
        case K::Quit: return f + "quit";
        case K::Screen:
            return f + "screen " + std::to_string(static_cast<int>(e.Position.x)) + "x" + std::to_string(static_cast<int>(e.Position.y));
    }
    return f;
}

}  // namespace engine
