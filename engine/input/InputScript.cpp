#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "engine/core/Scene.h"
#include "engine/platform/Crypto.h"

namespace engine {

namespace {

// The same bounds as the command line's --screen: "00x00" would make a screen no tap can hit.
bool SaneScreen(const std::smatch& m) {
    const int w = std::stoi(m[1]), h = std::stoi(m[2]);
    constexpr int most = InputScript::kMaxScreenSide;
    return w >= 1 && h >= 1 && w <= most && h <= most;
}

}  // namespace

namespace {
// Shortest text that reads back as the same float, so a recording replays bit for bit.
std::string Exact(float v) {
    char b[32];
    // Nine significant digits are enough to tell any two floats apart: 0.1f is written as
    // 0.100000001 and reads back to the same bits.
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}
}  // namespace

namespace {

// What a script says, line by line, before it becomes an InputScript.
struct Parsed {
    std::vector<ScriptEvent> Events;
    std::map<long long, float> Dt;
    std::optional<uint64_t> Seed;
    std::optional<glm::ivec2> Screen;
    std::vector<InputScript::File> Files;
    long long LastFrame = -1;
    // The largest screen the run can have (the caller's, any of the script's screen lines; none:
    // the largest there is): positions are held to a few of these either way, once every line
    // is read. The same script written in another order is then held to the same bound.
    glm::vec2 Bound{0};
    void Grow(glm::ivec2 screen) { Bound = glm::max(Bound, glm::vec2(screen)); }
    int Line = 0;  // the line being read
    struct Positioned {
        int Line;
        glm::vec2 At;
    };
    std::vector<Positioned> Positions;
};

// One line's words after the first two, and why it was refused.
struct LineReader {
    // Shared with ReadLine, which has already taken the first two words, so reading goes on from
    // the third.
    std::istringstream& In;
    std::string Why;

