// Fuzz target: the input-script parser. Any text either parses into events sorted by frame, each
// frame's events found again by EventsAt, or is refused with an error naming a line.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/input/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = engine::InputScript::Parse(text, error);
    if (!script) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    long long last = -1;
    size_t found = 0;
    for (const auto& e : script->Events()) {
        FUZZ_CHECK(e.Frame >= 0 && e.Frame >= last);
        FUZZ_CHECK(std::isfinite(e.Position.x) && std::isfinite(e.Position.y));
        if (e.Frame != last) found += script->EventsAt(e.Frame).size();
        last = e.Frame;
    }
    FUZZ_CHECK(found == script->Events().size());
    return 0;
}
