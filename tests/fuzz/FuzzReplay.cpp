// Fuzz target: the input-script parser read as a recording, the way --replay reads one. A text
// either is refused with an error naming a line, or everything it holds is something a replay
// can play as it is: time steps a --dt could give, frames a run can reach, files with contents
// and plain names, screens and positions within their bounds; and every event, written back the
// way the recorder writes it, reads again as the same event.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "engine/input/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

using engine::InputScript;
using engine::ScriptEvent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = InputScript::Parse(text, error);
    if (!script) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(script->LastFrame() >= -1 && script->LastFrame() <= InputScript::kMaxFrame);
    if (auto s = script->Screen()) FUZZ_CHECK(s->x >= 1 && s->y >= 1 && s->x <= InputScript::kMaxScreenSide && s->y <= InputScript::kMaxScreenSide);
    std::set<std::string> names;
    for (const auto& f : script->Files()) {
        FUZZ_CHECK(InputScript::PlainFileName(f.Name) && !f.Bytes.empty());
        FUZZ_CHECK(names.insert(f.Name).second);
    }
    auto stepOk = [](std::optional<float> dt) { return !dt || (*dt >= InputScript::kMinDt && *dt <= InputScript::kMaxDt); };
    FUZZ_CHECK(stepOk(script->DtAt(script->LastFrame())));
    const float far = InputScript::kScreensOff * static_cast<float>(InputScript::kMaxScreenSide);
    std::optional<long long> firstQuit;
    std::string again;  // a recording's head as the recorder writes it, then the events
    if (auto s = script->Screen()) again = "screen " + std::to_string(s->x) + "x" + std::to_string(s->y) + "\n";
    for (const auto& e : script->Events()) {
        FUZZ_CHECK(e.Frame >= 0 && e.Frame <= script->LastFrame());
        FUZZ_CHECK(stepOk(script->DtAt(e.Frame)));
        if (e.Type == ScriptEvent::Kind::Down || e.Type == ScriptEvent::Kind::Move)
            FUZZ_CHECK(std::isfinite(e.Position.x) && std::isfinite(e.Position.y) && std::fabs(e.Position.x) <= far &&
                       std::fabs(e.Position.y) <= far);
        if (e.Type == ScriptEvent::Kind::Quit && !firstQuit) firstQuit = e.Frame;
        again += InputScript::Format(e) + "\n";
    }
    FUZZ_CHECK(script->QuitFrame() == firstQuit);
    // The recorder writes events with Format: what it writes must replay as what it saw.
    auto back = InputScript::Parse(again, error);
    FUZZ_CHECK(back && back->Events().size() == script->Events().size());
    for (size_t i = 0; i < back->Events().size(); ++i) {
        const ScriptEvent &a = script->Events()[i], &b = back->Events()[i];
        FUZZ_CHECK(a.Frame == b.Frame && a.Type == b.Type && a.Finger == b.Finger && a.KeyCode == b.KeyCode);
        FUZZ_CHECK(a.Position == b.Position);
    }
    return 0;
}