    // The result is false in every case, so a caller can record the reason and refuse the line in
    // one return statement.
    bool Fail(std::string why) {
        Why = std::move(why);
        return false;
    }
    bool NothingMore() {
        std::string extra;
        return !(In >> extra) || Fail("unexpected '" + extra + "'");
    }
    // Leaves Why unset on failure; the caller knows whether pixels or a stick were expected and
    // gives the reason.
    bool XY(glm::vec2& out) {
        float x, y;
        if (!(In >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) return false;
        out = {x, y};
        return true;
    }
    // An optional finger id (default 0); anything else after the event is reported as extra.
    void Finger(ScriptEvent& e) {
        const auto at = In.tellg();
        std::string id;
        if (!(In >> id)) return;
        static const std::regex digits(R"(^\d{1,4}$)");
        if (!std::regex_match(id, digits)) {
            // The word is not an id, so put it back for NothingMore to name: "5 up x" ends as
            // "unexpected 'x'". Reading the last word of a line also sets end-of-file, which is
            // cleared first.
            In.clear();
            In.seekg(at);
            return;
        }
        e.Finger = std::stoi(id);
    }
};

bool ReadScreen(const std::string& text, glm::ivec2& out, LineReader& r, Parsed& p) {
    // One digit is a side too: a recorder writes a 9-pixel-wide window as "9x...", as --screen
    // allows; zero sides are refused by the bounds.
    static const std::regex wh(R"(^(\d{1,5})x(\d{1,5})$)");
    std::smatch m;
    if (!std::regex_match(text, m, wh) || !SaneScreen(m)) return r.Fail("screen must be WxH pixels, 1 to 16384 each way");
    out = glm::ivec2(std::stoi(m[1]), std::stoi(m[2]));
    p.Grow(out);
    return true;
}

// The first finger position further off the screen than a few screens either way: its line
// and the reason, or nothing.
std::optional<std::pair<int, std::string>> FarOff(const Parsed& p) {
    const glm::vec2 known = p.Bound.x > 0 ? p.Bound : glm::vec2(static_cast<float>(InputScript::kMaxScreenSide));
    const glm::vec2 most = known * InputScript::kScreensOff;
    for (const auto& at : p.Positions) {
        if (std::fabs(at.At.x) <= most.x && std::fabs(at.At.y) <= most.y) continue;
        char b[160];
        std::snprintf(b, sizeof b, "X and Y must lie within %g screens of the screen (|X| <= %g, |Y| <= %g)",
                      static_cast<double>(InputScript::kScreensOff), static_cast<double>(most.x), static_cast<double>(most.y));
        return std::make_pair(at.Line, std::string(b));
    }
    return std::nullopt;
}

// The lines that describe the recording rather than a frame: seed, file and screen. False with
// r.Why set for a bad one; `handled` says whether the line was one of them.
bool ReadHeader(const std::string& word, const std::string& arg, LineReader& r, Parsed& p, bool& handled) {
    handled = word == "seed" || word == "file" || word == "screen";
    // Each once: a second one would silently stand for the first.
    if ((word == "seed" && p.Seed) || (word == "screen" && p.Screen)) return r.Fail(word + " given twice");
    if (word == "seed") {
        static const std::regex digits(R"(^\d{1,19}$)");
        if (!std::regex_match(arg, digits)) return r.Fail("seed must be a whole number >= 0");
        if (!r.NothingMore()) return false;
        try {
            p.Seed = std::stoull(arg);
        } catch (...) {
            return r.Fail("seed out of range");
        }
    } else if (word == "file") {
        // The name comes from a file anyone can edit: it may name a file inside the replay's
        // own data directory and nothing else.
        std::string data;
        r.In >> data;
        if (!InputScript::PlainFileName(arg)) return r.Fail("file wants a plain file name");
        // A recorder leaves empty files out, so a line without contents is a cut or edited one.
        if (data.empty()) return r.Fail("file wants its contents in Base64 after the name");
        auto bytes = Crypto::Base64Decode(data);
        if (!bytes || bytes->empty()) return r.Fail("file contents must be Base64");
        if (!r.NothingMore()) return false;
        for (const auto& f : p.Files)
            if (f.Name == arg) return r.Fail("file '" + arg + "' given twice");
        p.Files.push_back({arg, *bytes});
    } else if (word == "screen") {
        glm::ivec2 size;
        if (!ReadScreen(arg, size, r, p) || !r.NothingMore()) return false;
        p.Screen = size;
    }
    return true;
}

bool ReadKey(LineReader& r, ScriptEvent& e) {
    std::string name, state;
    // Missing words leave the strings empty, and the two checks below then refuse them.
    r.In >> name >> state;
    auto k = Input::KeyFromName(name);
    if (!k) return r.Fail(name.empty() ? "missing key name" : "unknown key '" + name + "'");
    if (state != "down" && state != "up") return r.Fail("expected down or up after the key");
    e.Type = state == "down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
    e.KeyCode = *k;
    return true;
}

// The event after a frame number; a time step line goes to p.Dt instead of the events.
bool ReadEvent(const std::string& verb, LineReader& r, ScriptEvent& e, Parsed& p) {
    using K = ScriptEvent::Kind;
    static const std::map<std::string, K, std::less<>> bare = {
        {"tap", K::Tap}, {"back", K::Back}, {"pause", K::Pause}, {"resume", K::Resume}, {"quit", K::Quit}};
    if (verb == "down" || verb == "move") {
        e.Type = verb == "down" ? K::Down : K::Move;
        if (!r.XY(e.Position)) return r.Fail("expected X and Y pixels");
        p.Positions.push_back({p.Line, e.Position});
        r.Finger(e);
    } else if (verb == "up") {
        e.Type = K::Up;
        r.Finger(e);
    } else if (verb == "key") {
        if (!ReadKey(r, e)) return false;
    } else if (verb == "pad") {
        e.Type = K::Pad;
        if (!r.XY(e.Position) || glm::length(e.Position) > 1.0001f) return r.Fail("expected the stick's X and Y, length at most 1");
    } else if (verb == "dt") {
        // The range --dt allows, compared as the float the frame gets (0.0001 as a double is a
        // hair above the float a recorder writes for it).
        float dt;
        if (!(r.In >> dt) || !std::isfinite(dt) || dt < InputScript::kMinDt || dt > InputScript::kMaxDt)
            return r.Fail("expected a time step in seconds from 0.0001 to 1");
        if (!r.NothingMore()) return false;
        p.Dt[e.Frame] = dt;
        p.LastFrame = std::max(p.LastFrame, e.Frame);
        return true;
    } else if (verb == "screen") {
        std::string text;
        r.In >> text;
        glm::ivec2 size;
        if (!ReadScreen(text, size, r, p)) return false;
        e.Type = K::Screen;
        e.Position = glm::vec2(size);
    } else if (verb == "safe-area") {
        // Whole screens at most: a damaged file's huge insets would only squash the layout.
        e.Type = K::SafeArea;
        for (int i = 0; i < 4; ++i) {
            float v;
            if (!(r.In >> v) || !std::isfinite(v) || v < 0 || v > static_cast<float>(InputScript::kMaxScreenSide))
                return r.Fail("expected the left, bottom, right and top insets in pixels, 0 to 16384 each");
            e.Insets[i] = v;
        }
    } else if (auto it = bare.find(verb); it != bare.end()) {
        e.Type = it->second;
    } else {
        return r.Fail(verb.empty() ? "missing event" : "unknown event '" + verb + "'");
    }
    if (!r.NothingMore()) return false;
    p.Events.push_back(e);
    p.LastFrame = std::max(p.LastFrame, e.Frame);
    return true;
}

bool ReadLine(const std::string& line, Parsed& p, std::string& why) {
    std::istringstream in(line);
    LineReader r{in, {}};
    std::string frameText, verb;
    in >> frameText >> verb;
    bool header = false;
    const bool ok = ReadHeader(frameText, verb, r, p, header);
    if (header || !ok) {
        why = r.Why;
        return ok;
    }
    // Decimal digits only, no further than a run may go (--frames): a frame past that would
    // make a replay of a damaged file run for years.
    ScriptEvent e;
    static const std::regex digits(R"(^\d{1,9}$)");
    if (std::regex_match(frameText, digits)) e.Frame = std::stoll(frameText);
    if (!std::regex_match(frameText, digits) || e.Frame > InputScript::kMaxFrame)
        r.Fail("frame must be a whole number from 0 to " + std::to_string(InputScript::kMaxFrame));
    if (r.Why.empty()) ReadEvent(verb, r, e, p);
    why = r.Why;
    return why.empty();
}

}  // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string& error, std::optional<glm::ivec2> screen) {
    Parsed p;
    if (screen) p.Grow(*screen);
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string why;
        p.Line = number;
        if (!ReadLine(line, p, why)) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return std::nullopt;
        }
    }
    if (auto far = FarOff(p)) {
        std::istringstream again(text);
        for (int number = 1; std::getline(again, line) && number < far->first; ++number) {}
        if (!line.empty() && line.back() == '\r') line.pop_back();
        error = "line " + std::to_string(far->first) + ": " + far->second + ": " + line;
        return std::nullopt;
    }
    std::stable_sort(p.Events.begin(), p.Events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.Frame < b.Frame; });
    InputScript s;
    s.m_Events = std::move(p.Events);
    s.m_Dt = std::move(p.Dt);
    s.m_LastFrame = p.LastFrame;
    s.m_Seed = p.Seed;
    s.m_Screen = p.Screen;
    s.m_Files = std::move(p.Files);
    return s;
}

std::vector<ScriptEvent> InputScript::EventsAt(long long frame) const {
    // Finds the first event at or after the frame. With events at 0, 3, 3 and 7, frame 3 starts at
    // the second and copies two; frame 5 lands on the 7 and returns nothing.
    auto lo = std::lower_bound(m_Events.begin(), m_Events.end(), frame,
                               [](const ScriptEvent& e, long long f) { return e.Frame < f; });
    std::vector<ScriptEvent> out;
    for (auto it = lo; it != m_Events.end() && it->Frame == frame; ++it) out.push_back(*it);
    return out;
}

std::optional<long long> InputScript::QuitFrame() const {
    for (const auto& e : m_Events)
        if (e.Type == ScriptEvent::Kind::Quit) return e.Frame;  // sorted: the first is the earliest
    return std::nullopt;
}

std::optional<float> InputScript::DtAt(long long frame) const {
    auto it = m_Dt.find(frame);
    if (it == m_Dt.end()) return std::nullopt;
    return it->second;
}

bool InputScript::PlainFileName(const std::string& name) {
    // The first character can't be a dot, and no slash, backslash or colon fits the pattern. The
    // separate search refuses ".." anywhere, even in "a..b".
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
        case K::Tap: Input::PressSubmit(true); break;
        case K::Back: Input::PressBack(); break;
        case K::Pause: scene.Pause(true); break;
        case K::Resume: scene.Pause(false); break;
        case K::Screen: Input::SetScreenSize(e.Position); break;
        case K::SafeArea: break;  // the UI layer's (see the header)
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
        case K::SafeArea:
            return f + "safe-area " + Exact(e.Insets.x) + " " + Exact(e.Insets.y) + " " + Exact(e.Insets.z) + " " + Exact(e.Insets.w);
        case K::Screen:
            return f + "screen " + std::to_string(static_cast<int>(e.Position.x)) + "x" + std::to_string(static_cast<int>(e.Position.y));
    }
    return f;
}

}  // namespace engine
